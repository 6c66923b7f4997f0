// The pass driver: the one-time set-up, pass 1 over the lines of the text (and of the
// texts it includes) writing records into up to three record blocks, and pass 2 over
// the records writing the ObjectImage and the listing.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "assembler/assembler_internal.h"
#include "frame/palette.h"

namespace morva {
namespace {

// Returns a new buffer of `size` bytes, or ends the program with `message`.
std::unique_ptr<uint8_t[]> AllocateOrExit(const Assembly& assembly, size_t size, Message message) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
  if (!buffer) AssemblerFatalExit(assembly, message);
  return buffer;
}

// Obtains the buffers kept for the whole run; a missing one ends the program.
void SetUp(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  // Only the bytes of the ranges are ever read, so the address space is not cleared.
  state.object_memory = AllocateOrExit(assembly, kAddressSpaceSize, Message::kNoMemory101);
  state.blocks[0] = AllocateOrExit(assembly, kFirstBlockSize, Message::kNoMemory102);
  state.block_sizes[0] = kFirstBlockSize;
  state.blocks[0][0] = kLineFeed;
  state.label_names = AllocateOrExit(assembly, kLabelNameBufferSize, Message::kNoMemory103);
  state.set_up_done = true;
}

// Closes the current block when the records have passed its soft limit and opens the
// next; the last block is filled up to its end.
void CheckBlock(Assembly& assembly) {
  PassState& pass = assembly.pass;
  if (pass.record_write > pass.soft_limit + kBlockOverrunMargin)
    AssemblerFatalExit(assembly, Message::kSystemIntegrity);
  if (pass.record_write <= pass.soft_limit || pass.block_index == kRecordBlockCount - 1) return;
  pass.block_end[pass.block_index] = pass.record_write;
  OpenBlock(assembly, pass.block_index + 1);
}

// Reads every line of the main text and of the texts it includes. Returns false when
// the records did not fit the blocks (the error is then reported and the pass ends).
bool RunPass1(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  const uint8_t* main_text = pass.text_position;
  for (;;) {
    if (pass.text_position >= pass.text_end) {
      if (pass.include_depth == 0) break;
      pass.statement_error = kErrorNone;
      EndInclude(assembly);
      if (state.blocks_exhausted) {
        ReportError(assembly);
        break;
      }
      continue;
    }
    if (state.note_line_starts && pass.include_depth == 0)
      state.main_line_starts.push_back(static_cast<uint32_t>(pass.text_position - main_text));
    pass.statement_error = kErrorNone;
    pass.include_opened = false;
    const uint32_t counter_before = pass.location_counter;
    const uint8_t first = *pass.text_position;
    if (first == '*' || first == kCarriageReturn || first == kLineFeed || first == kEndOfFileMark) {
      // A comment or an empty line.
    } else if (first == '$') {
      IncludeFile(assembly, pass.text_position + 1);
    } else {
      AssembleStatement(assembly);
    }
    // A statement that would place a byte beyond $FFFF; the counter stops at the end.
    if (pass.location_counter > kAddressSpaceSize && pass.location_counter > counter_before) {
      SetError(pass, kErrorBeyondAddressSpace);
      pass.location_counter = kAddressSpaceSize;
    }
    // An opened include goes on at once with its first line.
    if (pass.include_opened && !state.blocks_exhausted) continue;
    if (pass.statement_error != 0) ReportError(assembly);
    if (state.blocks_exhausted) break;
    pass.text_position = NextLine(pass.text_position, pass.text_end);
    ++pass.line_number;
    CheckBlock(assembly);
  }
  pass.block_end[pass.block_index] = pass.record_write;
  return !state.blocks_exhausted;
}

// Converts the hexadecimal pairs at `position` into bytes of the ObjectImage; returns
// the position after the pairs.
const uint8_t* WritePairs(Assembly& assembly, const uint8_t* position) {
  for (;;) {
    const int high = *position > '/' ? HexDigitValue(position[0]) : -1;
    const int low = high >= 0 && position[1] > '/' ? HexDigitValue(position[1]) : -1;
    if (low < 0) return position;
    EmitByte(assembly, static_cast<uint8_t>((high << 4) | low));
    position += 2;
  }
}

// Evaluates the expression after the blank at `position`; returns false on error.
bool EvaluateRecordOperand(Assembly& assembly, const uint8_t* position) {
  if (*position == ' ') ++position;
  assembly.pass.expression_position = position;
  return EvaluateExpression(assembly);
}

// Pass 2 of a code record: the opcode pairs, then for "k" a 16-bit and for the other
// letters an 8-bit operand. A failed operand still takes its bytes (as zeros), so
// that the image stays in step with the addresses of pass 1.
void HandleCodeRecord(Assembly& assembly, const uint8_t* letter) {
  PassState& pass = assembly.pass;
  const uint8_t* position = WritePairs(assembly, letter + 1);
  if (*letter == 'o') return;
  const bool ok = EvaluateRecordOperand(assembly, position);
  const uint16_t value = ok ? pass.expression_value : 0;
  if (*letter == 'k') EmitByte(assembly, static_cast<uint8_t>(value >> 8));
  EmitByte(assembly, static_cast<uint8_t>(value));
}

// Pass 2 of a relative record: the bytes, then the offset to the target from the
// address after the instruction.
void HandleRelativeRecord(Assembly& assembly, const uint8_t* letter) {
  PassState& pass = assembly.pass;
  const uint8_t* position = WritePairs(assembly, letter + 1);
  uint8_t offset_byte = 0;
  if (EvaluateRecordOperand(assembly, position)) {
    const uint16_t offset =
        static_cast<uint16_t>(pass.expression_value - (pass.location_counter + 1));
    if (offset <= 127 || offset >= 65408)
      offset_byte = static_cast<uint8_t>(offset);
    else
      SetError(pass, kErrorBranchRange);
  }
  EmitByte(assembly, offset_byte);
}

// Reads the records back into the ObjectImage and the listing; returns the number of
// bytes placed.
int RunPass2(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  pass.number = 2;
  state.last_pass = 2;
  StartListing(assembly);
  state.ranges.clear();
  state.placed_bytes = 0;
  pass.record_bytes = 0;
  pass.location_counter = 0;
  pass.reading_name.clear();
  pass.previous_record_line = 0;
  pass.previous_record_address = 0;
  for (int block_index = 0; block_index <= pass.block_index; ++block_index) {
    const uint8_t* block = state.blocks[block_index].get();
    const uint8_t* end = block + pass.block_end[block_index];
    const uint8_t* record = block + 1;
    while (record + kRecordLineNumberSize + 1 <= end) {
      pass.statement_error = kErrorNone;
      ListingStep(assembly);
      uint32_t line_number = 0;
      for (size_t i = 0; i < kRecordLineNumberSize; ++i)
        line_number |= static_cast<uint32_t>(record[i]) << (8 * i);
      pass.line_number = line_number;
      pass.record_address = static_cast<uint16_t>(pass.location_counter);
      const uint8_t* letter = record + kRecordLineNumberSize;
      if (*letter == 'r')
        HandleRelativeRecord(assembly, letter);
      else if (*letter >= 'h')
        HandleCodeRecord(assembly, letter);
      else if (*letter >= 'a')
        HandleDirectiveRecord(assembly, letter, end);
      else
        SetError(pass, kErrorRecord);
      if (pass.statement_error != 0) ReportError(assembly);
      pass.previous_record_line = pass.line_number;
      pass.previous_record_address = pass.record_address;
      // Every record ends with its line feed; the search starts after the binary line
      // number, which may itself hold the value of a line feed.
      const uint8_t* next = letter;
      while (next < end && *next != kLineFeed) ++next;
      record = next + 1;
    }
  }
  FinishListing(assembly);
  uint32_t lowest = kAddressSpaceSize;
  uint32_t end = 0;
  for (const ObjectRange& range : state.ranges) {
    lowest = std::min<uint32_t>(lowest, range.start);
    end = std::max<uint32_t>(end, range.start + range.length);
  }
  state.image_start = static_cast<uint16_t>(state.ranges.empty() ? 0 : lowest);
  state.image_length = state.ranges.empty() ? 0 : end - lowest;
  // The image from the lowest to the highest byte, $FF in the gaps.
  state.filled_image.clear();
  if (!state.fill_image) return static_cast<int>(state.placed_bytes);
  state.filled_image.assign(state.image_length, 0xFF);
  for (const ObjectRange& range : state.ranges)
    std::memcpy(state.filled_image.data() + (range.start - lowest),
                state.object_memory.get() + range.start, range.length);
  return static_cast<int>(state.placed_bytes);
}

}  // namespace

