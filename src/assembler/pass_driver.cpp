// The pass driver: the one-time set-up, pass 1 over the lines of the text (and of the
// texts it includes) writing records into up to three record blocks, and pass 2 over
// the records writing the ObjectImage and the listing.
#include <algorithm>
#include <new>

#include "assembler/assembler_internal.h"
#include "frame/fatal_exit.h"

namespace morva {
namespace {

constexpr uint8_t kEndOfFile = 0x1A;

// Returns a new buffer of `size` bytes, or ends the program with `message`.
std::unique_ptr<uint8_t[]> AllocateOrExit(Frame& frame, size_t size, Message message) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
  if (!buffer) AssemblerFatalExit(frame, message);
  return buffer;
}

// Obtains the buffers kept for the whole run; a missing one ends the program.
void SetUp(Frame& frame, AssemblerState& state) {
  state.object_image = AllocateOrExit(frame, kObjectImageSize, Message::kNoMemory101);
  state.blocks[0] = AllocateOrExit(frame, kFirstBlockSize, Message::kNoMemory102);
  state.blocks[0][0] = kLineFeed;
  state.label_names = AllocateOrExit(frame, kLabelNameBufferSize, Message::kNoMemory103);
  state.set_up_done = true;
}

// Points the record write position at the start of block `index`.
void OpenBlock(AssemblerState& state, int index) {
  const size_t size = index == 0 ? kFirstBlockSize : kExtraBlockSize;
  state.block_index = index;
  state.blocks[index][0] = kLineFeed;
  state.record_write = 1;
  state.soft_limit = 1 + (index == 0 ? kFirstBlockSoftLimit : kExtraBlockSoftLimit);
  state.hard_limit = std::min(state.soft_limit + kBlockOverrunMargin, size);
}

// Closes the current block when the records have passed its soft limit and opens the
// next. Returns false when the third block is full: the assembly then ends.
bool CheckBlock(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  if (state.record_write > state.soft_limit + kBlockOverrunMargin)
    AssemblerFatalExit(assembly.frame, Message::kSystemIntegrity);
  if (state.record_write <= state.soft_limit) return true;
  state.block_end[state.block_index] = state.record_write;
  if (state.block_index == kRecordBlockCount - 1) return false;
  const int next = state.block_index + 1;
  // Extra blocks are kept for later assemblies, so repeated large ones need no more memory.
  if (!state.blocks[next])
    state.blocks[next] = AllocateOrExit(assembly.frame, kExtraBlockSize, Message::kNoMemory104);
  state.extra_blocks = std::max(state.extra_blocks, next);
  OpenBlock(state, next);
  return true;
}

// Reads every line of the main text and of the texts it includes. Returns false when
// the records did not fit the blocks.
bool RunPass1(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  for (;;) {
    if (state.text_position >= state.text_end) {
      if (state.include_depth == 0) break;
      EndInclude(assembly);
      continue;
    }
    state.statement_error = kErrorNone;
    state.include_opened = false;
    const uint8_t first = *state.text_position;
    if (first == '*' || first == kCarriageReturn || first == kLineFeed || first == kEndOfFile) {
      // A comment or an empty line.
    } else if (first == '$') {
      IncludeFile(assembly, state.text_position + 1);
    } else {
      AssembleStatement(assembly);
    }
    // An opened include goes on at once with its first line.
    if (state.include_opened) continue;
    if (state.statement_error != 0) ReportError(assembly);
    state.text_position = NextLine(state.text_position, state.text_end);
    ++state.line_number;
    if (!CheckBlock(assembly)) return false;
  }
  state.block_end[state.block_index] = state.record_write;
  return true;
}

// Converts the hexadecimal pairs at `position` into bytes of the ObjectImage; returns
// the position after the pairs.
const uint8_t* WritePairs(Assembly& assembly, const uint8_t* position) {
  AssemblerState& state = assembly.state;
  for (;;) {
    const int high = *position > '/' ? HexDigitValue(position[0]) : -1;
    const int low = high >= 0 && position[1] > '/' ? HexDigitValue(position[1]) : -1;
    if (low < 0) return position;
    WriteObjectByte(assembly, static_cast<uint8_t>((high << 4) | low));
    ++state.location_counter;
    position += 2;
  }
}

// Evaluates the expression after the blank at `position`; returns false on error.
bool EvaluateRecordOperand(Assembly& assembly, const uint8_t* position) {
  if (*position == ' ') ++position;
  assembly.state.expression_position = position;
  return EvaluateExpression(assembly);
}

// Writes one byte at the location counter and advances it.
void EmitByte(Assembly& assembly, uint8_t byte) {
  WriteObjectByte(assembly, byte);
  ++assembly.state.location_counter;
}

// Pass 2 of a code record: the opcode pairs, then for "k" a 16-bit and for the other
// letters an 8-bit operand. A failed operand still takes its bytes (as zeros), so
// that the image stays in step with the addresses of pass 1.
void HandleCodeRecord(Assembly& assembly, const uint8_t* letter) {
  AssemblerState& state = assembly.state;
  const uint8_t* position = WritePairs(assembly, letter + 1);
  if (*letter == 'o') return;
  const bool ok = EvaluateRecordOperand(assembly, position);
  const uint16_t value = ok ? state.expression_value : 0;
  if (*letter == 'k') EmitByte(assembly, static_cast<uint8_t>(value >> 8));
  EmitByte(assembly, static_cast<uint8_t>(value));
}

// Pass 2 of a relative record: the bytes, then the offset to the target from the
// address after the instruction.
void HandleRelativeRecord(Assembly& assembly, const uint8_t* letter) {
  AssemblerState& state = assembly.state;
  const uint8_t* position = WritePairs(assembly, letter + 1);
  uint8_t offset_byte = 0;
  if (EvaluateRecordOperand(assembly, position)) {
    const uint16_t offset =
        static_cast<uint16_t>(state.expression_value - (state.location_counter + 1));
    if (offset <= 127 || offset >= 65408)
      offset_byte = static_cast<uint8_t>(offset);
    else
      SetError(state, kErrorBranchRange);
  }
  EmitByte(assembly, offset_byte);
}

// Reads the records back into the ObjectImage and the listing; returns the image length.
int RunPass2(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  state.pass = 2;
  StartListing(assembly);
  state.object_write = 0;
  state.image_started = false;
  state.image_full_reported = false;
  state.location_counter = 0;
  state.reading_name.clear();
  state.previous_record_line = 0;
  state.previous_record_address = 0;
  for (int block_index = 0; block_index <= state.block_index; ++block_index) {
    const uint8_t* block = state.blocks[block_index].get();
    const uint8_t* end = block + state.block_end[block_index];
    const uint8_t* record = block + 1;
    while (record + 3 <= end) {
      state.statement_error = kErrorNone;
      ListingStep(assembly);
      state.line_number = static_cast<uint16_t>(record[0] | (record[1] << 8));
      state.record_address = state.location_counter;
      const uint8_t* letter = record + 2;
      if (*letter == 'r')
        HandleRelativeRecord(assembly, letter);
      else if (*letter >= 'h')
        HandleCodeRecord(assembly, letter);
      else if (*letter >= 'a')
        HandleDirectiveRecord(assembly, letter, end);
      else
        SetError(state, kErrorRecord);
      if (state.statement_error != 0) ReportError(assembly);
      state.previous_record_line = state.line_number;
      state.previous_record_address = state.record_address;
      // Every record ends with its line feed; the search starts after the binary line
      // number, which may itself hold the value of a line feed.
      const uint8_t* next = letter;
      while (next < end && *next != kLineFeed) ++next;
      record = next + 1;
    }
  }
  FinishListing(assembly);
  state.image_length = state.object_write;
  if (!state.image_started) state.image_start = 0;
  return static_cast<int>(state.object_write);
}

}  // namespace

