// The bytes of RAM and EEPROM the user changed on the chip (Alt-E), each with the byte
// the assembled program had there at that moment. The chip differs from the program
// there on purpose: the download after an assembly writes such a byte as the user left
// it, until the program's own byte at that address changes (the user rewrote that part
// of the program); the program's byte then goes onto the chip and the download says so.
// The record outlives F8, since the EEPROM does; the start-up exchange's RAM clear
// takes the RAM part of it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "target/target.h"

namespace morva {

struct EditedByte {
  uint16_t address{0};
  uint8_t value{0};                     // what the chip holds there since the edit
  std::optional<uint8_t> program_byte;  // the program's byte there then, if it had one
};

// The program's byte at an address, or nothing where the program has none.
using ProgramByteAt = std::function<std::optional<uint8_t>(uint16_t)>;

// Keeps that the chip now holds `value` at `address` because the user put it there;
// a value equal to the program's byte ends the record of that address instead.
void RecordEdit(std::vector<EditedByte>& edits, uint16_t address, uint8_t value,
                std::optional<uint8_t> program_byte);
// The value the user left at `address`, or nothing when it is not edited.
std::optional<uint8_t> EditedValue(const std::vector<EditedByte>& edits, uint16_t address);
// Forgets the edits from `first` to `last` (the chip's bytes there were overwritten).
void ForgetEdits(std::vector<EditedByte>& edits, uint16_t first, uint16_t last);

// Before a download that writes the addresses `downloaded` says: the edits there whose
// program byte is still the one it was, as the bytes the download keeps; the others
// there end, and their lowest and highest address are returned in `replaced_first` and
// `replaced_last` (nothing when none ended). Edits elsewhere stay as they are.
std::vector<KeptByte> EditsToKeep(std::vector<EditedByte>& edits, const ProgramByteAt& program,
                                  const std::function<bool(uint16_t)>& downloaded,
                                  std::optional<uint16_t>& replaced_first, uint16_t& replaced_last);

}  // namespace morva
