// The 68HC11 instruction set as one constant table: the single source of truth for the
// assembler's encoder, the step engine's instruction classes, the simulator's decoder
// and any disassembler. Header-only and constexpr, so a plain #include is enough.
//
// Each row holds the mnemonic, the addressing-mode letters it accepts (its mode string)
// and one opcode field per letter. A field is (opcode, 0) for page 1 or (prebyte, opcode)
// for the pages behind $18, $1A and $CD; the second byte is emitted only when non-zero.
//
// Mode letters: h inherent, i immediate 8 bits, k immediate 16 bits, d direct,
// e extended, x indexed by X, y indexed by Y, r relative; "s" (BSET/BCLR) and "s2"
// (BRSET/BRCLR) have three fields: the direct, X-indexed and Y-indexed forms.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morva {

constexpr size_t kOpcodeRowCount = 145;
constexpr size_t kMnemonicFieldSize = 6;
constexpr size_t kModeStringSize = 6;
constexpr size_t kOpcodeFieldCount = 6;

struct OpcodeField {
  uint8_t first{0};   // the opcode, or the page prebyte
  uint8_t second{0};  // the opcode behind a prebyte, 0 for page 1
};

struct OpcodeRow {
  char mnemonic[kMnemonicFieldSize];      // upper case, NUL padded
  char mode_string[kModeStringSize];      // mode letters in field order, NUL padded
  OpcodeField fields[kOpcodeFieldCount];  // one per mode letter, zero beyond the last
};

