// The SymbolTable: up to 300 labels, their names one after the other in the label-name
// buffer, and a list of 16-bit hash words (first character, sum of the others). The
// words are chained in buckets by their value, so that a lookup compares the words of
// one bucket, and names only where a word is equal.
#include <cstring>

#include "assembler/assembler_internal.h"

namespace morva {
namespace {

// Returns the end of the name that begins at `position`: the first character at or
// below "/".
const uint8_t* NameEnd(const uint8_t* position) {
  while (*position > '/') ++position;
  return position;
}

// Returns the hash word of a name: its first character, and the sum of the others.
uint16_t HashWord(const uint8_t* name, const uint8_t* end) {
  uint8_t sum = 0;
  for (const uint8_t* position = name + 1; position < end; ++position)
    sum = static_cast<uint8_t>(sum + *position);
  return static_cast<uint16_t>(name[0] | (sum << 8));
}

// Returns the bucket of a hash word.
size_t Bucket(uint16_t hash) {
  return (hash * 2654435761u) >> (32 - kSymbolBucketBits);
}

// Returns the index of the label with exactly this name, or -1.
int FindLabel(const AssemblerState& state, const uint8_t* name, const uint8_t* end) {
  const uint16_t hash = HashWord(name, end);
  const size_t length = static_cast<size_t>(end - name);
  for (int index = state.bucket_first[Bucket(hash)]; index >= 0; index = state.bucket_next[index]) {
    if (state.hash_words[index] != hash) continue;
    const uint8_t* stored = state.label_names.get() + state.label_name_offsets[index];
    if (std::memcmp(stored, name, length) == 0 && stored[length] == '\0') return index;
  }
  return -1;
}

}  // namespace

void ResetSymbols(AssemblerState& state) {
  state.label_count = 0;
  state.bucket_first.fill(-1);
  state.label_names_end = 0;
}

const uint8_t* DefineLabel(Assembly& assembly, const uint8_t* position) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  if (state.label_count >= kLabelCapacity) {
    SetError(pass, kErrorTooManyLabels);
    return nullptr;
  }
  const uint8_t* end = NameEnd(position);
  const size_t length = static_cast<size_t>(end - position);
  if (state.label_names_end + length + 1 > kLabelNameBufferSize) {
    SetError(pass, kErrorNameBufferFull);
    return nullptr;
  }
  if (FindLabel(state, position, end) >= 0) {
    SetError(pass, kErrorDuplicatedLabel);
    return nullptr;
  }
  const int index = state.label_count++;
  uint8_t* stored = state.label_names.get() + state.label_names_end;
  std::memcpy(stored, position, length);
  stored[length] = '\0';
  state.label_name_offsets[index] = static_cast<uint16_t>(state.label_names_end);
  state.label_names_end += length + 1;
  state.hash_words[index] = HashWord(position, end);
  const size_t bucket = Bucket(state.hash_words[index]);
  state.bucket_next[index] = state.bucket_first[bucket];
  state.bucket_first[bucket] = static_cast<int16_t>(index);
  state.label_values[index] = static_cast<uint16_t>(pass.location_counter);
  pass.line_label = index;
  return end;
}

const uint8_t* FindSymbol(Assembly& assembly, const uint8_t* position) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  const uint8_t first = position[0];
  if ((first == 'X' || first == 'x' || first == 'Y' || first == 'y') && position[1] < '0') {
    pass.x_mark = first == 'X' || first == 'x';
    pass.y_mark = !pass.x_mark;
    pass.term_value = 0;
    return position + 1;
  }
  const uint8_t* end = NameEnd(position);
  const int index = FindLabel(state, position, end);
  if (index >= 0) {
    pass.term_value = state.label_values[index];
  } else if (pass.number == 1) {
    pass.undefined = true;
    pass.term_value = 0;
  } else {
    SetError(pass, kErrorLabelNotFound);
  }
  return end;
}

}  // namespace morva
