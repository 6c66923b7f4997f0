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

namespace morva {
namespace {

// Moves the record being written to the start of the next block. Returns false when
// there is no next block (the error is then set).
bool MoveRecordToNextBlock(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  if (state.blocks_exhausted) return false;
  if (pass.block_index == kRecordBlockCount - 1) {
    if (pass.record_start == 1) {
      // No block holds this record: the line is refused and its part dropped, so
      // that the lines after it are still checked.
      SetError(pass, kErrorLineTooLong);
      pass.record_write = pass.record_start;
    } else {
      SetError(pass, kErrorRecordsFull);
      state.blocks_exhausted = true;
    }
    return false;
  }
  const uint8_t* old_block = CurrentBlock(assembly);
  const int old_index = pass.block_index;
  const size_t start = pass.record_start;
  const size_t length = pass.record_write - start;
  pass.block_end[old_index] = start;
  OpenBlock(assembly, old_index + 1);
  std::memcpy(CurrentBlock(assembly) + 1, old_block + start, length);
  pass.record_write = 1 + length;
  pass.record_start = 1;
  // The "a" record that a later RMB extends may be the one that moved.
  if (pass.last_record_is_reserve && pass.reserve_block == old_index &&
      pass.reserve_record_start == start) {
    pass.reserve_block = pass.block_index;
    pass.reserve_number_offset = pass.reserve_number_offset - start + 1;
    pass.reserve_record_start = 1;
  }
  return true;
}

}  // namespace

uint8_t* CurrentBlock(Assembly& assembly) {
  return assembly.state.blocks[assembly.pass.block_index].get();
}

void OpenBlock(Assembly& assembly, int index) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  const size_t size = index == 0 ? kFirstBlockSize : state.extra_block_size;
  // Blocks are kept for later assemblies, so repeated large ones need no more memory.
  if (!state.blocks[index] || state.block_sizes[index] != size) {
    state.blocks[index].reset(new (std::nothrow) uint8_t[size]);
    if (!state.blocks[index])
      AssemblerFatalExit(assembly, index == 0 ? Message::kNoMemory102 : Message::kNoMemory104);
    state.block_sizes[index] = size;
  }
  pass.block_index = index;
  pass.current_block = state.blocks[index].get();
  if (index > state.extra_blocks) state.extra_blocks = index;
  state.blocks[index][0] = kLineFeed;
  pass.record_write = 1;
  pass.record_start = 1;
  pass.soft_limit = 1 + (index == 0 ? kFirstBlockSoftLimit : size - 1 - kBlockOverrunMargin);
  pass.hard_limit = std::min(pass.soft_limit + kBlockOverrunMargin, size);
}

void AppendRecordByteAtLimit(Assembly& assembly, uint8_t byte) {
  PassState& pass = assembly.pass;
  // A record larger than the next block too is moved on once more, or refused.
  while (pass.record_write >= pass.hard_limit)
    if (!MoveRecordToNextBlock(assembly)) return;
  pass.current_block[pass.record_write++] = byte;
}

void BeginRecordForLine(Assembly& assembly, char letter, uint32_t line_number) {
  PassState& pass = assembly.pass;
  // Bytes after an origin that pass 2 does not know of (ORG below $100, RMB below
  // $200) tell it their address first, so both passes count the same addresses. The
  // record carries the line that moved the counter, where an overlap is reported.
  if (pass.origin_pending && letter != 'b' && letter != 'c') {
    pass.origin_pending = false;
    char address[12];
    std::snprintf(address, sizeof address, "$%04x", static_cast<unsigned>(pass.location_counter));
    BeginRecordForLine(assembly, 'b', pass.origin_line);
    AppendRecordText(assembly, address);
    EndRecord(assembly);
  }
  pass.last_record_is_reserve = false;
  pass.record_start = pass.record_write;
  for (size_t i = 0; i < kRecordLineNumberSize; ++i)
    AppendRecordByte(assembly, static_cast<uint8_t>(line_number >> (8 * i)));
  AppendRecordByte(assembly, static_cast<uint8_t>(letter));
}

void BeginRecord(Assembly& assembly, char letter) {
  BeginRecordForLine(assembly, letter, assembly.pass.line_number);
}

void AppendRecordText(Assembly& assembly, std::string_view text) {
  AppendRecordSpan(assembly, reinterpret_cast<const uint8_t*>(text.data()),
                   reinterpret_cast<const uint8_t*>(text.data() + text.size()));
}

void AppendRecordSpan(Assembly& assembly, const uint8_t* begin, const uint8_t* end) {
  PassState& pass = assembly.pass;
  const size_t length = static_cast<size_t>(end - begin);
  if (pass.record_write + length <= pass.hard_limit) {
    std::memcpy(pass.current_block + pass.record_write, begin, length);
    pass.record_write += length;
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
