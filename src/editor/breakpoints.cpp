// Breakpoints on lines of the assembler source. Each is an anchor, a byte offset in
// the MainBuffer's text: insertions before it move it on, so it follows its line
// through edits, and the line it is on is counted afresh whenever it is needed. The
// listing shows a breakpoint as its line's address in white on red.
#include <algorithm>
#include <cctype>

#include "editor/editor.h"
#include "frame/palette.h"
#include "frame/screen.h"

namespace morva {

namespace {

constexpr int kAddressCells = 4;

bool OnMainText(const EditorState& state) {
  return state.current_buffer == BufferId::kMain;
}

// Returns whether listing line `line` (from 1) holds code: it begins with an address.
bool ListingLineHasCode(Frame& frame, int line) {
  const uint8_t* listing = frame.work_area.ListingArea();
  size_t position = 0;
  for (int n = 1; n < line; ++n) {
    while (position < kListingAreaSize && listing[position] != kLineFeed) {
      if (listing[position] == 0) return false;
      ++position;
    }
    if (position >= kListingAreaSize) return false;
    ++position;
  }
  return position < kListingAreaSize && std::isxdigit(listing[position]);
}

}  // namespace

void RefusedBeep(Frame& frame) {
  frame.console.Tone(500, 60);
}

bool ToggleBreakpoint(Frame& frame, EditorState& state) {
  if (!OnMainText(state) || !frame.InAssemblerLayout()) return false;
  const int line = state.line;
  auto& anchors = state.breakpoints;
  const auto before = anchors.size();
  std::erase_if(anchors, [&](size_t anchor) {
    return static_cast<int>(LineOf(frame, state, anchor)) == line;
  });
  if (anchors.size() != before) return true;
  if (!ListingLineHasCode(frame, line)) return false;
  anchors.push_back(LineStart(frame, state, static_cast<unsigned>(line)));
  return true;
}

bool LineHasBreakpoint(const Frame& frame, const EditorState& state, int line) {
  if (!OnMainText(state)) return false;
  return std::any_of(state.breakpoints.begin(), state.breakpoints.end(), [&](size_t anchor) {
    return static_cast<int>(LineOf(frame, state, anchor)) == line;
  });
}

std::vector<int> BreakpointLines(const Frame& frame, const EditorState& state) {
  std::vector<int> lines;
  if (!OnMainText(state)) return lines;
  for (size_t anchor : state.breakpoints) {
    lines.push_back(static_cast<int>(LineOf(frame, state, anchor)));
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

void BreakpointsAfterInsert(EditorState& state, size_t at, size_t count) {
  if (!OnMainText(state)) return;
  for (size_t& anchor : state.breakpoints) {
    if (at <= anchor) anchor += count;
  }
}

void BreakpointsBeforeDelete(const Frame& frame, EditorState& state, size_t from, size_t to) {
  if (!OnMainText(state) || to <= from) return;
  const uint8_t* bytes = CurrentBuffer(frame, state).data();
  const bool removes_line_end = std::find(bytes + from, bytes + to, kLineFeed) != bytes + to;
  std::erase_if(state.breakpoints,
                [&](size_t anchor) { return anchor >= from && anchor < to && removes_line_end; });
  for (size_t& anchor : state.breakpoints) {
    if (anchor >= to) {
      anchor -= to - from;
    } else if (anchor >= from) {
      anchor = from;  // characters of its own line went; it stays on the line
    }
  }
}

void MarkBreakpoints(Frame& frame, const EditorState& state, int first_line) {
  if (!frame.InAssemblerLayout() || state.breakpoints.empty()) return;
  VideoMemory& video = frame.video();
  const bool listing_shown = state.listing_width != 0;
  const int left = listing_shown ? 1 : state.window_left;
  const int cells = listing_shown ? kAddressCells : 1;
  for (int line : BreakpointLines(frame, state)) {
    const int row = state.window_top + line - first_line;
    if (line < first_line || row >= state.window_top + state.window_height) continue;
    for (int column = left; column < left + cells; ++column) {
      if (!VideoMemory::OnScreen(column, row)) continue;
      uint16_t& cell = video.At(column, row);
      cell = MakeCell(CellCharacter(cell), kBreakpointAttribute);
    }
  }
}

}  // namespace morva
