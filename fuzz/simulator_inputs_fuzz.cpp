// Feeds arbitrary bytes to what hc11sim reads from outside, chosen by the first byte:
//   0  the S19 reader, on the rest as a file's text; a parsed image is written back as
//      S1 records and must parse to the same chunks;
//   1  the --eeprom file loader, on the rest as the file (for the part the second byte
//      chooses); a loaded file is saved and must load back to the same EEPROM;
//   2  the command parser, on the rest as lines, with the board running a few thousand
//      E cycles after each (so that written code and a reset run too).
// Nothing may crash, hang or write outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "board.h"
#include "commands.h"
#include "eeprom.h"
#include "eeprom_file.h"
#include "run_directory.h"
#include "s19.h"

namespace {

using namespace morva::sim;

// A directory of the run's own in memory (tmpfs) for the EEPROM files.
const std::string& FileDirectory() {
  static const morva::fuzzing::RunDirectory directory("simulator");
  return directory.Path();
}

std::string HexByte(unsigned value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

// The chunks as S1 records of at most 16 bytes each, and an S9 for the entry.
std::string S1Records(const S19Image& image) {
  std::string text;
  for (const S19Chunk& chunk : image.chunks) {
    for (size_t offset = 0; offset < chunk.bytes.size(); offset += 16) {
      const size_t count = std::min<size_t>(16, chunk.bytes.size() - offset);
      const unsigned address = (chunk.address + offset) & 0xFFFF;
      unsigned sum = static_cast<unsigned>(count + 3) + (address >> 8) + (address & 0xFF);
      text += "S1" + HexByte(static_cast<unsigned>(count + 3)) + HexByte(address >> 8) +
              HexByte(address);
      for (size_t i = 0; i < count; ++i) {
        text += HexByte(chunk.bytes[offset + i]);
        sum += chunk.bytes[offset + i];
      }
      text += HexByte(~sum) + "\n";
    }
  }
  const unsigned entry = image.entry.value_or(0);
  text += "S903" + HexByte(entry >> 8) + HexByte(entry) +
          HexByte(~(3 + (entry >> 8) + (entry & 0xFF))) + "\n";
  return text;
}

// The chunks' bytes by address, later chunks over earlier ones; -1 where none is.
std::vector<int> Memory(const S19Image& image) {
  std::vector<int> memory(0x10000, -1);
  for (const S19Chunk& chunk : image.chunks) {
    for (size_t i = 0; i < chunk.bytes.size(); ++i) {
      memory[(chunk.address + i) & 0xFFFF] = chunk.bytes[i];
    }
  }
  return memory;
}

void ReadS19(std::string_view input) {
  S19Image image;
  std::string error;
  if (!ParseS19(std::string(input), image, error)) return;
  S19Image again;
  if (!ParseS19(S1Records(image), again, error)) __builtin_trap();
  if (Memory(again) != Memory(image)) __builtin_trap();
}

void LoadEeprom(uint8_t part_choice, std::string_view input) {
  const Part part = (part_choice & 1) != 0 ? Part::kE2 : Part::kA8;
  const std::string path = FileDirectory() + "ee.bin";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) __builtin_trap();
  std::fwrite(input.data(), 1, input.size(), file);
  std::fclose(file);
  Eeprom eeprom(part);
  bool found = false;
  std::string error;
  if (!LoadEepromFile(path, eeprom, found, error)) return;
  if (!found || !SaveEepromFile(path, eeprom, error)) __builtin_trap();
  Eeprom again(part);
  if (!LoadEepromFile(path, again, found, error) || !found) __builtin_trap();
  if (again.cells() != eeprom.cells() || again.config_cell() != eeprom.config_cell()) {
    __builtin_trap();
  }
}

void RunCommands(std::string_view input) {
  BoardOptions options;
  options.part = input.size() > 0 && (input[0] & 1) ? Part::kE2 : Part::kA8;
  Board board(options);
  board.Reset(BoardMode::kBootstrap, "power on");
  CommandContext context;
  int lines = 0;
  while (!input.empty() && !context.quit && lines++ < 64) {
    const size_t end = input.find('\n');
    const std::string line(input.substr(0, end));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    const std::string reply = ExecuteCommand(board, context, line);
    if (reply.size() < 3) __builtin_trap();  // every reply ends with "ok" or an error line
    board.RunUntil(board.now() + 4000);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  switch (data[0] % 3) {
    case 0:
      ReadS19(rest);
      break;
    case 1:
      LoadEeprom(data[1], rest);
      break;
    default:
      RunCommands(rest);
      break;
  }
  return 0;
}