const uint8_t* NextLine(const uint8_t* position, const uint8_t* end) {
  const size_t searched =
      static_cast<size_t>(std::min<ptrdiff_t>(kLineSearchLimit, end - position));
  const void* line_feed = std::memchr(position, kLineFeed, searched);
  return line_feed != nullptr ? static_cast<const uint8_t*>(line_feed) + 1 : position + searched;
}

const uint8_t* TokenEnd(const uint8_t* position) {
  while (*position > 0x20) ++position;
  return position;
}

[[noreturn]] void AssemblerFatalExit(const Assembly& assembly, Message message) {
  if (assembly.world.fatal_exit) assembly.world.fatal_exit(message);
  // The fatal exit never comes back; should one break that promise, end here anyway.
  std::abort();
}

AssemblyResult AssembleText(const AssemblerWorld& world, AssemblerState& state, const uint8_t* text,
                            size_t length) {
  std::span<uint8_t> listing;
  if (state.own_listing_size > 0) {
    state.listing_buffer.resize(state.own_listing_size);
    listing = std::span<uint8_t>(state.listing_buffer);
  } else if (state.listing_enabled) {
    listing = world.listing;
  }
  Assembly assembly{state, world, listing, world.include_cache, PassState{}};
  if (!state.set_up_done) SetUp(assembly);
  PassState& pass = assembly.pass;

  // The text is read from a copy that ends in two line feeds, so that the search for
  // the end of the last line stops inside it.
  if (state.text_ends_in_line_feeds) {
    pass.text_position = text;
  } else {
    state.main_text.assign(text, text + length);
    state.main_text.push_back(kLineFeed);
    state.main_text.push_back(kLineFeed);
    pass.text_position = state.main_text.data();
  }
  pass.text_end = pass.text_position + length;

  state.last_pass = 1;
  state.error_count = 0;
  state.errors.clear();
  state.blocks_exhausted = false;
  ResetSymbols(state);
  OpenBlock(assembly, 0);
  state.main_line_starts.clear();

  int placed = 0;
  if (RunPass1(assembly) && state.error_count == 0) placed = RunPass2(assembly);
  return {placed, state.errors};
}

AssemblerWorld WorkAreaWorld(WorkArea& work_area, std::function<void(Message)> fatal_exit) {
  // A ListingArea that could not be obtained holds no listing (start-up ends the
  // program before that can happen).
  uint8_t* listing = work_area.ListingArea();
  return {std::span<uint8_t>(listing, listing != nullptr ? kListingAreaSize : 0),
          std::span<uint8_t>(work_area.IncludeCache(), kIncludeCacheSize), std::move(fatal_exit)};
}

std::span<const uint8_t> AssemblerListing(const AssemblerWorld& world,
                                          const AssemblerState& state) {
  if (state.own_listing_size > 0) return state.listing_buffer;
  return world.listing;
}

std::span<const uint8_t> ObjectImageBytes(const AssemblerState& state) {
  return state.filled_image;
}

std::span<const uint8_t> ObjectRangeBytes(const AssemblerState& state, const ObjectRange& range) {
  if (!state.object_memory) return {};
  return std::span<const uint8_t>(state.object_memory.get() + range.start, range.length);
}

}  // namespace morva
