// Motorola S-record images (S19 as morva-asm and m68hc11-objcopy write them): data
// records S1 (16-bit address), S2/S3 accepted when the address fits 16 bits, the S9/S8/S7
// entry address, S0 and S5 skipped; every record's checksum is verified.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morva::sim {

struct S19Chunk {
  uint16_t address{0};
  std::vector<uint8_t> bytes;
};

struct S19Image {
  std::vector<S19Chunk> chunks;   // in file order
  std::optional<uint16_t> entry;  // from the termination record
};

// Parses S-record text; returns false and a message naming the line on bad input.
bool ParseS19(const std::string& text, S19Image& image, std::string& error);
// Reads and parses a file; returns false and a message on failure.
bool LoadS19File(const std::string& path, S19Image& image, std::string& error);

}  // namespace morva::sim
