// The step engine's instruction classes: which opcodes the engine works out on the PC
// (jumps, calls, returns), which it executes on the chip in a rewritten form (branches
// with their offset set to +3) and which go to the chip unchanged. The table is derived
// at compile time from the one instruction table, so the two cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "assembler/opcode_table.h"

namespace morva {

// What a step does with an instruction; kExecute means: send it to the chip unchanged.
enum class InstructionClass : uint8_t {
  kExecute = 0,
  kBitBranch,          // BRSET, BRCLR: executed with the offset rewritten to +3
  kBranchAlways,       // BRA: worked out on the PC
  kConditionalBranch,  // BHI … BLE: executed with the offset rewritten to +3
  kReturn,             // RTS: popped from the PC-side return stack
  kJumpIndexed,        // JMP ff,X and JMP ff,Y
  kJumpExtended,       // JMP hhll
  kCallRelative,       // BSR
  kCallExtended,       // JSR hhll
};

constexpr size_t kInstructionClassCount = 9;

// The prebyte the class table looks through; $1A and $CD pages are all executed.
constexpr uint8_t kPagePrebyteY = 0x18;

// Returns the class of one distinct opcode of the instruction table.
constexpr InstructionClass ClassOfOpcode(const DecodedOpcode& entry) {
  const std::string_view mnemonic(OpcodeTable[entry.row].mnemonic);
  switch (entry.mode) {
    case OperandMode::kBitBranchDirect:
    case OperandMode::kBitBranchIndexedX:
    case OperandMode::kBitBranchIndexedY:
      return InstructionClass::kBitBranch;
    case OperandMode::kRelative:
      if (mnemonic == "BRA") return InstructionClass::kBranchAlways;
      if (mnemonic == "BSR") return InstructionClass::kCallRelative;
      // BRN never branches, so the chip may run it whole.
      if (mnemonic == "BRN") return InstructionClass::kExecute;
      return InstructionClass::kConditionalBranch;
    case OperandMode::kInherent:
      return mnemonic == "RTS" ? InstructionClass::kReturn : InstructionClass::kExecute;
    case OperandMode::kExtended:
      if (mnemonic == "JMP") return InstructionClass::kJumpExtended;
      if (mnemonic == "JSR") return InstructionClass::kCallExtended;
      return InstructionClass::kExecute;
    case OperandMode::kIndexedX:
    case OperandMode::kIndexedY:
      // JSR direct and indexed stay on the chip: the subroutine runs at full speed
      // and comes back through the talker's jump.
      return mnemonic == "JMP" ? InstructionClass::kJumpIndexed : InstructionClass::kExecute;
    default:
      return InstructionClass::kExecute;
  }
}

// Builds the 256-entry class table, indexed by the opcode byte behind an optional $18
// prebyte; sets `*conflict` when two opcodes sharing an index would need different classes.
constexpr std::array<InstructionClass, 256> BuildClassTable(bool* conflict = nullptr) {
  std::array<InstructionClass, 256> table{};
  std::array<bool, 256> seen{};
  for (const DecodedOpcode& entry : kDecodedOpcodes) {
    if (entry.prebyte != 0 && entry.prebyte != kPagePrebyteY) continue;
    const InstructionClass instruction_class = ClassOfOpcode(entry);
    if (seen[entry.opcode] && table[entry.opcode] != instruction_class && conflict != nullptr) {
      *conflict = true;
    }
    table[entry.opcode] = instruction_class;
    seen[entry.opcode] = true;
  }
  return table;
}

inline constexpr std::array<InstructionClass, 256> ClassTable = BuildClassTable();

// Returns the class of an instruction from its first two code bytes.
constexpr InstructionClass ClassOfInstruction(uint8_t first, uint8_t second) {
  return ClassTable[first == kPagePrebyteY ? second : first];
}

namespace class_table_checks {

// Returns whether every index is claimed by opcodes of one class only.
constexpr bool IndexesAgree() {
  bool conflict = false;
  BuildClassTable(&conflict);
  return !conflict;
}

// Returns how many indexes carry the given class.
constexpr int CountOfClass(InstructionClass instruction_class) {
  int count = 0;
  for (InstructionClass entry : ClassTable) count += entry == instruction_class ? 1 : 0;
  return count;
}

static_assert(IndexesAgree());
static_assert(ClassTable[0x20] == InstructionClass::kBranchAlways);
static_assert(ClassTable[0x21] == InstructionClass::kExecute);
static_assert(CountOfClass(InstructionClass::kConditionalBranch) == 14);
static_assert(CountOfClass(InstructionClass::kBitBranch) == 4);
static_assert(ClassTable[0x39] == InstructionClass::kReturn);
static_assert(ClassTable[0x6E] == InstructionClass::kJumpIndexed);
static_assert(ClassTable[0x7E] == InstructionClass::kJumpExtended);
static_assert(ClassTable[0x8D] == InstructionClass::kCallRelative);
static_assert(ClassTable[0xBD] == InstructionClass::kCallExtended);
static_assert(ClassTable[0x9D] == InstructionClass::kExecute);
static_assert(ClassTable[0xAD] == InstructionClass::kExecute);

}  // namespace class_table_checks

}  // namespace morva
