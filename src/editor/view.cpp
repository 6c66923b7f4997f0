// The editor's view: the source window with tab expansion, horizontal scroll, the
// marked block and the cursor's line, the control-character view, and the listing
// window beside it. Each window is built in memory and copied to the screen at once.
#include <algorithm>
#include <vector>

#include "editor/editor.h"
#include "frame/palette.h"
#include "frame/screen.h"

namespace morva {
namespace {

// Glyphs of the control-character view (code page 437).
constexpr uint8_t kGlyphCr = 1;    // smiling face
constexpr uint8_t kGlyphLf = 2;    // inverse smiling face
constexpr uint8_t kGlyphEnd = 11;  // male sign
constexpr uint8_t kGlyphTab = 26;  // right arrow
constexpr uint8_t kGlyphBlank = '.';

bool EndsText(uint8_t byte) {
  return byte == 0 || byte == kEndOfFileMark;
}

// One window being drawn: the cells in memory and the text read from.
class WindowPainter {
 public:
  WindowPainter(int width, int height, uint8_t attribute, std::span<const uint8_t> text,
                const BlockRange* highlight, int skip)
      : width_(width),
        height_(height),
        text_(text),
        highlight_(highlight),
        skip_columns_(skip),
        cells_(static_cast<size_t>(width) * height, MakeCell(' ', attribute)) {}

  const std::vector<uint16_t>& cells() const { return cells_; }

  // Moves to line `first` by stepping over first - 1 LFs; false when the text ends first.
  bool SeekLine(int first) {
    for (int n = 1; n < first; ++n) {
      while (position_ < text_.size() && text_[position_] != kLineFeed) {
        if (EndsText(text_[position_])) return false;
        ++position_;
      }
      if (position_ >= text_.size()) return false;
      ++position_;
    }
    return true;
  }

  // Draws the rows in the normal view.
  void DrawNormal() {
    for (int row = 0; row < height_ && !ended_; ++row) DrawNormalRow(row);
  }

  // Draws the rows with the control characters made visible.
  void DrawControlCharacters() {
    for (int row = 0; row < height_ && !ended_; ++row) DrawControlRow(row);
  }

 private:
  uint8_t Byte() const { return position_ < text_.size() ? text_[position_] : 0; }
  bool InBlock(size_t position) const {
    return highlight_ != nullptr && highlight_->start <= position && position < highlight_->end;
  }
  uint16_t& Cell(int row, int column) { return cells_[static_cast<size_t>(row) * width_ + column]; }
  void Put(int row, int column, uint8_t character) {
    uint16_t& cell = Cell(row, column);
    cell = MakeCell(character, CellAttribute(cell));
  }
  void Mark(int row, int from, int to) {
    for (int column = from; column < to; ++column) {
      uint16_t& cell = Cell(row, column);
      cell = MakeCell(CellCharacter(cell), kBlueOnGrey);
    }
  }
  // Passes over the rest of the line; at its LF, a block holding the LF is shown up to
  // the row's right edge from `drawn` on.
  void FinishLine(int row, int drawn) {
    while (!EndsText(Byte()) && Byte() != kLineFeed) ++position_;
    if (EndsText(Byte())) {
      ended_ = true;
      return;
    }
    if (InBlock(position_)) Mark(row, drawn, width_);
    ++position_;
  }

  void DrawNormalRow(int row) {
    int remaining = width_;
    int countdown = 8;
    int skip = skip_columns_;
    // Columns left of the horizontal scroll are consumed without drawing; a TAB that
    // straddles the window's left edge is drawn with what is left of it.
    while (skip > 0) {
      uint8_t byte = Byte();
      if (byte == kLineFeed) {
        FinishLine(row, 0);
        return;
      }
      if (EndsText(byte)) {
        ended_ = true;
        return;
      }
      if (byte == kCarriageReturn) {
        ++position_;
      } else if (byte == kTab) {
        while (countdown > 0 && skip > 0) {
          --countdown;
          --skip;
        }
        if (countdown == 0) {
          countdown = 8;
          ++position_;
        }
      } else {
        --skip;
        if (--countdown == 0) countdown = 8;
        ++position_;
      }
    }
    while (remaining > 0) {
      uint8_t byte = Byte();
      int column = width_ - remaining;
      if (byte == kLineFeed) break;
      if (EndsText(byte)) {
        ended_ = true;
        return;
      }
      if (byte == kCarriageReturn) {
        ++position_;
        continue;
      }
      int used = 1;
      if (byte == kTab) {
        used = std::min(countdown, remaining);
        countdown = 8;
      } else {
        Put(row, column, byte);
        if (--countdown == 0) countdown = 8;
      }
      remaining -= used;
      if (InBlock(position_)) Mark(row, column, column + used);
      ++position_;
    }
    FinishLine(row, width_ - remaining);
  }

