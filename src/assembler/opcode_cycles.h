// E cycles of every instruction of the opcode table, one row per table row and one count
// per opcode field, in the row's mode order ("idexy" = immediate, direct, extended, ,X, ,Y;
// bit instructions = direct, ,X, ,Y). Synonym rows repeat their twin's counts. The 68HC11
// takes the same time for a branch whether it is taken or not, so one count serves both.
// Header-only and constexpr, beside the table it extends.
#pragma once

#include <cstdint>
#include <string_view>

#include "assembler/opcode_table.h"

namespace morva {

struct OpcodeCycleRow {
  char mnemonic[kMnemonicFieldSize];
  uint8_t cycles[kOpcodeFieldCount];  // one per opcode field, zero beyond the last
};

// clang-format off
inline constexpr OpcodeCycleRow OpcodeCycleTable[kOpcodeRowCount] = {
  {"ABA",  {2}},
  {"ABX",  {3}},
  {"ABY",  {4}},
  {"ADCA", {2, 3, 4, 4, 5}},
  {"ADCB", {2, 3, 4, 4, 5}},
  {"ADDA", {2, 3, 4, 4, 5}},
  {"ADDB", {2, 3, 4, 4, 5}},
  {"ADDD", {4, 5, 6, 6, 7}},
  {"ANDA", {2, 3, 4, 4, 5}},
  {"ANDB", {2, 3, 4, 4, 5}},
  {"ASL",  {6, 6, 7}},
  {"ASLA", {2}},
  {"ASLB", {2}},
  {"ASLD", {3}},
  {"ASR",  {6, 6, 7}},
  {"ASRA", {2}},
  {"ASRB", {2}},
  {"BCC",  {3}},
  {"BCLR", {6, 7, 8}},
  {"BCS",  {3}},
  {"BEQ",  {3}},
  {"BGE",  {3}},
  {"BGT",  {3}},
  {"BHI",  {3}},
  {"BHS",  {3}},
  {"BITA", {2, 3, 4, 4, 5}},
  {"BITB", {2, 3, 4, 4, 5}},
  {"BLE",  {3}},
  {"BLO",  {3}},
  {"BLS",  {3}},
  {"BLT",  {3}},
  {"BMI",  {3}},
  {"BNE",  {3}},
  {"BPL",  {3}},
  {"BRA",  {3}},
  {"BRCLR",{6, 7, 8}},
  {"BRN",  {3}},
  {"BRSET",{6, 7, 8}},
  {"BSET", {6, 7, 8}},
  {"BSR",  {6}},
  {"BVC",  {3}},
  {"BVS",  {3}},
  {"CBA",  {2}},
  {"CLC",  {2}},
  {"CLI",  {2}},
  {"CLR",  {6, 6, 7}},
  {"CLRA", {2}},
  {"CLRB", {2}},
  {"CLV",  {2}},
  {"CMPA", {2, 3, 4, 4, 5}},
  {"CMPB", {2, 3, 4, 4, 5}},
  {"COM",  {6, 6, 7}},
  {"COMA", {2}},
  {"COMB", {2}},
  {"CPD",  {5, 6, 7, 7, 7}},
  {"CPX",  {4, 5, 6, 6, 7}},
  {"CPY",  {5, 6, 7, 7, 7}},
  {"DAA",  {2}},
  {"DEC",  {6, 6, 7}},
  {"DECA", {2}},
  {"DECB", {2}},
  {"DES",  {3}},
  {"DEX",  {3}},
  {"DEY",  {4}},
  {"EORA", {2, 3, 4, 4, 5}},
  {"EORB", {2, 3, 4, 4, 5}},
  {"FDIV", {41}},
  {"IDIV", {41}},
  {"INC",  {6, 6, 7}},
  {"INCA", {2}},
  {"INCB", {2}},
  {"INS",  {3}},
  {"INX",  {3}},
  {"INY",  {4}},
  {"JHP",  {3, 3, 4}},
  {"JMP",  {3, 3, 4}},
  {"JSR",  {5, 6, 6, 7}},
  {"LDAA", {2, 3, 4, 4, 5}},
  {"LDAB", {2, 3, 4, 4, 5}},
  {"LDD",  {3, 4, 5, 5, 6}},
  {"LDS",  {3, 4, 5, 5, 6}},
  {"LDX",  {3, 4, 5, 5, 6}},
  {"LDY",  {4, 5, 6, 6, 6}},
  {"LSL",  {6, 6, 7}},
  {"LSLA", {2}},
  {"LSLB", {2}},
  {"LSLD", {3}},
  {"LSR",  {6, 6, 7}},
  {"LSRA", {2}},
  {"LSRB", {2}},
  {"LSRD", {3}},
  {"MUL",  {10}},
  {"NEG",  {6, 6, 7}},
  {"NEGA", {2}},
  {"NEGB", {2}},
  {"NOP",  {2}},
  {"ORAA", {2, 3, 4, 4, 5}},
  {"ORAB", {2, 3, 4, 4, 5}},
  {"PSHA", {3}},
  {"PSHB", {3}},
  {"PSHX", {4}},
  {"PSHY", {5}},
  {"PULA", {4}},
  {"PULB", {4}},
  {"PULX", {5}},
  {"PULY", {6}},
  {"ROL",  {6, 6, 7}},
  {"ROLA", {2}},
  {"ROLB", {2}},
  {"ROR",  {6, 6, 7}},
  {"RORA", {2}},
  {"RORB", {2}},
  {"RTI",  {12}},
  {"RTS",  {5}},
  {"SBA",  {2}},
  {"SBCA", {2, 3, 4, 4, 5}},
  {"SBCB", {2, 3, 4, 4, 5}},
  {"SEC",  {2}},
  {"SEI",  {2}},
  {"SEV",  {2}},
  {"STAA", {3, 4, 4, 5}},
  {"STAB", {3, 4, 4, 5}},
  {"STD",  {4, 5, 5, 6}},
  {"STOP", {2}},
  {"STS",  {4, 5, 5, 6}},
  {"STX",  {4, 5, 5, 6}},
  {"STY",  {5, 6, 6, 6}},
  {"SUBA", {2, 3, 4, 4, 5}},
  {"SUBB", {2, 3, 4, 4, 5}},
  {"SUBD", {4, 5, 6, 6, 7}},
  {"SWI",  {14}},
  {"TAB",  {2}},
  {"TAP",  {2}},
  {"TBA",  {2}},
  {"TPA",  {2}},
  {"TST",  {6, 6, 7}},
  {"TSTA", {2}},
  {"TSTB", {2}},
  {"TSX",  {3}},
  {"TSY",  {4}},
  {"TXS",  {3}},
  {"TYS",  {4}},
  {"WAI",  {14}},
  {"XGDX", {3}},
  {"XGDY", {4}},
};
// clang-format on

// Returns the E cycles of the opcode field at `position` of table row `row`.
constexpr unsigned OpcodeCycles(unsigned row, unsigned position) {
  return OpcodeCycleTable[row].cycles[position];
}

// Returns the E cycles of a decoded opcode.
constexpr unsigned OpcodeCycles(const DecodedOpcode& opcode) {
  const OpcodeRow& row = OpcodeTable[opcode.row];
  for (unsigned position = 0; position < FieldCount(row); ++position) {
    const OpcodeField& field = row.fields[position];
    const uint8_t prebyte = field.second != 0 ? field.first : 0;
    const uint8_t code = field.second != 0 ? field.second : field.first;
    if (prebyte == opcode.prebyte && code == opcode.opcode)
      return OpcodeCycles(opcode.row, position);
  }
  return 0;
}

namespace opcode_cycle_checks {

// Returns whether the cycle rows name the table's rows in order and give every opcode
// field, and nothing beyond, a count.
constexpr bool RowsMatchTheTable() {
  for (size_t i = 0; i < kOpcodeRowCount; ++i) {
    if (std::string_view(OpcodeCycleTable[i].mnemonic) != std::string_view(OpcodeTable[i].mnemonic))
      return false;
    const unsigned fields = FieldCount(OpcodeTable[i]);
    for (unsigned position = 0; position < kOpcodeFieldCount; ++position) {
      if ((OpcodeCycleTable[i].cycles[position] != 0) != (position < fields)) return false;
    }
  }
  return true;
}

static_assert(RowsMatchTheTable());
static_assert(OpcodeCycles(*FindDecodedOpcode(0, 0xBC)) == 6);     // CPX extended
static_assert(OpcodeCycles(*FindDecodedOpcode(0x18, 0xAD)) == 7);  // JSR ,Y

}  // namespace opcode_cycle_checks

}  // namespace morva
