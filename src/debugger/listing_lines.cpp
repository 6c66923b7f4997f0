#include "debugger/listing_lines.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "frame/palette.h"

namespace morva {

namespace {

constexpr size_t kAddressDigits = 4;

// Returns the value of a hexadecimal digit, upper or lower case, or -1.
int HexDigit(uint8_t character) {
  if (character >= '0' && character <= '9') return character - '0';
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  return -1;
}

// Returns the byte of the hex pair at `offset`, or nothing when either character is
// missing or not a hexadecimal digit.
std::optional<uint8_t> HexPair(std::span<const uint8_t> listing, size_t offset) {
  if (offset + 1 >= listing.size()) return std::nullopt;
  const int high = HexDigit(listing[offset]);
  const int low = HexDigit(listing[offset + 1]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<uint8_t>(high << 4 | low);
}

}  // namespace

std::optional<size_t> ListingLineStart(std::span<const uint8_t> listing, int line) {
  if (line < 1) return std::nullopt;
  size_t offset = 0;
  for (int skipped = 1; skipped < line; ++skipped) {
    auto feed = std::find(listing.begin() + offset, listing.end(), kLineFeed);
    if (feed == listing.end()) return std::nullopt;
    offset = static_cast<size_t>(feed - listing.begin()) + 1;
  }
  if (offset >= listing.size()) return std::nullopt;
  return offset;
}

std::optional<ListingInstruction> DecodeListingLine(std::span<const uint8_t> listing,
                                                    size_t offset) {
  const auto high = HexPair(listing, offset);
  const auto low = HexPair(listing, offset + 2);
  if (!high || !low) return std::nullopt;
  ListingInstruction instruction;
  instruction.address = static_cast<uint16_t>(*high << 8 | *low);
  // The fifth character is the separator, whatever it holds.
  size_t position = offset + kAddressDigits + 1;
  InstructionRecord& record = instruction.record;
  while (record.count < kInstructionBytesMax) {
    const auto byte = HexPair(listing, position);
    if (!byte) break;
    record.bytes[record.count++] = *byte;
    position += 2;
  }
  return instruction;
}

int FindLine(std::span<const uint8_t> listing, uint16_t address) {
  std::array<char, 6> digits{};
  std::snprintf(digits.data(), digits.size(), "%04X", address);
  const auto pattern =
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(digits.data()), kAddressDigits);
  // The first line has no line feed before it, so it is compared on its own.
  if (listing.size() >= kAddressDigits &&
      std::equal(pattern.begin(), pattern.end(), listing.begin())) {
    return 1;
  }
  int line = 1;
  for (size_t offset = 0; offset + kAddressDigits < listing.size(); ++offset) {
    if (listing[offset] != kLineFeed) continue;
    ++line;
    if (std::equal(pattern.begin(), pattern.end(), listing.begin() + offset + 1)) return line;
  }
  return 0;
}

}  // namespace morva
