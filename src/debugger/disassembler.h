// The disassembler: turns the chip's bytes back into instructions in the assembler's own
// syntax ("LDAA  $12,X", "BRSET $2E,X,#$20,$B612"), from the one opcode table, so that
// a listing and the chip can be compared line by line.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "assembler/opcode_table.h"

namespace morva {

struct DisassembledInstruction {
  uint16_t address{0};
  uint8_t length{1};                     // bytes taken, 1 for a byte that is no instruction
  const DecodedOpcode* opcode{nullptr};  // nullptr for "FCB $xx"
  std::string text;                      // mnemonic, blanks to column 7, operand
};

// Decodes the instruction whose first byte is bytes[0], at `address`. A byte that starts
// no instruction, or an instruction cut off by the end of `bytes`, becomes one FCB byte.
// An empty span gives an FCB of nothing with length 0.
DisassembledInstruction Disassemble(uint16_t address, std::span<const uint8_t> bytes);

// Returns the decoded opcode at the start of `bytes` (prebyte included), or nullptr.
const DecodedOpcode* DecodeOpcodeAt(std::span<const uint8_t> bytes);

}  // namespace morva