// clang-format off
inline constexpr OpcodeRow OpcodeTable[kOpcodeRowCount] = {
  // mnemonic  modes     fields in mode-string order
  {"ABA",   "h",     {{0x1B}}},
  {"ABX",   "h",     {{0x3A}}},
  {"ABY",   "h",     {{0x18, 0x3A}}},
  {"ADCA",  "idexy", {{0x89}, {0x99}, {0xB9}, {0xA9}, {0x18, 0xA9}}},
  {"ADCB",  "idexy", {{0xC9}, {0xD9}, {0xF9}, {0xE9}, {0x18, 0xE9}}},
  {"ADDA",  "idexy", {{0x8B}, {0x9B}, {0xBB}, {0xAB}, {0x18, 0xAB}}},
  {"ADDB",  "idexy", {{0xCB}, {0xDB}, {0xFB}, {0xEB}, {0x18, 0xEB}}},
  {"ADDD",  "kdexy", {{0xC3}, {0xD3}, {0xF3}, {0xE3}, {0x18, 0xE3}}},
  {"ANDA",  "idexy", {{0x84}, {0x94}, {0xB4}, {0xA4}, {0x18, 0xA4}}},
  {"ANDB",  "idexy", {{0xC4}, {0xD4}, {0xF4}, {0xE4}, {0x18, 0xE4}}},
  {"ASL",   "exy",   {{0x78}, {0x68}, {0x18, 0x68}}},
  {"ASLA",  "h",     {{0x48}}},
  {"ASLB",  "h",     {{0x58}}},
  {"ASLD",  "h",     {{0x05}}},
  {"ASR",   "exy",   {{0x77}, {0x67}, {0x18, 0x67}}},
  {"ASRA",  "h",     {{0x47}}},
  {"ASRB",  "h",     {{0x57}}},
  {"BCC",   "r",     {{0x24}}},
  {"BCLR",  "s",     {{0x15}, {0x1D}, {0x18, 0x1D}}},
  {"BCS",   "r",     {{0x25}}},
  {"BEQ",   "r",     {{0x27}}},
  {"BGE",   "r",     {{0x2C}}},
  {"BGT",   "r",     {{0x2E}}},
  {"BHI",   "r",     {{0x22}}},
  {"BHS",   "r",     {{0x24}}},
  {"BITA",  "idexy", {{0x85}, {0x95}, {0xB5}, {0xA5}, {0x18, 0xA5}}},
  {"BITB",  "idexy", {{0xC5}, {0xD5}, {0xF5}, {0xE5}, {0x18, 0xE5}}},
  {"BLE",   "r",     {{0x2F}}},
  {"BLO",   "r",     {{0x25}}},
  {"BLS",   "r",     {{0x23}}},
  {"BLT",   "r",     {{0x2D}}},
  {"BMI",   "r",     {{0x2B}}},
  {"BNE",   "r",     {{0x26}}},
  {"BPL",   "r",     {{0x2A}}},
  {"BRA",   "r",     {{0x20}}},
  {"BRCLR", "s2",    {{0x13}, {0x1F}, {0x18, 0x1F}}},
  {"BRN",   "r",     {{0x21}}},
  {"BRSET", "s2",    {{0x12}, {0x1E}, {0x18, 0x1E}}},
  {"BSET",  "s",     {{0x14}, {0x1C}, {0x18, 0x1C}}},
  {"BSR",   "r",     {{0x8D}}},
  {"BVC",   "r",     {{0x28}}},
  {"BVS",   "r",     {{0x29}}},
  {"CBA",   "h",     {{0x11}}},
  {"CLC",   "h",     {{0x0C}}},
  {"CLI",   "h",     {{0x0E}}},
  {"CLR",   "exy",   {{0x7F}, {0x6F}, {0x18, 0x6F}}},
  {"CLRA",  "h",     {{0x4F}}},
  {"CLRB",  "h",     {{0x5F}}},
  {"CLV",   "h",     {{0x0A}}},
  {"CMPA",  "idexy", {{0x81}, {0x91}, {0xB1}, {0xA1}, {0x18, 0xA1}}},
  {"CMPB",  "idexy", {{0xC1}, {0xD1}, {0xF1}, {0xE1}, {0x18, 0xE1}}},
  {"COM",   "exy",   {{0x73}, {0x63}, {0x18, 0x63}}},
  {"COMA",  "h",     {{0x43}}},
  {"COMB",  "h",     {{0x53}}},
  {"CPD",   "kdexy", {{0x1A, 0x83}, {0x1A, 0x93}, {0x1A, 0xB3}, {0x1A, 0xA3}, {0xCD, 0xA3}}},
  {"CPX",   "kdexy", {{0x8C}, {0x9C}, {0xBC}, {0xAC}, {0xCD, 0xAC}}},
  {"CPY",   "kdexy", {{0x18, 0x8C}, {0x18, 0x9C}, {0x18, 0xBC}, {0x1A, 0xAC}, {0x18, 0xAC}}},
  {"DAA",   "h",     {{0x19}}},
  {"DEC",   "exy",   {{0x7A}, {0x6A}, {0x18, 0x6A}}},
  {"DECA",  "h",     {{0x4A}}},
  {"DECB",  "h",     {{0x5A}}},
  {"DES",   "h",     {{0x34}}},
  {"DEX",   "h",     {{0x09}}},
  {"DEY",   "h",     {{0x18, 0x09}}},
  {"EORA",  "idexy", {{0x88}, {0x98}, {0xB8}, {0xA8}, {0x18, 0xA8}}},
  {"EORB",  "idexy", {{0xC8}, {0xD8}, {0xF8}, {0xE8}, {0x18, 0xE8}}},
  {"FDIV",  "h",     {{0x03}}},
  {"IDIV",  "h",     {{0x02}}},
  {"INC",   "exy",   {{0x7C}, {0x6C}, {0x18, 0x6C}}},
  {"INCA",  "h",     {{0x4C}}},
  {"INCB",  "h",     {{0x5C}}},
  {"INS",   "h",     {{0x31}}},
  {"INX",   "h",     {{0x08}}},
  {"INY",   "h",     {{0x18, 0x08}}},
  {"JHP",   "exy",   {{0x7E}, {0x6E}, {0x18, 0x6E}}},
  {"JMP",   "exy",   {{0x7E}, {0x6E}, {0x18, 0x6E}}},
  {"JSR",   "dexy",  {{0x9D}, {0xBD}, {0xAD}, {0x18, 0xAD}}},
  {"LDAA",  "idexy", {{0x86}, {0x96}, {0xB6}, {0xA6}, {0x18, 0xA6}}},
  {"LDAB",  "idexy", {{0xC6}, {0xD6}, {0xF6}, {0xE6}, {0x18, 0xE6}}},
  {"LDD",   "kdexy", {{0xCC}, {0xDC}, {0xFC}, {0xEC}, {0x18, 0xEC}}},
  {"LDS",   "kdexy", {{0x8E}, {0x9E}, {0xBE}, {0xAE}, {0x18, 0xAE}}},
  {"LDX",   "kdexy", {{0xCE}, {0xDE}, {0xFE}, {0xEE}, {0xCD, 0xEE}}},
  {"LDY",   "kdexy", {{0x18, 0xCE}, {0x18, 0xDE}, {0x18, 0xFE}, {0x1A, 0xEE}, {0x18, 0xEE}}},
  {"LSL",   "exy",   {{0x78}, {0x68}, {0x18, 0x68}}},
  {"LSLA",  "h",     {{0x48}}},
  {"LSLB",  "h",     {{0x58}}},
  {"LSLD",  "h",     {{0x05}}},
  {"LSR",   "exy",   {{0x74}, {0x64}, {0x18, 0x64}}},
  {"LSRA",  "h",     {{0x44}}},
  {"LSRB",  "h",     {{0x54}}},
  {"LSRD",  "h",     {{0x04}}},
  {"MUL",   "h",     {{0x3D}}},
  {"NEG",   "exy",   {{0x70}, {0x60}, {0x18, 0x60}}},
  {"NEGA",  "h",     {{0x40}}},
  {"NEGB",  "h",     {{0x50}}},
  {"NOP",   "h",     {{0x01}}},
  {"ORAA",  "idexy", {{0x8A}, {0x9A}, {0xBA}, {0xAA}, {0x18, 0xAA}}},
  {"ORAB",  "idexy", {{0xCA}, {0xDA}, {0xFA}, {0xEA}, {0x18, 0xEA}}},
  {"PSHA",  "h",     {{0x36}}},
  {"PSHB",  "h",     {{0x37}}},
  {"PSHX",  "h",     {{0x3C}}},
  {"PSHY",  "h",     {{0x18, 0x3C}}},
  {"PULA",  "h",     {{0x32}}},
  {"PULB",  "h",     {{0x33}}},
  {"PULX",  "h",     {{0x38}}},
  {"PULY",  "h",     {{0x18, 0x38}}},
  {"ROL",   "exy",   {{0x79}, {0x69}, {0x18, 0x69}}},
  {"ROLA",  "h",     {{0x49}}},
  {"ROLB",  "h",     {{0x59}}},
  {"ROR",   "exy",   {{0x76}, {0x66}, {0x18, 0x66}}},
  {"RORA",  "h",     {{0x46}}},
  {"RORB",  "h",     {{0x56}}},
  {"RTI",   "h",     {{0x3B}}},
  {"RTS",   "h",     {{0x39}}},
  {"SBA",   "h",     {{0x10}}},
  {"SBCA",  "idexy", {{0x82}, {0x92}, {0xB2}, {0xA2}, {0x18, 0xA2}}},
  {"SBCB",  "idexy", {{0xC2}, {0xD2}, {0xF2}, {0xE2}, {0x18, 0xE2}}},
  {"SEC",   "h",     {{0x0D}}},
  {"SEI",   "h",     {{0x0F}}},
  {"SEV",   "h",     {{0x0B}}},
  {"STAA",  "dexy",  {{0x97}, {0xB7}, {0xA7}, {0x18, 0xA7}}},
  {"STAB",  "dexy",  {{0xD7}, {0xF7}, {0xE7}, {0x18, 0xE7}}},
  {"STD",   "dexy",  {{0xDD}, {0xFD}, {0xED}, {0x18, 0xED}}},
  {"STOP",  "h",     {{0xCF}}},
  {"STS",   "dexy",  {{0x9F}, {0xBF}, {0xAF}, {0x18, 0xAF}}},
  {"STX",   "dexy",  {{0xDF}, {0xFF}, {0xEF}, {0xCD, 0xEF}}},
  {"STY",   "dexy",  {{0x18, 0xDF}, {0x18, 0xFF}, {0x1A, 0xEF}, {0x18, 0xEF}}},
  {"SUBA",  "idexy", {{0x80}, {0x90}, {0xB0}, {0xA0}, {0x18, 0xA0}}},
  {"SUBB",  "idexy", {{0xC0}, {0xD0}, {0xF0}, {0xE0}, {0x18, 0xE0}}},
  {"SUBD",  "kdexy", {{0x83}, {0x93}, {0xB3}, {0xA3}, {0x18, 0xA3}}},
  {"SWI",   "h",     {{0x3F}}},
  {"TAB",   "h",     {{0x16}}},
  {"TAP",   "h",     {{0x06}}},
  {"TBA",   "h",     {{0x17}}},
  {"TPA",   "h",     {{0x07}}},
  {"TST",   "exy",   {{0x7D}, {0x6D}, {0x18, 0x6D}}},
  {"TSTA",  "h",     {{0x4D}}},
  {"TSTB",  "h",     {{0x5D}}},
  {"TSX",   "h",     {{0x30}}},
  {"TSY",   "h",     {{0x18, 0x30}}},
  {"TXS",   "h",     {{0x35}}},
  {"TYS",   "h",     {{0x18, 0x35}}},
  {"WAI",   "h",     {{0x3E}}},
  {"XGDX",  "h",     {{0x8F}}},
  {"XGDY",  "h",     {{0x18, 0x8F}}},
};
// clang-format on

