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
  for (unsigned row = start; row < start + LetterCounts[first - 'A']; ++row) {
    // The row's NUL padding makes the comparison include the terminator.
    if (std::strncmp(OpcodeTable[row].mnemonic, state.mnemonic_buffer, kMnemonicFieldSize) == 0 &&
        std::strlen(state.mnemonic_buffer) < kMnemonicFieldSize)
      return static_cast<int>(row);
  }
  return -1;
}

}  // namespace morva
