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
};

// The operation of every mnemonic the CPU decodes; its E cycles per addressing mode are
// the shared cycle table's (assembler/opcode_cycles.h), which the debugger adds up too.
// clang-format off
inline constexpr OperationRow kOperationRows[] = {
  // mnemonic  operation
  {"ABA",   Operation::ABA},
  {"ABX",   Operation::ABX},
  {"ABY",   Operation::ABY},
  {"ADCA",  Operation::ADCA},
  {"ADCB",  Operation::ADCB},
  {"ADDA",  Operation::ADDA},
  {"ADDB",  Operation::ADDB},
  {"ADDD",  Operation::ADDD},
  {"ANDA",  Operation::ANDA},
  {"ANDB",  Operation::ANDB},
  {"ASL",   Operation::ASL},
  {"ASLA",  Operation::ASLA},
  {"ASLB",  Operation::ASLB},
  {"ASLD",  Operation::ASLD},
  {"ASR",   Operation::ASR},
  {"ASRA",  Operation::ASRA},
  {"ASRB",  Operation::ASRB},
  {"BCC",   Operation::BCC},
  {"BCLR",  Operation::BCLR},
  {"BCS",   Operation::BCS},
  {"BEQ",   Operation::BEQ},
  {"BGE",   Operation::BGE},
  {"BGT",   Operation::BGT},
  {"BHI",   Operation::BHI},
  {"BITA",  Operation::BITA},
  {"BITB",  Operation::BITB},
  {"BLE",   Operation::BLE},
  {"BLS",   Operation::BLS},
  {"BLT",   Operation::BLT},
  {"BMI",   Operation::BMI},
  {"BNE",   Operation::BNE},
  {"BPL",   Operation::BPL},
  {"BRA",   Operation::BRA},
  {"BRCLR", Operation::BRCLR},
  {"BRN",   Operation::BRN},
  {"BRSET", Operation::BRSET},
  {"BSET",  Operation::BSET},
  {"BSR",   Operation::BSR},
  {"BVC",   Operation::BVC},
  {"BVS",   Operation::BVS},
  {"CBA",   Operation::CBA},
  {"CLC",   Operation::CLC},
  {"CLI",   Operation::CLI},
  {"CLR",   Operation::CLR},
  {"CLRA",  Operation::CLRA},
  {"CLRB",  Operation::CLRB},
  {"CLV",   Operation::CLV},
  {"CMPA",  Operation::CMPA},
  {"CMPB",  Operation::CMPB},
  {"COM",   Operation::COM},
  {"COMA",  Operation::COMA},
  {"COMB",  Operation::COMB},
  {"CPD",   Operation::CPD},
  {"CPX",   Operation::CPX},
  {"CPY",   Operation::CPY},
  {"DAA",   Operation::DAA},
  {"DEC",   Operation::DEC},
  {"DECA",  Operation::DECA},
  {"DECB",  Operation::DECB},
  {"DES",   Operation::DES},
  {"DEX",   Operation::DEX},
  {"DEY",   Operation::DEY},
  {"EORA",  Operation::EORA},
  {"EORB",  Operation::EORB},
  {"FDIV",  Operation::FDIV},
  {"IDIV",  Operation::IDIV},
  {"INC",   Operation::INC},
  {"INCA",  Operation::INCA},
  {"INCB",  Operation::INCB},
  {"INS",   Operation::INS},
  {"INX",   Operation::INX},
  {"INY",   Operation::INY},
  {"JMP",   Operation::JMP},
  {"JSR",   Operation::JSR},
  {"LDAA",  Operation::LDAA},
  {"LDAB",  Operation::LDAB},
  {"LDD",   Operation::LDD},
  {"LDS",   Operation::LDS},
  {"LDX",   Operation::LDX},
  {"LDY",   Operation::LDY},
  {"LSR",   Operation::LSR},
  {"LSRA",  Operation::LSRA},
  {"LSRB",  Operation::LSRB},
  {"LSRD",  Operation::LSRD},
  {"MUL",   Operation::MUL},
  {"NEG",   Operation::NEG},
  {"NEGA",  Operation::NEGA},
  {"NEGB",  Operation::NEGB},
  {"NOP",   Operation::NOP},
  {"ORAA",  Operation::ORAA},
  {"ORAB",  Operation::ORAB},
  {"PSHA",  Operation::PSHA},
  {"PSHB",  Operation::PSHB},
  {"PSHX",  Operation::PSHX},
  {"PSHY",  Operation::PSHY},
  {"PULA",  Operation::PULA},
  {"PULB",  Operation::PULB},
  {"PULX",  Operation::PULX},
  {"PULY",  Operation::PULY},
  {"ROL",   Operation::ROL},
  {"ROLA",  Operation::ROLA},
  {"ROLB",  Operation::ROLB},
  {"ROR",   Operation::ROR},
  {"RORA",  Operation::RORA},
  {"RORB",  Operation::RORB},
  {"RTI",   Operation::RTI},
  {"RTS",   Operation::RTS},
  {"SBA",   Operation::SBA},
  {"SBCA",  Operation::SBCA},
  {"SBCB",  Operation::SBCB},
  {"SEC",   Operation::SEC},
  {"SEI",   Operation::SEI},
  {"SEV",   Operation::SEV},
  {"STAA",  Operation::STAA},
  {"STAB",  Operation::STAB},
  {"STD",   Operation::STD},
  {"STOP",  Operation::STOP},
  {"STS",   Operation::STS},
  {"STX",   Operation::STX},
  {"STY",   Operation::STY},
  {"SUBA",  Operation::SUBA},
  {"SUBB",  Operation::SUBB},
  {"SUBD",  Operation::SUBD},
  {"SWI",   Operation::SWI},
  {"TAB",   Operation::TAB},
  {"TAP",   Operation::TAP},
  {"TBA",   Operation::TBA},
  {"TPA",   Operation::TPA},
  {"TST",   Operation::TST},
  {"TSTA",  Operation::TSTA},
  {"TSTB",  Operation::TSTB},
  {"TSX",   Operation::TSX},
  {"TSY",   Operation::TSY},
  {"TXS",   Operation::TXS},
  {"TYS",   Operation::TYS},
  {"WAI",   Operation::WAI},
  {"XGDX",  Operation::XGDX},
  {"XGDY",  Operation::XGDY},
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
    entry.cycles = static_cast<uint8_t>(OpcodeCycles(opcode.row, position));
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

// Returns whether every decoded opcode found its operation and a non-zero cycle count,
// the one the debugger adds up for a step.
constexpr bool EveryOpcodeHasCycles() {
  for (const DecodedOpcode& opcode : kDecodedOpcodes) {
    if (FindOperationRow(OpcodeTable[opcode.row].mnemonic) < 0) return false;
    const unsigned page = static_cast<unsigned>(PageOfPrebyte(opcode.prebyte));
    const uint8_t cycles = kDecodeTable[page * 256 + opcode.opcode].cycles;
    if (cycles == 0 || cycles != OpcodeCycles(opcode)) return false;
  }
  return true;
}

static_assert(EveryOpcodeHasCycles());
static_assert(Decode(OpcodePage::kPage1, 0xBC).cycles == 6);                       // CPX ext
static_assert(Decode(OpcodePage::kPage18, 0xAD).cycles == 7);                      // JSR ,Y
static_assert(Decode(OpcodePage::kPage1, 0x00).operation == Operation::kIllegal);  // TEST

}  // namespace instruction_set_checks

}  // namespace morva::sim