// Rows per initial letter A to Z, in table order.
inline constexpr uint8_t LetterCounts[26] = {17, 25, 15, 7, 2, 1,  0,  0, 7, 3, 0, 14, 1,
                                             4,  2,  8,  0, 8, 17, 11, 0, 0, 1, 2, 0,  0};

// Marks a letter without rows in the letter index.
constexpr uint8_t kNoRows = 0xFF;

// Returns, per letter A to Z, the position of its first row, or kNoRows.
constexpr std::array<uint8_t, 26> BuildLetterIndex() {
  std::array<uint8_t, 26> index{};
  unsigned position = 0;
  for (size_t letter = 0; letter < 26; ++letter) {
    index[letter] = LetterCounts[letter] == 0 ? kNoRows : static_cast<uint8_t>(position);
    position += LetterCounts[letter];
  }
  return index;
}

inline constexpr std::array<uint8_t, 26> LetterIndex = BuildLetterIndex();

// The addressing mode of one opcode field, with the bit instructions' three forms told apart.
enum class OperandMode : uint8_t {
  kInherent,
  kImmediate8,
  kImmediate16,
  kDirect,
  kExtended,
  kIndexedX,
  kIndexedY,
  kRelative,
  kBitDirect,          // BSET/BCLR dd mm
  kBitIndexedX,        // BSET/BCLR ff,X mm
  kBitIndexedY,        // BSET/BCLR ff,Y mm
  kBitBranchDirect,    // BRSET/BRCLR dd mm rr
  kBitBranchIndexedX,  // BRSET/BRCLR ff,X mm rr
  kBitBranchIndexedY,  // BRSET/BRCLR ff,Y mm rr
};

