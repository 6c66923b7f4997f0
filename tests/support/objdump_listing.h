// m68hc11-objdump as an independent disassembler for the tests that check the
// instruction table against it: its listing of a byte image, line by line by address.
#pragma once

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.h"

namespace morva::testing {

inline bool ToolExists(const char* name) {
  return !RunCommand(std::string("command -v ") + name + " 2>/dev/null").empty();
}

inline std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct ObjdumpLine {
  unsigned length{0};
  std::string mnemonic;
  std::string operand;
};

// Disassembles `bytes` with m68hc11-objdump; returns its lines by address. Lines look like
// "   c:\t12 12 04 f0 \tbrset\t*0x12, #0x04, 0x0x0"; a fifth byte goes on a continuation
// line without a mnemonic, and counts to the instruction's length.
inline std::map<unsigned, ObjdumpLine> Objdump(const std::vector<uint8_t>& bytes) {
  char path[] = "/tmp/morva-objdump-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  const std::string listing =
      RunCommand(std::string("m68hc11-objdump -D -b binary -m m68hc11 ") + path);
  unlink(path);
  std::map<unsigned, ObjdumpLine> by_address;
  unsigned last_address = 0;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(":\t");
    if (colon == std::string::npos) continue;
    char* end = nullptr;
    const unsigned long address = std::strtoul(line.c_str(), &end, 16);
    if (end == line.c_str()) continue;
    const size_t tab = line.find('\t', colon + 2);
    std::istringstream hex(line.substr(colon + 2, tab - colon - 2));
    ObjdumpLine entry;
    for (std::string byte; hex >> byte;) ++entry.length;
    if (tab != std::string::npos) {
      const std::string rest = line.substr(tab + 1);
      const size_t operand_tab = rest.find('\t');
      std::istringstream(rest.substr(0, operand_tab)) >> entry.mnemonic;
      if (operand_tab != std::string::npos) entry.operand = rest.substr(operand_tab + 1);
    }
    if (entry.mnemonic.empty() && by_address.count(last_address) != 0) {
      by_address[last_address].length += entry.length;
      continue;
    }
    last_address = static_cast<unsigned>(address);
    by_address[last_address] = entry;
  }
  return by_address;
}

}  // namespace morva::testing
