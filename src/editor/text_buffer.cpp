// The text buffer: one run of bytes in a SourceBuffer, exactly as the file holds it,
// addressed by scanning from the text start. Every edit keeps the end byte right after
// the text and leaves the bytes beyond it zero, so no old text reappears after an end.
#include <algorithm>
#include <cstring>
#include <new>

#include "editor/editor.h"

namespace morva {
namespace {

constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;
constexpr uint8_t kTab = 9;
constexpr size_t kLineSearchLimit = 256;

// Offset just after the next LF within 256 bytes from `position`, or 256 bytes on when
// there is none. LFs are looked for only inside the text, and a search never ends
// beyond the text end, so the result stays inside the block.
size_t NextLineAfter(const uint8_t* bytes, size_t text_end, size_t position) {
  if (position >= text_end) return position;
  size_t stop = std::min(position + kLineSearchLimit, text_end);
  for (size_t p = position; p < stop; ++p) {
    if (bytes[p] == kLf) return p + 1;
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
  unsigned count = 0;
  size_t position = state.text_start;
  do {
    // The byte after each LF is stepped over too, so an LF right after a CR LF pair
    // (the one the loader appends) does not make a line of its own.
    position = NextLineAfter(bytes, state.text_end, position) + 1;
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
    } else if (byte == kCr || byte == kLf || byte == kEndOfFileMark) {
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

bool EnsureRoom(Frame& frame, EditorState& state, size_t count) {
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

bool InsertByte(Frame& frame, EditorState& state, uint8_t c) {
  // A cursor beyond the text first gets blanks up to and including its position.
  size_t fill = state.cursor >= state.text_end ? state.cursor - state.text_end + 1 : 0;
  if (!EnsureRoom(frame, state, fill + 1)) return false;
  uint8_t* bytes = CurrentBuffer(frame, state).data();
  if (fill > 0) {
    std::memset(bytes + state.text_end, ' ', fill);
    state.text_end += fill;
    bytes[state.text_end] = kEndOfFileMark;
  }
  std::memmove(bytes + state.cursor + 1, bytes + state.cursor, state.text_end - state.cursor + 1);
  ++state.text_end;
  if (state.block_start >= state.cursor) ++state.block_start;
  if (state.block_end > state.cursor) ++state.block_end;
  bytes[state.cursor] = c;
  ++state.cursor;
  return true;
}

void DeleteByte(Frame& frame, EditorState& state) {
  uint8_t* bytes = CurrentBuffer(frame, state).data();
  if (state.cursor >= state.text_end || bytes[state.cursor] == kEndOfFileMark) return;
  std::memmove(bytes + state.cursor, bytes + state.cursor + 1, state.text_end - state.cursor);
  bytes[state.text_end] = 0;  // the old end byte's place
  --state.text_end;
  if (state.block_start == state.cursor) {
    --state.block_end;  // an empty block at the cursor stays empty, its end before its start
    return;
  }
  if (state.block_start < state.block_end && state.block_start >= state.cursor) --state.block_start;
  if (state.block_end > state.cursor) --state.block_end;
}

size_t DeleteRange(Frame& frame, EditorState& state, size_t from, size_t to) {
  to = std::min(to, state.text_end);
  if (to <= from) return 0;
  uint8_t* bytes = CurrentBuffer(frame, state).data();
  size_t removed = to - from;
  std::memmove(bytes + from, bytes + to, state.text_end - to + 1);
  std::memset(bytes + state.text_end - removed + 1, 0, removed);
  state.text_end -= removed;
  return removed;
}

}  // namespace morva