// Returns the number of operand bytes that follow the opcode in the given mode.
constexpr unsigned OperandLength(OperandMode mode) {
  switch (mode) {
    case OperandMode::kInherent:
      return 0;
    case OperandMode::kImmediate16:
    case OperandMode::kExtended:
    case OperandMode::kBitDirect:
    case OperandMode::kBitIndexedX:
    case OperandMode::kBitIndexedY:
      return 2;
    case OperandMode::kBitBranchDirect:
    case OperandMode::kBitBranchIndexedX:
    case OperandMode::kBitBranchIndexedY:
      return 3;
    default:
      return 1;
  }
}

// Returns the number of opcode bytes of a field: 2 with a prebyte, else 1.
constexpr unsigned OpcodeLength(const OpcodeField& field) {
  return field.second != 0 ? 2 : 1;
}

// Returns the number of opcode fields a row uses (three for the bit instructions).
constexpr unsigned FieldCount(const OpcodeRow& row) {
  if (row.mode_string[0] == 's') return 3;
  unsigned count = 0;
  while (count < kModeStringSize && row.mode_string[count] != '\0') ++count;
  return count;
}

// Returns the mode of the row's field at `position` (0-based, below FieldCount(row)).
constexpr OperandMode FieldMode(const OpcodeRow& row, unsigned position) {
  if (row.mode_string[0] == 's') {
    const bool branch = row.mode_string[1] == '2';
    constexpr OperandMode kBit[3] = {OperandMode::kBitDirect, OperandMode::kBitIndexedX,
                                     OperandMode::kBitIndexedY};
    constexpr OperandMode kBranch[3] = {OperandMode::kBitBranchDirect,
                                        OperandMode::kBitBranchIndexedX,
                                        OperandMode::kBitBranchIndexedY};
    return branch ? kBranch[position] : kBit[position];
  }
  switch (row.mode_string[position]) {
    case 'h':
      return OperandMode::kInherent;
    case 'i':
      return OperandMode::kImmediate8;
    case 'k':
      return OperandMode::kImmediate16;
    case 'd':
      return OperandMode::kDirect;
    case 'e':
      return OperandMode::kExtended;
    case 'x':
      return OperandMode::kIndexedX;
    case 'y':
      return OperandMode::kIndexedY;
    default:
      return OperandMode::kRelative;
  }
}

// Returns the index of the row whose mnemonic equals `name` exactly (upper case), or -1.
constexpr int FindOpcodeRow(std::string_view name) {
  if (name.empty() || name.size() >= kMnemonicFieldSize) return -1;
  const char first = name[0];
  if (first < 'A' || first > 'Z') return -1;
  const uint8_t start = LetterIndex[first - 'A'];
  if (start == kNoRows) return -1;
  for (unsigned row = start; row < start + LetterCounts[first - 'A']; ++row) {
    if (std::string_view(OpcodeTable[row].mnemonic) == name) return static_cast<int>(row);
  }
  return -1;
}

