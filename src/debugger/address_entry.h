// The address the user types for the memory panel (Alt-G) and the disassembly: a
// hexadecimal number, with or without "$", or a label of the assembled program. A label
// of that exact name goes before a number that reads the same ("BEEF", "ADD"); "$"
// always means a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "assembler/assembler.h"
#include "frame/messages.h"

namespace morva {

struct AddressEntry {
  std::optional<uint16_t> address;                  // set when the text was understood
  Message refusal{Message::kAddressNotUnderstood};  // why not, otherwise
};

// Reads `text` (blanks around it ignored). `program` holds the labels of the last
// assembly; nullptr when there is none.
AddressEntry ReadAddressEntry(std::string_view text, const AssemblerState* program);

// Returns the value of the label `name` of the last assembly (exact spelling), or nothing.
std::optional<uint16_t> LabelValue(const AssemblerState& program, std::string_view name);

// Returns the first address the memory panel shows for `address`: rounded down to a
// row of 16 and kept so that the 64 bytes end at $FFFF at the latest.
uint16_t MemoryPanelStart(uint16_t address);

}  // namespace morva
