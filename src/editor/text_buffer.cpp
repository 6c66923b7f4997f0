// The text buffer: one run of bytes in a SourceBuffer, exactly as the file holds it,
// addressed by scanning from the text start. Every edit keeps the end byte right after
// the text and leaves the bytes beyond it zero, so no old text reappears after an end.
#include <algorithm>
#include <cstring>
#include <new>

#include "editor/editor.h"
#include "frame/palette.h"

namespace morva {
namespace {

constexpr size_t kLineSearchLimit = 256;

// Offset just after the next LF within 256 bytes from `position`, or 256 bytes on when
// there is none. LFs are looked for only inside the text, and a search never ends
// beyond the text end, so the result stays inside the block.
size_t NextLineAfter(const uint8_t* bytes, size_t text_end, size_t position) {
  if (position >= text_end) return position;
  size_t stop = std::min(position + kLineSearchLimit, text_end);
  for (size_t p = position; p < stop; ++p) {
    if (bytes[p] == kLineFeed) return p + 1;
  }
  return stop;
}

}  // namespace

SourceBuffer& CurrentBuffer(Frame& frame, const EditorState& state) {
  return state.current_buffer == BufferId::kMain ? frame.main_buffer : frame.side_buffer;
}

const SourceBuffer& CurrentBuffer(const Frame& frame, const EditorState& state) {
  return state.current_buffer == BufferId::kMain ? frame.main_buffer : frame.side_buffer;
}

size_t LineStart(const Frame& frame, const EditorState& state, unsigned line) {
  const uint8_t* bytes = CurrentBuffer(frame, state).data();
  size_t position = state.text_start;
  for (unsigned n = 1; n < line; ++n) {
    // Beyond the text every search finds nothing; stop instead of counting through zeros.
    if (position >= state.text_end) return position;
    position = NextLineAfter(bytes, state.text_end, position);
  }
  return position;
}

unsigned LineOf(const Frame& frame, const EditorState& state, size_t position) {
  const uint8_t* bytes = CurrentBuffer(frame, state).data();
  unsigned line = 1;
  size_t start = state.text_start;
  while (start < state.text_end) {
    size_t next = NextLineAfter(bytes, state.text_end, start);
    if (next > position) break;
    start = next;
    ++line;
  }
  return line;
}

uint16_t CountLines(const Frame& frame, const EditorState& state) {
  const uint8_t* bytes = CurrentBuffer(frame, state).data();
  // Every line start before the text end is a line: LF and CR LF end lines alike, and
  // nothing follows the line end of the last line.
  unsigned count = 0;
  size_t position = state.text_start;
  do {
    position = NextLineAfter(bytes, state.text_end, position);
    ++count;
  } while (position < state.text_end && count < 0xFFFF);
  return static_cast<uint16_t>(count);
}

uint16_t CursorColumn(const Frame& frame, EditorState& state) {
  const uint8_t* bytes = CurrentBuffer(frame, state).data();
  unsigned column = 1;
  int countdown = 8;
  size_t start = LineStart(frame, state, state.line);
  for (size_t p = start; p < state.cursor; ++p) {
    if (bytes[p] == kTab) {
      column += countdown;
      countdown = 8;
    } else {
      ++column;
      if (--countdown == 0) countdown = 8;
    }
    if (column > 0xFFF0) break;
  }
  state.column = static_cast<uint16_t>(column);
  return state.column;
}

size_t PositionAtColumn(Frame& frame, EditorState& state, unsigned column, unsigned line, Pad pad) {
  SourceBuffer& buffer = CurrentBuffer(frame, state);
  size_t last = buffer.block.size() - 1;  // the scan never leaves the block
  size_t p = LineStart(frame, state, line);
  unsigned i = 1;
  unsigned countdown = 8;
  while (i < column && p < last) {
    uint8_t byte = buffer.data()[p];
    if (byte == kTab) {
      i += countdown;
      countdown = 8;
      ++p;
    } else if (byte == kCarriageReturn || byte == kLineFeed || byte == kEndOfFileMark ||
               p >= state.text_end) {
      if (pad == Pad::kNo) return p;
      state.cursor = p;
      unsigned gap = column - i;
      while (gap >= countdown) {
        if (!InsertByte(frame, state, kTab)) return state.cursor;
        gap -= countdown;
        countdown = 8;
      }
      for (; gap > 0; --gap) {
        if (!InsertByte(frame, state, ' ')) break;
      }
      return state.cursor;
    } else {
      ++i;
      if (--countdown == 0) countdown = 8;
      ++p;
    }
  }
  return p;
}

// Makes room for `count` more bytes after the text end and its end byte, growing the
// block up to kSourceBlockMax; false when that is not possible.
bool GrowBlock(Frame& frame, EditorState& state, size_t count) {
  SourceBuffer& buffer = CurrentBuffer(frame, state);
  size_t needed = state.text_end + count + 1;  // the end byte stays inside the block
  if (needed <= buffer.block.size()) return true;
  size_t grown = std::max(needed, buffer.block.size() + kSourceBlockGrowth);
  grown = std::min(grown, kSourceBlockMax);
  if (grown < needed) return false;
  // The signal handler's record points into the block, which may move now.
  if (state.emergency_copy != nullptr) state.emergency_copy->armed = 0;
  bool grew = true;
  try {
    buffer.block.resize(grown, 0);
  } catch (const std::bad_alloc&) {
    grew = false;
  }
  if (state.emergency_copy != nullptr) PrepareEmergencyCopy(frame, state, *state.emergency_copy);
  return grew;
}

bool EnsureRoom(Frame& frame, EditorState& state, size_t count) {
  // What the editor writes, the loader must take back: the file never grows past the
  // longest file a load accepts.
  if (FileText(frame, state).size() + count > kTextLengthMax) return false;
  return GrowBlock(frame, state, count);
}

std::span<const uint8_t> FileText(const Frame& frame, const EditorState& state) {
  const SourceBuffer& buffer = CurrentBuffer(frame, state);
  size_t end = std::min(state.text_end, buffer.block.size());
  if (state.added_line_end && end > state.text_start) --end;
  if (end <= state.text_start) return {};
  return {buffer.data() + state.text_start, end - state.text_start};
}

void KeepLastLineEnded(Frame& frame, EditorState& state) {
  if (state.text_end <= state.text_start) {
    state.added_line_end = false;
    return;
  }
  if (CurrentBuffer(frame, state).data()[state.text_end - 1] == kLineFeed) return;
  if (!GrowBlock(frame, state, 1)) return;
  uint8_t* bytes = CurrentBuffer(frame, state).data();
  RecordChange(state, state.text_end, {}, std::span<const uint8_t>(&kLineFeed, 1));
  bytes[state.text_end] = kLineFeed;
  ++state.text_end;
  bytes[state.text_end] = 0;
  state.added_line_end = true;
}

bool AtAddedLineEnd(const EditorState& state, size_t position) {
  return state.added_line_end && position + 1 == state.text_end;
}

void ReplaceBytes(Frame& frame, EditorState& state, size_t position, size_t count,
                  std::span<const uint8_t> inserted) {
  position = std::min(position, state.text_end);
  count = std::min(count, state.text_end - position);
  if (inserted.size() > count && !GrowBlock(frame, state, inserted.size() - count)) return;
  uint8_t* bytes = CurrentBuffer(frame, state).data();
  RecordChange(state, position, std::span<const uint8_t>(bytes + position, count), inserted);
  // Removing the added LF, or putting text after it, leaves no added line end.
  if (position + count == state.text_end && (count > 0 || position > state.text_start)) {
    state.added_line_end = false;
  }
  BreakpointsBeforeDelete(frame, state, position, position + count);
  BreakpointsAfterInsert(state, position, inserted.size());
  size_t tail = state.text_end - (position + count) + 1;  // with the end byte
  std::memmove(bytes + position + inserted.size(), bytes + position + count, tail);
  if (!inserted.empty()) std::memcpy(bytes + position, inserted.data(), inserted.size());
  size_t old_end = state.text_end;
  state.text_end = state.text_end - count + inserted.size();
  if (state.text_end < old_end) {
    std::memset(bytes + state.text_end + 1, 0, old_end - state.text_end);
  }
}

bool InsertByte(Frame& frame, EditorState& state, uint8_t c) {
  // Text after an added LF makes that LF a real line end.
  if (state.cursor >= state.text_end) state.added_line_end = false;
  // A cursor beyond the text first gets blanks up to its position.
  size_t fill = state.cursor > state.text_end ? state.cursor - state.text_end : 0;
  if (!EnsureRoom(frame, state, fill + 1)) return false;
  uint8_t* bytes = CurrentBuffer(frame, state).data();
  if (fill > 0) {
    std::memset(bytes + state.text_end, ' ', fill);
    RecordChange(state, state.text_end, {}, std::span<const uint8_t>(bytes + state.text_end, fill));
    state.text_end += fill;
    bytes[state.text_end] = kEndOfFileMark;
  }
  bool at_end = state.cursor == state.text_end;
  RecordChange(state, state.cursor, {}, std::span<const uint8_t>(&c, 1));
  std::memmove(bytes + state.cursor + 1, bytes + state.cursor, state.text_end - state.cursor + 1);
  ++state.text_end;
  BreakpointsAfterInsert(state, state.cursor, 1);
  if (state.block_start >= state.cursor) ++state.block_start;
  if (state.block_end > state.cursor) ++state.block_end;
  bytes[state.cursor] = c;
  ++state.cursor;
  if (at_end) KeepLastLineEnded(frame, state);
  return true;
}

void DeleteByte(Frame& frame, EditorState& state) {
  uint8_t* bytes = CurrentBuffer(frame, state).data();
  if (state.cursor >= state.text_end || bytes[state.cursor] == kEndOfFileMark) return;
  RecordChange(state, state.cursor, std::span<const uint8_t>(bytes + state.cursor, 1), {});
  if (state.cursor + 1 == state.text_end) state.added_line_end = false;
  BreakpointsBeforeDelete(frame, state, state.cursor, state.cursor + 1);
  std::memmove(bytes + state.cursor, bytes + state.cursor + 1, state.text_end - state.cursor);
  bytes[state.text_end] = 0;  // the old end byte's place
  --state.text_end;
  if (state.block_start == state.cursor) {
    --state.block_end;  // an empty block at the cursor stays empty, its end before its start
  } else {
    if (state.block_start < state.block_end && state.block_start >= state.cursor)
      --state.block_start;
    if (state.block_end > state.cursor) --state.block_end;
  }
  KeepLastLineEnded(frame, state);
}

size_t DeleteRange(Frame& frame, EditorState& state, size_t from, size_t to) {
  to = std::min(to, state.text_end);
  if (to <= from) return 0;
  size_t removed = to - from;
  ReplaceBytes(frame, state, from, removed, {});
  KeepLastLineEnded(frame, state);
  return removed;
}

}  // namespace morva