  void DrawControlRow(int row) {
    int column = 0;
    int countdown = 8;
    while (column < width_) {
      uint8_t byte = Byte();
      if (EndsText(byte)) {
        Put(row, column, kGlyphEnd);
        ended_ = true;
        return;
      }
      if (byte == kLineFeed) {
        Put(row, column, kGlyphLf);
        ++position_;
        return;
      }
      int used = 1;
      if (byte == kTab) {
        Put(row, column, kGlyphTab);
        used = std::min(countdown, width_ - column);
        countdown = 8;
      } else {
        Put(row, column, byte == kCarriageReturn ? kGlyphCr : byte == ' ' ? kGlyphBlank : byte);
        if (--countdown == 0) countdown = 8;
      }
      column += used;
      ++position_;
    }
    // The row is full: the rest of the line up to its LF is passed over.
    while (!EndsText(Byte()) && Byte() != kLineFeed) ++position_;
    if (EndsText(Byte())) {
      ended_ = true;
      return;
    }
    ++position_;
  }

  int width_;
  int height_;
  std::span<const uint8_t> text_;
  const BlockRange* highlight_;
  int skip_columns_;
  std::vector<uint16_t> cells_;
  size_t position_{0};
  bool ended_{false};
};

}  // namespace

int DrawWindow(Frame& frame, const EditorState& state, int left, int top, int height, int width,
               int first_line, std::span<const uint8_t> text, const BlockRange* highlight) {
  if (width <= 0 || height <= 0) return -1;
  bool control = state.show_control_characters;
  WindowPainter painter(width, height, frame.text_attribute, text, control ? nullptr : highlight,
                        control ? 0 : std::max(0, state.horizontal_scroll - 1));
  if (painter.SeekLine(first_line)) {
    if (control) {
      painter.DrawControlCharacters();
    } else {
      painter.DrawNormal();
    }
  }
  VideoMemory& video = frame.video();
  const std::vector<uint16_t>& cells = painter.cells();
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if (VideoMemory::OnScreen(left + column, top + row)) {
        video.At(left + column, top + row) = cells[static_cast<size_t>(row) * width + column];
      }
    }
  }
  return 0;
}

void RedrawListingWindow(Frame& frame, const EditorState& state, int first_line) {
  frame.text_attribute = kWhiteOnBlue;
  std::span<const uint8_t> listing(frame.work_area.ListingArea(), kListingAreaSize);
  DrawWindow(frame, state, 1, state.window_top, state.window_height, state.listing_width,
             first_line, listing, nullptr);
  MarkBreakpoints(frame, state, first_line);
}

int RefreshView(Frame& frame, EditorState& state) {
  if (state.line > state.line_count) state.line = state.line_count;
  if (state.line < 1) state.line = 1;
  if (state.screen_row > state.window_height) state.screen_row = state.window_height;
  if (state.screen_row < 1) state.screen_row = 1;
  if (state.screen_row > state.line) state.screen_row = state.line;
  if (state.column < 1) state.column = 1;

  if (state.column < state.horizontal_scroll) state.horizontal_scroll = state.column;
  if (state.column > 80) state.column = 80;
  if (state.column > state.window_width) {
    state.horizontal_scroll = state.column - state.window_width + 1;
  }

  int cursor_row = state.screen_row + state.window_top - 1;
  if (state.horizontal_scroll == state.last_drawn_scroll && state.line == state.last_drawn_line) {
    return cursor_row;
  }

  frame.text_attribute = kWhiteOnBlue;
  int first_line = state.line - state.screen_row + 1;
  SourceBuffer& buffer = CurrentBuffer(frame, state);
  std::span<const uint8_t> text(buffer.data() + state.text_start,
                                buffer.block.size() - state.text_start);
  BlockRange block{0, 0};
  if (state.block_start < state.block_end && state.block_start >= state.text_start) {
    block = {state.block_start - state.text_start, state.block_end - state.text_start};
  }
  DrawWindow(frame, state, state.window_left, state.window_top, state.window_height,
             state.window_width, first_line, text, &block);

  if (frame.InAssemblerLayout()) {
    VideoMemory& video = frame.video();
    for (int column = state.window_left;
         column < state.window_left + state.window_width && column <= kScreenColumns; ++column) {
      uint16_t& cell = video.At(column, cursor_row);
      if (CellAttribute(cell) != kBlueOnGrey) {
        cell = MakeCell(CellCharacter(cell), kWhiteOnCyan);
      }
    }
    if (state.listing_width != 0) {
      std::span<const uint8_t> listing(frame.work_area.ListingArea(), kListingAreaSize);
      DrawWindow(frame, state, 1, state.window_top, state.window_height, state.listing_width,
                 first_line, listing, nullptr);
    }
    MarkBreakpoints(frame, state, first_line);
  }
  state.last_drawn_line = state.line;
  state.last_drawn_scroll = state.horizontal_scroll;
  return cursor_row;
}

}  // namespace morva
