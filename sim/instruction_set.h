// The simulator's view of the 68HC11 instruction set: the shared opcode table
// (mnemonic, modes, opcode bytes) joined with what only a CPU needs, the operation
// each mnemonic performs and its E-cycle count per addressing mode. The decoder is
// built from both at compile time, one entry per (page, opcode byte).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "assembler/opcode_cycles.h"
#include "assembler/opcode_table.h"

namespace morva::sim {

// One operation per mnemonic; synonyms (LSL, BHS, ...) share their twin's opcodes and are
// never decoded.
enum class Operation : uint8_t {
  kIllegal,
  ABA,
  ABX,
  ABY,
  ADCA,
  ADCB,
  ADDA,
  ADDB,
  ADDD,
  ANDA,
  ANDB,
  ASL,
  ASLA,
  ASLB,
  ASLD,
  ASR,
  ASRA,
  ASRB,
  BCC,
  BCLR,
  BCS,
  BEQ,
  BGE,
  BGT,
  BHI,
  BITA,
  BITB,
  BLE,
  BLS,
  BLT,
  BMI,
  BNE,
  BPL,
  BRA,
  BRCLR,
  BRN,
  BRSET,
  BSET,
  BSR,
  BVC,
  BVS,
  CBA,
  CLC,
  CLI,
  CLR,
  CLRA,
  CLRB,
  CLV,
  CMPA,
  CMPB,
  COM,
  COMA,
  COMB,
  CPD,
  CPX,
  CPY,
  DAA,
  DEC,
  DECA,
  DECB,
  DES,
  DEX,
  DEY,
  EORA,
  EORB,
  FDIV,
  IDIV,
  INC,
  INCA,
  INCB,
  INS,
  INX,
  INY,
  JMP,
  JSR,
  LDAA,
  LDAB,
  LDD,
  LDS,
  LDX,
  LDY,
  LSR,
  LSRA,
  LSRB,
  LSRD,
  MUL,
  NEG,
  NEGA,
  NEGB,
  NOP,
  ORAA,
  ORAB,
  PSHA,
  PSHB,
  PSHX,
  PSHY,
  PULA,
  PULB,
  PULX,
  PULY,
  ROL,
  ROLA,
  ROLB,
  ROR,
  RORA,
  RORB,
  RTI,
  RTS,
  SBA,
  SBCA,
  SBCB,
  SEC,
  SEI,
  SEV,
  STAA,
  STAB,
  STD,
  STOP,
  STS,
  STX,
  STY,
  SUBA,
  SUBB,
  SUBD,
  SWI,
  TAB,
  TAP,
  TBA,
  TPA,
  TST,
  TSTA,
  TSTB,
  TSX,
  TSY,
  TXS,
  TYS,
  WAI,
  XGDX,
  XGDY,
};

struct OperationRow {
  const char* mnemonic;
  Operation operation;
  std::array<uint8_t, kOpcodeFieldCount> cycles;  // E cycles, in the opcode table's mode order
};

// E cycles from the M68HC11 Reference Manual's instruction table. Columns follow each
// mnemonic's mode string in the opcode table: "idexy" = imm, dir, ext, ,X ,Y;
// "exy" = ext, ,X, ,Y; bit instructions = dir, ,X, ,Y.
// clang-format off
inline constexpr OperationRow kOperationRows[] = {
  // mnemonic  operation            cycles
  {"ABA",   Operation::ABA,   {2}},
  {"ABX",   Operation::ABX,   {3}},
  {"ABY",   Operation::ABY,   {4}},
  {"ADCA",  Operation::ADCA,  {2, 3, 4, 4, 5}},
  {"ADCB",  Operation::ADCB,  {2, 3, 4, 4, 5}},
  {"ADDA",  Operation::ADDA,  {2, 3, 4, 4, 5}},
  {"ADDB",  Operation::ADDB,  {2, 3, 4, 4, 5}},
  {"ADDD",  Operation::ADDD,  {4, 5, 6, 6, 7}},
  {"ANDA",  Operation::ANDA,  {2, 3, 4, 4, 5}},
  {"ANDB",  Operation::ANDB,  {2, 3, 4, 4, 5}},
  {"ASL",   Operation::ASL,   {6, 6, 7}},
  {"ASLA",  Operation::ASLA,  {2}},
  {"ASLB",  Operation::ASLB,  {2}},
  {"ASLD",  Operation::ASLD,  {3}},
  {"ASR",   Operation::ASR,   {6, 6, 7}},
  {"ASRA",  Operation::ASRA,  {2}},
  {"ASRB",  Operation::ASRB,  {2}},
  {"BCC",   Operation::BCC,   {3}},
  {"BCLR",  Operation::BCLR,  {6, 7, 8}},
  {"BCS",   Operation::BCS,   {3}},
  {"BEQ",   Operation::BEQ,   {3}},
  {"BGE",   Operation::BGE,   {3}},
  {"BGT",   Operation::BGT,   {3}},
  {"BHI",   Operation::BHI,   {3}},
  {"BITA",  Operation::BITA,  {2, 3, 4, 4, 5}},
  {"BITB",  Operation::BITB,  {2, 3, 4, 4, 5}},
  {"BLE",   Operation::BLE,   {3}},
  {"BLS",   Operation::BLS,   {3}},
  {"BLT",   Operation::BLT,   {3}},
  {"BMI",   Operation::BMI,   {3}},
  {"BNE",   Operation::BNE,   {3}},
  {"BPL",   Operation::BPL,   {3}},
  {"BRA",   Operation::BRA,   {3}},
  {"BRCLR", Operation::BRCLR, {6, 7, 8}},
  {"BRN",   Operation::BRN,   {3}},
  {"BRSET", Operation::BRSET, {6, 7, 8}},
  {"BSET",  Operation::BSET,  {6, 7, 8}},
  {"BSR",   Operation::BSR,   {6}},
  {"BVC",   Operation::BVC,   {3}},
  {"BVS",   Operation::BVS,   {3}},
  {"CBA",   Operation::CBA,   {2}},
  {"CLC",   Operation::CLC,   {2}},
  {"CLI",   Operation::CLI,   {2}},
  {"CLR",   Operation::CLR,   {6, 6, 7}},
  {"CLRA",  Operation::CLRA,  {2}},
  {"CLRB",  Operation::CLRB,  {2}},
  {"CLV",   Operation::CLV,   {2}},
  {"CMPA",  Operation::CMPA,  {2, 3, 4, 4, 5}},
  {"CMPB",  Operation::CMPB,  {2, 3, 4, 4, 5}},
  {"COM",   Operation::COM,   {6, 6, 7}},
  {"COMA",  Operation::COMA,  {2}},
  {"COMB",  Operation::COMB,  {2}},
  {"CPD",   Operation::CPD,   {5, 6, 7, 7, 7}},
  {"CPX",   Operation::CPX,   {4, 5, 6, 6, 7}},
  {"CPY",   Operation::CPY,   {5, 6, 7, 7, 7}},
  {"DAA",   Operation::DAA,   {2}},
  {"DEC",   Operation::DEC,   {6, 6, 7}},
  {"DECA",  Operation::DECA,  {2}},
  {"DECB",  Operation::DECB,  {2}},
  {"DES",   Operation::DES,   {3}},
  {"DEX",   Operation::DEX,   {3}},
  {"DEY",   Operation::DEY,   {4}},
  {"EORA",  Operation::EORA,  {2, 3, 4, 4, 5}},
  {"EORB",  Operation::EORB,  {2, 3, 4, 4, 5}},
  {"FDIV",  Operation::FDIV,  {41}},
  {"IDIV",  Operation::IDIV,  {41}},
  {"INC",   Operation::INC,   {6, 6, 7}},
  {"INCA",  Operation::INCA,  {2}},
  {"INCB",  Operation::INCB,  {2}},
  {"INS",   Operation::INS,   {3}},
  {"INX",   Operation::INX,   {3}},
  {"INY",   Operation::INY,   {4}},
  {"JMP",   Operation::JMP,   {3, 3, 4}},
  {"JSR",   Operation::JSR,   {5, 6, 6, 7}},
  {"LDAA",  Operation::LDAA,  {2, 3, 4, 4, 5}},
  {"LDAB",  Operation::LDAB,  {2, 3, 4, 4, 5}},
  {"LDD",   Operation::LDD,   {3, 4, 5, 5, 6}},
  {"LDS",   Operation::LDS,   {3, 4, 5, 5, 6}},
  {"LDX",   Operation::LDX,   {3, 4, 5, 5, 6}},
  {"LDY",   Operation::LDY,   {4, 5, 6, 6, 6}},
  {"LSR",   Operation::LSR,   {6, 6, 7}},
  {"LSRA",  Operation::LSRA,  {2}},
  {"LSRB",  Operation::LSRB,  {2}},
  {"LSRD",  Operation::LSRD,  {3}},
  {"MUL",   Operation::MUL,   {10}},
  {"NEG",   Operation::NEG,   {6, 6, 7}},
  {"NEGA",  Operation::NEGA,  {2}},
  {"NEGB",  Operation::NEGB,  {2}},
  {"NOP",   Operation::NOP,   {2}},
  {"ORAA",  Operation::ORAA,  {2, 3, 4, 4, 5}},
  {"ORAB",  Operation::ORAB,  {2, 3, 4, 4, 5}},
  {"PSHA",  Operation::PSHA,  {3}},
  {"PSHB",  Operation::PSHB,  {3}},
  {"PSHX",  Operation::PSHX,  {4}},
  {"PSHY",  Operation::PSHY,  {5}},
  {"PULA",  Operation::PULA,  {4}},
  {"PULB",  Operation::PULB,  {4}},
  {"PULX",  Operation::PULX,  {5}},
  {"PULY",  Operation::PULY,  {6}},
  {"ROL",   Operation::ROL,   {6, 6, 7}},
  {"ROLA",  Operation::ROLA,  {2}},
  {"ROLB",  Operation::ROLB,  {2}},
  {"ROR",   Operation::ROR,   {6, 6, 7}},
  {"RORA",  Operation::RORA,  {2}},
  {"RORB",  Operation::RORB,  {2}},
  {"RTI",   Operation::RTI,   {12}},
  {"RTS",   Operation::RTS,   {5}},
  {"SBA",   Operation::SBA,   {2}},
  {"SBCA",  Operation::SBCA,  {2, 3, 4, 4, 5}},
  {"SBCB",  Operation::SBCB,  {2, 3, 4, 4, 5}},
  {"SEC",   Operation::SEC,   {2}},
  {"SEI",   Operation::SEI,   {2}},
  {"SEV",   Operation::SEV,   {2}},
  {"STAA",  Operation::STAA,  {3, 4, 4, 5}},
  {"STAB",  Operation::STAB,  {3, 4, 4, 5}},
  {"STD",   Operation::STD,   {4, 5, 5, 6}},
  {"STOP",  Operation::STOP,  {2}},
  {"STS",   Operation::STS,   {4, 5, 5, 6}},
  {"STX",   Operation::STX,   {4, 5, 5, 6}},
  {"STY",   Operation::STY,   {5, 6, 6, 6}},
  {"SUBA",  Operation::SUBA,  {2, 3, 4, 4, 5}},
  {"SUBB",  Operation::SUBB,  {2, 3, 4, 4, 5}},
  {"SUBD",  Operation::SUBD,  {4, 5, 6, 6, 7}},
  {"SWI",   Operation::SWI,   {14}},
  {"TAB",   Operation::TAB,   {2}},
  {"TAP",   Operation::TAP,   {2}},
  {"TBA",   Operation::TBA,   {2}},
  {"TPA",   Operation::TPA,   {2}},
  {"TST",   Operation::TST,   {6, 6, 7}},
  {"TSTA",  Operation::TSTA,  {2}},
  {"TSTB",  Operation::TSTB,  {2}},
  {"TSX",   Operation::TSX,   {3}},
  {"TSY",   Operation::TSY,   {4}},
  {"TXS",   Operation::TXS,   {3}},
  {"TYS",   Operation::TYS,   {4}},
  {"WAI",   Operation::WAI,   {14}},
  {"XGDX",  Operation::XGDX,  {3}},
  {"XGDY",  Operation::XGDY,  {4}},
};
// clang-format on

// The E cycles of the illegal-opcode trap (the same stacking and vector fetch as SWI).
constexpr uint8_t kIllegalOpcodeCycles = 14;
// The E cycles from an interrupt request to the first handler instruction.
constexpr uint8_t kInterruptCycles = 12;

constexpr int kOperationRowCount =
    static_cast<int>(sizeof kOperationRows / sizeof kOperationRows[0]);

// Returns the index of a mnemonic's operation row, or -1. (An index, not a pointer:
// GCC's sanitizers cannot compare pointers in constant expressions.)
constexpr int FindOperationRow(std::string_view mnemonic) {
  for (int i = 0; i < kOperationRowCount; ++i) {
    if (mnemonic == kOperationRows[i].mnemonic) return i;
  }
  return -1;
}

// The pages behind the prebytes, numbered for the decode table.
enum class OpcodePage : uint8_t { kPage1 = 0, kPage18 = 1, kPage1A = 2, kPageCD = 3 };
constexpr unsigned kPageCount = 4;

// Returns the page a prebyte opens (page 1 for any other byte).
constexpr OpcodePage PageOfPrebyte(uint8_t prebyte) {
  switch (prebyte) {
    case 0x18:
      return OpcodePage::kPage18;
    case 0x1A:
      return OpcodePage::kPage1A;
    case 0xCD:
      return OpcodePage::kPageCD;
    default:
      return OpcodePage::kPage1;
  }
}

// One decoded opcode: what to do, how its operand is addressed, its length and cycles.
struct DecodeEntry {
  Operation operation{Operation::kIllegal};
  OperandMode mode{OperandMode::kInherent};
  uint8_t length{0};  // prebyte included; 0 for an illegal opcode
  uint8_t cycles{0};
  uint8_t row{0};  // index into OpcodeTable
};

using DecodeTable = std::array<DecodeEntry, kPageCount * 256>;

// Returns the decode table built from the shared opcode table and the cycle table.
constexpr DecodeTable BuildDecodeTable() {
  DecodeTable table{};
  for (const DecodedOpcode& opcode : kDecodedOpcodes) {
    const OpcodeRow& row = OpcodeTable[opcode.row];
    const int operation_index = FindOperationRow(row.mnemonic);
    if (operation_index < 0) continue;  // caught by the static_assert below
    const OperationRow* operation = &kOperationRows[operation_index];
    unsigned position = 0;
    for (unsigned i = 0; i < FieldCount(row); ++i) {
      const OpcodeField& field = row.fields[i];
      const uint8_t prebyte = field.second != 0 ? field.first : 0;
      const uint8_t code = field.second != 0 ? field.second : field.first;
      if (prebyte == opcode.prebyte && code == opcode.opcode) position = i;
    }
    DecodeEntry& entry =
        table[static_cast<unsigned>(PageOfPrebyte(opcode.prebyte)) * 256 + opcode.opcode];
    entry.operation = operation->operation;
    entry.mode = opcode.mode;
    entry.length = opcode.length;
    entry.cycles = operation->cycles[position];
    entry.row = opcode.row;
  }
  return table;
}

inline constexpr DecodeTable kDecodeTable = BuildDecodeTable();

// Returns the decode entry of an opcode on a page.
constexpr const DecodeEntry& Decode(OpcodePage page, uint8_t opcode) {
  return kDecodeTable[static_cast<unsigned>(page) * 256 + opcode];
}

namespace instruction_set_checks {

// Returns whether every decoded opcode found its operation and a non-zero cycle count.
constexpr bool EveryOpcodeHasCycles() {
  for (const DecodedOpcode& opcode : kDecodedOpcodes) {
    const int operation_index = FindOperationRow(OpcodeTable[opcode.row].mnemonic);
    if (operation_index < 0) return false;
    const OperationRow* operation = &kOperationRows[operation_index];
    const unsigned fields = FieldCount(OpcodeTable[opcode.row]);
    for (unsigned i = 0; i < fields; ++i) {
      if (operation->cycles[i] == 0) return false;
    }
    for (unsigned i = fields; i < kOpcodeFieldCount; ++i) {
      if (operation->cycles[i] != 0) return false;
    }
  }
  return true;
}

// Returns whether the decoder's counts are the ones the debugger adds up for a step.
constexpr bool CyclesMatchTheSharedTable() {
  for (const DecodedOpcode& opcode : kDecodedOpcodes) {
    const unsigned page = static_cast<unsigned>(PageOfPrebyte(opcode.prebyte));
    if (kDecodeTable[page * 256 + opcode.opcode].cycles != OpcodeCycles(opcode)) return false;
  }
  return true;
}

static_assert(EveryOpcodeHasCycles());
static_assert(CyclesMatchTheSharedTable());
static_assert(Decode(OpcodePage::kPage1, 0xBC).cycles == 6);                       // CPX ext
static_assert(Decode(OpcodePage::kPage18, 0xAD).cycles == 7);                      // JSR ,Y
static_assert(Decode(OpcodePage::kPage1, 0x00).operation == Operation::kIllegal);  // TEST

}  // namespace instruction_set_checks

}  // namespace morva::sim
