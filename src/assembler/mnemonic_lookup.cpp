// Folding a statement's operation field and finding it in the OpcodeTable. The rows of
// the folded name's first letter (LetterIndex) are the rows it can match; to compare
// none of them in vain, the rows are also found through a table of their names packed
// into a number, built at compile time, which gives the same row.
#include <array>

#include "assembler/assembler_internal.h"

namespace morva {
namespace {

constexpr int kRowSlotBits = 9;
constexpr size_t kRowSlots = size_t{1} << kRowSlotBits;

// Returns a name of up to five characters packed into a number, NUL padded.
constexpr uint64_t PackedName(const char* name) {
  uint64_t packed = 0;
  for (size_t i = 0; i < kMnemonicFieldSize && name[i] != '\0'; ++i)
    packed |= static_cast<uint64_t>(static_cast<uint8_t>(name[i])) << (8 * i);
  return packed;
}

constexpr size_t Slot(uint64_t packed) {
  return static_cast<size_t>((packed * 0x9E3779B97F4A7C15ull) >> (64 - kRowSlotBits));
}

// Returns the slots: the row of each packed name, -1 in the free slots.
constexpr std::array<int16_t, kRowSlots> BuildRowSlots() {
  std::array<int16_t, kRowSlots> slots{};
  for (int16_t& slot : slots) slot = -1;
  for (size_t row = 0; row < kOpcodeRowCount; ++row) {
    size_t slot = Slot(PackedName(OpcodeTable[row].mnemonic));
    while (slots[slot] >= 0) slot = (slot + 1) % kRowSlots;
    slots[slot] = static_cast<int16_t>(row);
  }
  return slots;
}

constexpr std::array<int16_t, kRowSlots> kRowSlotTable = BuildRowSlots();

// Returns every row's packed name.
constexpr std::array<uint64_t, kOpcodeRowCount> BuildPackedNames() {
  std::array<uint64_t, kOpcodeRowCount> names{};
  for (size_t row = 0; row < kOpcodeRowCount; ++row)
    names[row] = PackedName(OpcodeTable[row].mnemonic);
  return names;
}

constexpr std::array<uint64_t, kOpcodeRowCount> kPackedNames = BuildPackedNames();

// Every row is found again, at its own index.
constexpr bool EveryRowIsFound() {
  for (size_t row = 0; row < kOpcodeRowCount; ++row) {
    const uint64_t packed = PackedName(OpcodeTable[row].mnemonic);
    size_t slot = Slot(packed);
    while (kRowSlotTable[slot] >= 0 &&
           PackedName(OpcodeTable[kRowSlotTable[slot]].mnemonic) != packed)
      slot = (slot + 1) % kRowSlots;
    if (kRowSlotTable[slot] != static_cast<int16_t>(row)) return false;
  }
  return true;
}
static_assert(EveryRowIsFound());

}  // namespace

const uint8_t* FoldMnemonic(PassState& pass, const uint8_t* position) {
  size_t taken = 0;
  uint64_t packed = 0;
  while (taken < kMnemonicBufferSize - 1 && *position >= 0x21 && *position < 0x80) {
    uint8_t character = *position++;
    if (character >= 0x61) character &= static_cast<uint8_t>(~0x20);
    if (taken < kMnemonicFieldSize) packed |= static_cast<uint64_t>(character) << (8 * taken);
    pass.mnemonic_buffer[taken++] = static_cast<char>(character);
  }
  pass.mnemonic_buffer[taken] = '\0';
  pass.mnemonic_length = taken;
  pass.mnemonic_packed = packed;
  return position;
}

int LookUpMnemonic(const PassState& pass) {
  const char first = pass.mnemonic_buffer[0];
  if (first < 'A' || first > 'Z') return -1;
  if (LetterIndex[first - 'A'] == kNoRows) return -1;
  // A row's name has at most five characters and a NUL: LDA does not match LDAA.
  if (pass.mnemonic_length >= kMnemonicFieldSize) return -1;
  const uint64_t packed = pass.mnemonic_packed;
  for (size_t slot = Slot(packed); kRowSlotTable[slot] >= 0; slot = (slot + 1) % kRowSlots) {
    const int row = kRowSlotTable[slot];
    if (kPackedNames[row] == packed) return row;
  }
  return -1;
}

}  // namespace morva