// Mnemonics that repeat another row's opcodes; decoders name the opcode after the other row.
inline constexpr std::string_view kSynonymMnemonics[] = {"BHS",  "BLO",  "JHP", "LSL",
                                                         "LSLA", "LSLB", "LSLD"};

// Returns whether the row only repeats the opcodes of another row.
constexpr bool IsSynonymRow(const OpcodeRow& row) {
  for (std::string_view synonym : kSynonymMnemonics) {
    if (synonym == std::string_view(row.mnemonic)) return true;
  }
  return false;
}

// One opcode as a decoder sees it.
struct DecodedOpcode {
  uint8_t prebyte{0};  // 0, $18, $1A or $CD
  uint8_t opcode{0};
  OperandMode mode{OperandMode::kInherent};
  uint8_t length{0};  // whole instruction in bytes, prebyte included
  uint8_t row{0};     // index into OpcodeTable
};

// Returns the number of distinct opcodes of the table (synonym rows left out).
constexpr size_t CountDecodedOpcodes() {
  size_t count = 0;
  for (const OpcodeRow& row : OpcodeTable) {
    if (!IsSynonymRow(row)) count += FieldCount(row);
  }
  return count;
}

inline constexpr size_t kDecodedOpcodeCount = CountDecodedOpcodes();

// Returns every distinct opcode of the table with its mode and length, in table order.
constexpr std::array<DecodedOpcode, kDecodedOpcodeCount> BuildDecodedOpcodes() {
  std::array<DecodedOpcode, kDecodedOpcodeCount> list{};
  size_t next = 0;
  for (size_t index = 0; index < kOpcodeRowCount; ++index) {
    const OpcodeRow& row = OpcodeTable[index];
    if (IsSynonymRow(row)) continue;
    for (unsigned position = 0; position < FieldCount(row); ++position) {
      const OpcodeField& field = row.fields[position];
      DecodedOpcode& entry = list[next++];
      entry.prebyte = field.second != 0 ? field.first : 0;
      entry.opcode = field.second != 0 ? field.second : field.first;
      entry.mode = FieldMode(row, position);
      entry.length = static_cast<uint8_t>(OpcodeLength(field) + OperandLength(entry.mode));
      entry.row = static_cast<uint8_t>(index);
    }
  }
  return list;
}

inline constexpr std::array<DecodedOpcode, kDecodedOpcodeCount> kDecodedOpcodes =
    BuildDecodedOpcodes();

// Returns the decoded opcode for a prebyte (0 for page 1) and opcode byte, or nullptr
// when the combination is not an instruction.
constexpr const DecodedOpcode* FindDecodedOpcode(uint8_t prebyte, uint8_t opcode) {
  for (const DecodedOpcode& entry : kDecodedOpcodes) {
    if (entry.prebyte == prebyte && entry.opcode == opcode) return &entry;
  }
  return nullptr;
}

// Returns whether a byte opens a second opcode page.
constexpr bool IsPrebyte(uint8_t byte) {
  return byte == 0x18 || byte == 0x1A || byte == 0xCD;
}

namespace opcode_table_checks {

// Returns whether the rows are in strict ASCII order of their mnemonics.
constexpr bool RowsAreSorted() {
  for (size_t i = 1; i < kOpcodeRowCount; ++i) {
    if (!(std::string_view(OpcodeTable[i - 1].mnemonic) <
          std::string_view(OpcodeTable[i].mnemonic)))
      return false;
  }
  return true;
}

// Returns whether the letter counts agree with the rows' first letters.
constexpr bool LetterCountsMatch() {
  unsigned counts[26] = {};
  for (const OpcodeRow& row : OpcodeTable) ++counts[row.mnemonic[0] - 'A'];
  for (size_t i = 0; i < 26; ++i) {
    if (counts[i] != LetterCounts[i]) return false;
  }
  return true;
}

// Returns whether no two distinct opcodes share the same bytes.
constexpr bool DecodedOpcodesAreUnique() {
  for (size_t i = 0; i < kDecodedOpcodeCount; ++i) {
    for (size_t j = i + 1; j < kDecodedOpcodeCount; ++j) {
      if (kDecodedOpcodes[i].prebyte == kDecodedOpcodes[j].prebyte &&
          kDecodedOpcodes[i].opcode == kDecodedOpcodes[j].opcode)
        return false;
    }
  }
  return true;
}

static_assert(RowsAreSorted());
static_assert(LetterCountsMatch());
static_assert(DecodedOpcodesAreUnique());
static_assert(FindOpcodeRow("LDAA") >= 0 && FindOpcodeRow("LDA") < 0);

}  // namespace opcode_table_checks

}  // namespace morva