const uint8_t* NextLine(const uint8_t* position, const uint8_t* end) {
  const uint8_t* limit = position + std::min<ptrdiff_t>(kLineSearchLimit, end - position);
  for (const uint8_t* at = position; at < limit; ++at)
    if (*at == kLineFeed) return at + 1;
  return limit;
}

const uint8_t* TokenEnd(const uint8_t* position) {
  while (*position > 0x20) ++position;
  return position;
}

[[noreturn]] void AssemblerFatalExit(Frame& frame, Message message) {
  FatalExit(frame, message);
}

int AssembleText(Frame& frame, AssemblerState& state, const uint8_t* text, size_t length) {
  if (!state.set_up_done) SetUp(frame, state);
  std::span<uint8_t> listing(frame.work_area.ListingArea(), kListingAreaSize);
  if (state.own_listing_size > 0) {
    state.listing_buffer.resize(state.own_listing_size);
    listing = std::span<uint8_t>(state.listing_buffer);
  }
  Assembly assembly{frame, state, listing,
                    std::span<uint8_t>(frame.work_area.IncludeCache(), kIncludeCacheSize)};

  // The text is read from a copy that ends in two line feeds, so that the search for
  // the end of the last line stops inside it.
  state.main_text.assign(text, text + length);
  state.main_text.push_back(kLineFeed);
  state.main_text.push_back(kLineFeed);
  state.text_position = state.main_text.data();
  state.text_end = state.main_text.data() + length;

  state.pass = 1;
  state.line_number = 0;
  state.error_count = 0;
  state.errors.clear();
  state.blocks_exhausted = false;
  state.location_counter = 0;
  ResetSymbols(state);
  state.block_end = {};
  OpenBlock(state, 0);
  state.last_record_is_reserve = false;
  state.origin_pending = false;
  state.include_depth = 0;
  state.reading_name.clear();

  if (!RunPass1(assembly)) {
    state.blocks_exhausted = true;
    return 0;
  }
  if (state.error_count != 0) return 0;
  return RunPass2(assembly);
}

std::span<const uint8_t> AssemblerListing(Frame& frame, const AssemblerState& state) {
  if (state.own_listing_size > 0) return state.listing_buffer;
  return std::span<const uint8_t>(frame.work_area.ListingArea(), kListingAreaSize);
}

std::span<const uint8_t> ObjectImageBytes(const AssemblerState& state) {
  if (!state.object_image) return {};
  return std::span<const uint8_t>(state.object_image.get(), state.image_length);
}

}  // namespace morva
