// S-record parsing.
#include "s19.h"

#include <fstream>
#include <sstream>

namespace morva::sim {
namespace {

// Returns the value of a hexadecimal digit, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Parses S-records into chunks and the entry; false with a message naming the line.
bool ParseS19(const std::string& text, S19Image& image, std::string& error) {
  std::istringstream input(text);
  std::string line;
  unsigned line_number = 0;
  // Chunks are added as records pass, so after a failure the image can still hold those from
  // earlier lines.
  image = S19Image{};
  while (std::getline(input, line)) {
    ++line_number;
    // getline removes only the newline, so the CR of a CRLF file would otherwise count as a hex
    // digit.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.pop_back();
    }
    if (line.empty()) continue;
    auto fail = [&](const char* what) {
      error = "line " + std::to_string(line_number) + ": " + what;
      return false;
    };
    // Four characters guarantee the type and a complete count byte.
    if (line.size() < 4 || (line[0] != 'S' && line[0] != 's')) return fail("not an S-record");
    const char type = line[1];
    std::vector<uint8_t> bytes;
    for (size_t i = 2; i < line.size(); i += 2) {
      if (i + 1 >= line.size()) return fail("odd number of hex digits");
      const int high = HexDigit(line[i]), low = HexDigit(line[i + 1]);
      if (high < 0 || low < 0) return fail("bad hex digit");
      bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    // The count covers what follows it: $05 means two address bytes, two data bytes and the
    // checksum, six bytes in all with the count itself.
    if (bytes.empty() || bytes[0] + 1u != bytes.size()) return fail("wrong byte count");
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
    // The checksum is the ones' complement of the low byte of the sum: S9030000FC sums to $03,
    // whose complement is $FC.
    if (static_cast<uint8_t>(~sum) != bytes.back()) return fail("checksum mismatch");
    unsigned address_size = 0;
    switch (type) {
      case '0':
      case '5':
      case '6':
        // Moves on to the next line, but only after the count and checksum have been verified.
        continue;
      case '1':
      case '9':
        address_size = 2;
        break;
      case '2':
      case '8':
        address_size = 3;
        break;
      case '3':
      case '7':
        address_size = 4;
        break;
      default:
        return fail("unknown record type");
    }
    // Count, address and checksum must all be present, or the unsigned data_count below would wrap
    // around.
    if (bytes.size() < 2 + address_size) return fail("record too short");
    uint32_t address = 0;
    for (unsigned i = 0; i < address_size; ++i) address = address << 8 | bytes[1 + i];
    const size_t data_start = 1 + address_size;
    const size_t data_count = bytes.size() - 1 - data_start;
    if (type == '1' || type == '2' || type == '3') {
      // Two bytes at $FFFE end exactly at 0x10000 and pass; a third is refused.
      if (address + data_count > 0x10000) return fail("data beyond $FFFF");
      S19Chunk chunk;
      chunk.address = static_cast<uint16_t>(address);
      chunk.bytes.assign(bytes.begin() + static_cast<long>(data_start),
                         bytes.begin() + static_cast<long>(data_start + data_count));
      image.chunks.push_back(std::move(chunk));
    } else {
      if (address > 0xFFFF) return fail("entry beyond $FFFF");
      // Parsing goes on after a termination record, and a later one replaces this entry.
      image.entry = static_cast<uint16_t>(address);
    }
  }
  // RunProgram takes chunks.front() unchecked and relies on this.
  if (image.chunks.empty()) {
    error = "no data records";
    return false;
  }
  return true;
}

// Reads a file and parses it; false with a message on failure.
bool LoadS19File(const std::string& path, S19Image& image, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  std::ostringstream text;
  // An empty file yields empty text, which ParseS19 rejects as having no data records.
  text << file.rdbuf();
  if (!ParseS19(text.str(), image, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace morva::sim
