// Reading the assembler's listing as the step engine needs it: the line of a given
// number, the address and code bytes on a code line, and the line that begins with a
// given address. The listing is one LF-terminated line per source line; a code line
// reads "AAAA BBBB…" (address, one blank, the code bytes as contiguous hex pairs).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "debugger/step_talker.h"

namespace morva {

// Returns the offset of the first character of 1-based listing line `line`, or nothing
// when the listing holds fewer lines.
std::optional<size_t> ListingLineStart(std::span<const uint8_t> listing, int line);

// A code line decoded: its address and the instruction record of its code bytes.
struct ListingInstruction {
  uint16_t address{0};
  InstructionRecord record;
};

// Decodes the code line starting at `offset`: four hex digits of address, one separator,
// then up to five byte pairs up to the first character that does not begin a pair.
// Returns nothing when the line does not begin with a four-digit address.
std::optional<ListingInstruction> DecodeListingLine(std::span<const uint8_t> listing,
                                                    size_t offset);

// Returns the 1-based number of the listing line that begins with the address, or 0
// when no line does.
int FindLine(std::span<const uint8_t> listing, uint16_t address);

}  // namespace morva
