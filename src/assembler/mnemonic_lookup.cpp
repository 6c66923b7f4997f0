// Folding a statement's operation field and finding it in the OpcodeTable.
#include <cstring>

#include "assembler/assembler_internal.h"

namespace morva {

const uint8_t* FoldMnemonic(AssemblerState& state, const uint8_t* position) {
  size_t taken = 0;
  while (taken < kMnemonicBufferSize - 1 && *position >= 0x21 && *position < 0x80) {
    uint8_t character = *position++;
    if (character >= 0x61) character &= static_cast<uint8_t>(~0x20);
    state.mnemonic_buffer[taken++] = static_cast<char>(character);
  }
  state.mnemonic_buffer[taken] = '\0';
  return position;
}

int LookUpMnemonic(const AssemblerState& state) {
  const char first = state.mnemonic_buffer[0];
  if (first < 'A' || first > 'Z') return -1;
  const uint8_t start = LetterIndex[first - 'A'];
  if (start == kNoRows) return -1;
  // The name padded with NULs like a row's mnemonic, so that one fixed-size comparison
  // includes the terminator: LDA does not match LDAA.
  char key[kMnemonicFieldSize] = {};
  for (size_t i = 0; state.mnemonic_buffer[i] != '\0'; ++i) {
    if (i == kMnemonicFieldSize - 1) return -1;
    key[i] = state.mnemonic_buffer[i];
  }
  for (unsigned row = start; row < start + LetterCounts[first - 'A']; ++row) {
    if (std::memcmp(OpcodeTable[row].mnemonic, key, kMnemonicFieldSize) == 0)
      return static_cast<int>(row);
  }
  return -1;
}

}  // namespace morva
