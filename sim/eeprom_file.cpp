// EEPROM persistence.
#include "eeprom_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace morva::sim {

// Loads the array and CONFIG cell; false with a message on a bad file, true if absent.
bool LoadEepromFile(const std::string& path, Eeprom& eeprom, bool& found, std::string& error) {
  found = false;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (errno == ENOENT) return true;
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() != eeprom.Size() + 1) {
    error = path + ": expected " + std::to_string(eeprom.Size() + 1) +
            " bytes (EEPROM and CONFIG) for this part, found " + std::to_string(bytes.size());
    return false;
  }
  std::copy(bytes.begin(), bytes.end() - 1, eeprom.cells().begin());
  eeprom.set_config_cell(bytes.back());
  found = true;
  return true;
}

// Writes the array and CONFIG cell atomically; false with a message on failure.
bool SaveEepromFile(const std::string& path, const Eeprom& eeprom, std::string& error) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(eeprom.cells().data()),
               static_cast<std::streamsize>(eeprom.Size()));
    const char config = static_cast<char>(eeprom.config_cell());
    file.write(&config, 1);
    if (!file.flush()) {
      error = "cannot write " + temporary;
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace morva::sim
