// Writing the intermediate records of pass 1 into the record blocks. Every write is
// bounded by the block's hard limit. A record that would pass it is moved, whole, to
// the start of the next block, so that where a line falls never decides whether it
// assembles; only a record larger than a whole block, or records beyond the last
// block, are errors.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "assembler/assembler_internal.h"
#include "frame/fatal_exit.h"

namespace morva {
namespace {

// Moves the record being written to the start of the next block. Returns false when
// there is no next block (the error is then set).
bool MoveRecordToNextBlock(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  if (state.blocks_exhausted) return false;
  if (state.block_index == kRecordBlockCount - 1) {
    if (state.record_start == 1) {
      // No block holds this record: the line is refused and its part dropped, so
      // that the lines after it are still checked.
      SetError(state, kErrorLineTooLong);
      state.record_write = state.record_start;
    } else {
      SetError(state, kErrorRecordsFull);
      state.blocks_exhausted = true;
    }
    return false;
  }
  const uint8_t* old_block = CurrentBlock(assembly);
  const int old_index = state.block_index;
  const size_t start = state.record_start;
  const size_t length = state.record_write - start;
  state.block_end[old_index] = start;
  OpenBlock(assembly, old_index + 1);
  std::memcpy(CurrentBlock(assembly) + 1, old_block + start, length);
  state.record_write = 1 + length;
  state.record_start = 1;
  // The "a" record that a later RMB extends may be the one that moved.
  if (state.last_record_is_reserve && state.reserve_block == old_index &&
      state.reserve_record_start == start) {
    state.reserve_block = state.block_index;
    state.reserve_number_offset = state.reserve_number_offset - start + 1;
    state.reserve_record_start = 1;
  }
  return true;
}

}  // namespace

uint8_t* CurrentBlock(Assembly& assembly) {
  return assembly.state.blocks[assembly.state.block_index].get();
}

void OpenBlock(Assembly& assembly, int index) {
  AssemblerState& state = assembly.state;
  const size_t size = index == 0 ? kFirstBlockSize : state.extra_block_size;
  // Blocks are kept for later assemblies, so repeated large ones need no more memory.
  if (!state.blocks[index] || state.block_sizes[index] != size) {
    state.blocks[index].reset(new (std::nothrow) uint8_t[size]);
    if (!state.blocks[index])
      AssemblerFatalExit(assembly.frame,
                         index == 0 ? Message::kNoMemory102 : Message::kNoMemory104);
    state.block_sizes[index] = size;
  }
  state.block_index = index;
  state.current_block = state.blocks[index].get();
  if (index > state.extra_blocks) state.extra_blocks = index;
  state.blocks[index][0] = kLineFeed;
  state.record_write = 1;
  state.record_start = 1;
  state.soft_limit = 1 + (index == 0 ? kFirstBlockSoftLimit : size - 1 - kBlockOverrunMargin);
  state.hard_limit = std::min(state.soft_limit + kBlockOverrunMargin, size);
}

void AppendRecordByteAtLimit(Assembly& assembly, uint8_t byte) {
  AssemblerState& state = assembly.state;
  // A record larger than the next block too is moved on once more, or refused.
  while (state.record_write >= state.hard_limit)
    if (!MoveRecordToNextBlock(assembly)) return;
  state.current_block[state.record_write++] = byte;
}

void BeginRecordForLine(Assembly& assembly, char letter, uint32_t line_number) {
  AssemblerState& state = assembly.state;
  // Bytes after an origin that pass 2 does not know of (ORG below $100, RMB below
  // $200) tell it their address first, so both passes count the same addresses. The
  // record carries the line that moved the counter, where an overlap is reported.
  if (state.origin_pending && letter != 'b' && letter != 'c') {
    state.origin_pending = false;
    char address[12];
    std::snprintf(address, sizeof address, "$%04x", static_cast<unsigned>(state.location_counter));
    BeginRecordForLine(assembly, 'b', state.origin_line);
    AppendRecordText(assembly, address);
    EndRecord(assembly);
  }
  state.last_record_is_reserve = false;
  state.record_start = state.record_write;
  for (size_t i = 0; i < kRecordLineNumberSize; ++i)
    AppendRecordByte(assembly, static_cast<uint8_t>(line_number >> (8 * i)));
  AppendRecordByte(assembly, static_cast<uint8_t>(letter));
}

void BeginRecord(Assembly& assembly, char letter) {
  BeginRecordForLine(assembly, letter, assembly.state.line_number);
}

void AppendRecordText(Assembly& assembly, std::string_view text) {
  AppendRecordSpan(assembly, reinterpret_cast<const uint8_t*>(text.data()),
                   reinterpret_cast<const uint8_t*>(text.data() + text.size()));
}

void AppendRecordSpan(Assembly& assembly, const uint8_t* begin, const uint8_t* end) {
  AssemblerState& state = assembly.state;
  const size_t length = static_cast<size_t>(end - begin);
  if (state.record_write + length <= state.hard_limit) {
    std::memcpy(state.current_block + state.record_write, begin, length);
    state.record_write += length;
    return;
  }
  for (const uint8_t* position = begin; position < end; ++position)
    AppendRecordByte(assembly, *position);
}

void AppendLowerHexPair(Assembly& assembly, uint8_t byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  AppendRecordByte(assembly, static_cast<uint8_t>(kDigits[byte >> 4]));
  AppendRecordByte(assembly, static_cast<uint8_t>(kDigits[byte & 0x0F]));
}

}  // namespace morva
