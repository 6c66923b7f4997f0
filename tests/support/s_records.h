// Motorola S-records for the tests that hand a program to hc11sim --run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace morva::testing {

// Returns one S1 record (with its line end) for `bytes` at `address`.
inline std::string S1Record(uint16_t address, const std::vector<uint8_t>& bytes) {
  char text[16];
  const unsigned count = static_cast<unsigned>(bytes.size()) + 3;
  unsigned sum = count + (address >> 8) + (address & 0xFF);
  std::snprintf(text, sizeof text, "S1%02X%04X", count, address);
  std::string record = text;
  for (uint8_t value : bytes) {
    std::snprintf(text, sizeof text, "%02X", value);
    record += text;
    sum += value;
  }
  std::snprintf(text, sizeof text, "%02X", static_cast<uint8_t>(~sum));
  return record + text + "\n";
}

// Returns the S9 end record (with its line end) that starts the program at `address`.
inline std::string S9Record(uint16_t address) {
  char text[16];
  const unsigned sum = 3 + (address >> 8) + (address & 0xFF);
  std::snprintf(text, sizeof text, "S903%04X%02X\n", address, static_cast<uint8_t>(~sum));
  return text;
}

}  // namespace morva::testing
