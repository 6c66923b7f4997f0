#include "platform/screen_renderer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace morva {
namespace {

// ANSI colour number of each PC colour (the PC counts blue as 1, ANSI red).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int red, green, blue;
};
// The CGA palette, brown included.
constexpr Rgb kCgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// Updates longer than this are drawn with the cursor hidden, so that a large one never
// shows the cursor travelling across the screen; a few cells and a short jump are
// over before the eye could follow.
constexpr size_t kHideCursorAboveBytes = 128;

void AppendNumber(std::string& out, int value) {
  out += std::to_string(value);
}

void AppendParameter(std::string& out, const std::string& parameter) {
  if (!out.empty()) out += ';';
  out += parameter;
}

std::string Foreground(int colour, bool truecolor) {
  if (truecolor) {
    const Rgb& c = kCgaPalette[colour];
    return "38;2;" + std::to_string(c.red) + ";" + std::to_string(c.green) + ";" +
           std::to_string(c.blue);
  }
  int base = (colour & 8) ? 90 : 30;
  return std::to_string(base + kPcToAnsi[colour & 7]);
}

std::string Background(int colour, bool truecolor) {
  if (truecolor) {
    const Rgb& c = kCgaPalette[colour];
    return "48;2;" + std::to_string(c.red) + ";" + std::to_string(c.green) + ";" +
           std::to_string(c.blue);
  }
  return std::to_string(40 + kPcToAnsi[colour & 7]);
}

void AppendCursorPosition(std::string& out, int column, int row) {
  out += "\x1b[";
  if (row != 1 || column != 1) AppendNumber(out, row);
  if (column != 1) {
    out += ';';
    AppendNumber(out, column);
  }
  out += 'H';
}

// A control sequence with one count: ESC [ count final, the count left out when it is 1.
std::string CountSequence(int count, char final) {
  std::string out = "\x1b[";
  if (count != 1) AppendNumber(out, count);
  out += final;
  return out;
}

// The shorter of two ways.
const std::string& Shorter(const std::string& a, const std::string& b) {
  return b.size() < a.size() ? b : a;
}

// Moves the cursor up or down by `rows` (negative: up) in its column. The output is
// raw (no CR added to LF), so a line feed is one row down.
std::string VerticalMove(int rows, int to_row) {
  if (rows == 0) return {};
  std::string absolute = CountSequence(to_row, 'd');  // VPA
  if (rows < 0) return Shorter(CountSequence(-rows, 'A'), absolute);
  std::string feeds(static_cast<size_t>(rows), '\n');
  return Shorter(Shorter(feeds, CountSequence(rows, 'B')), absolute);
}

// Moves the cursor within its row from `from` (0: not known) to `to`.
std::string HorizontalMove(int from, int to) {
  if (from == to) return {};
  std::string best = CountSequence(to, 'G');  // CHA
  std::string carriage = "\r";
  if (to > 1) carriage += CountSequence(to - 1, 'C');
  best = Shorter(best, carriage);
  if (from >= 1 && to > from) best = Shorter(best, CountSequence(to - from, 'C'));
  if (from >= 1 && to < from) {
    best = Shorter(best, CountSequence(from - to, 'D'));
    if (from - to <= 3) best = Shorter(best, std::string(static_cast<size_t>(from - to), '\b'));
  }
  return best;
}

// The fewest bytes that move the cursor from (from_column, from_row) to (column, row);
// from_column 0 means the column is not known (after the last column was written).
std::string CursorMove(int from_column, int from_row, int column, int row) {
  std::string absolute;
  AppendCursorPosition(absolute, column, row);
  std::string relative = VerticalMove(row - from_row, row) + HorizontalMove(from_column, column);
  return relative.size() < absolute.size() ? relative : absolute;
}

// Erasing this many blanks with ECH costs fewer bytes than writing them.
int EraseCost(int count) {
  return static_cast<int>(CountSequence(count, 'X').size());
}

}  // namespace

std::string AttributeSgr(int from, uint8_t to, bool truecolor) {
  std::string parameters;
  bool known = from >= 0;
  if (!known) parameters = "0";
  int fg = to & 0x0F;
  int bg = (to >> 4) & 0x07;
  bool blink = to & 0x80;
  if (!known || (from & 0x0F) != fg) AppendParameter(parameters, Foreground(fg, truecolor));
  if (!known || ((from >> 4) & 0x07) != bg) AppendParameter(parameters, Background(bg, truecolor));
  if (blink && (!known || !(from & 0x80))) AppendParameter(parameters, "5");
  if (!blink && known && (from & 0x80)) AppendParameter(parameters, "25");
  if (parameters.empty()) return {};
  return "\x1b[" + parameters + "m";
}

void AppendGlyph(std::string& out, uint8_t character) {
  char32_t c = kCp437ToUnicode[character];
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

RenderResult RenderChanges(const TerminalFrame& shown, const VideoMemory& next,
                           const RenderOptions& options) {
  RenderResult result;
  std::string& out = result.bytes;
  TerminalFrame& now = result.shown;
  now = shown;
  bool full = !shown.valid;

  int changed = 0;
  for (size_t i = 0; i < next.cells.size(); ++i) {
    if (full || shown.cells[i] != next.cells[i]) ++changed;
  }
  bool want_cursor = next.cursor_shape == CursorShape::kNormal;
  bool cursor_was_visible = !full && shown.cursor_shape == CursorShape::kNormal;
  bool cursor_visible = cursor_was_visible;
  if (full) {
    // Default colours for whatever lies beyond 80 x 25 on a larger terminal.
    out += "\x1b[0m\x1b[H\x1b[2J";
    now.attribute = -1;
    now.saved_row = 0;
  }

  // When the cursor is to end where it stands, saving and restoring it (with the
  // colours, which the restore puts back too) is shorter than a jump back from far away.
  bool save_cursor = false;
  if (!full && changed > 0 && want_cursor && cursor_was_visible &&
      shown.cursor_column == next.cursor_column && shown.cursor_row == next.cursor_row) {
    std::string jump_back;
    AppendCursorPosition(jump_back, next.cursor_column, next.cursor_row);
    save_cursor = jump_back.size() > 4;
  }
  if (save_cursor) {
    out +=
        "\x1b"
        "7";
    now.saved_column = shown.cursor_column;
    now.saved_row = shown.cursor_row;
    now.saved_attribute = shown.attribute;
  }

  // Where the terminal's cursor stands while drawing (column 0: unknown).
  int at_column = full ? 1 : shown.cursor_column;
  int at_row = full ? 1 : shown.cursor_row;
  for (int row = 1; row <= kScreenRows; ++row) {
    const size_t row_start = static_cast<size_t>((row - 1) * kScreenColumns);
    const auto changed_at = [&](int column) {
      const size_t index = row_start + static_cast<size_t>(column - 1);
      return full || shown.cells[index] != next.cells[index];
    };
    for (int column = 1; column <= kScreenColumns; ++column) {
      size_t index = row_start + static_cast<size_t>(column - 1);
      uint16_t cell = next.cells[index];
      if (!changed_at(column)) continue;
      if (at_row != row || at_column != column) {
        // A short gap of unchanged cells in the current colours is cheaper to
        // write again than to jump over.
        bool rewrite =
            at_row == row && at_column >= 1 && at_column < column && column - at_column <= 3;
        for (int c = at_column; rewrite && c < column; ++c) {
          uint16_t gap = next.cells[index - static_cast<size_t>(column - c)];
          rewrite =
              CellAttribute(gap) == now.attribute && kCp437ToUnicode[CellCharacter(gap)] < 0x80;
        }
        if (rewrite) {
          for (int c = at_column; c < column; ++c) {
            AppendGlyph(out, CellCharacter(next.cells[index - static_cast<size_t>(column - c)]));
          }
        } else {
          const std::string move = CursorMove(at_column, at_row, column, row);
          const auto cell_attribute = static_cast<int>(CellAttribute(cell));
          const size_t colours =
              cell_attribute == now.attribute
                  ? 0
                  : AttributeSgr(now.attribute, static_cast<uint8_t>(cell_attribute),
                                 options.truecolor)
                        .size();
          // Through the save slot: ESC 8, then along the row when the cell is near it.
          std::string restore;
          if (!save_cursor && now.saved_row == row && now.saved_attribute == cell_attribute) {
            restore =
                "\x1b"
                "8" +
                HorizontalMove(now.saved_column, column);
          }
          if (!restore.empty() && restore.size() < move.size() + colours) {
            out += restore;
            now.attribute = cell_attribute;
          } else {
            out += move;
            // A far jump away from the cursor's row to the spot of the last one: the
            // spot and its colours go into the save slot, for the next jump here.
            const bool far = want_cursor && row != next.cursor_row && move.size() >= 6;
            const bool again = far && now.far_column == column && now.far_row == row;
            if (far) {
              now.far_column = column;
              now.far_row = row;
            }
            if (!save_cursor && again) {
              if (cell_attribute != now.attribute) {
                out += AttributeSgr(now.attribute, static_cast<uint8_t>(cell_attribute),
                                    options.truecolor);
                now.attribute = cell_attribute;
              }
              out +=
                  "\x1b"
                  "7";
              now.saved_column = column;
              now.saved_row = row;
              now.saved_attribute = cell_attribute;
            }
          }
        }
      }
      uint8_t attribute = CellAttribute(cell);
      if (attribute != now.attribute) {
        out += AttributeSgr(now.attribute, attribute, options.truecolor);
        now.attribute = attribute;
      }
      at_row = row;
      // A stretch of changed cells in one colour that is mostly blank (a line drawn in
      // new colours): erasing all of it first and then writing only its other
      // characters can be shorter than writing it cell by cell.
      int stretch_end = column;
      while (stretch_end <= kScreenColumns && changed_at(stretch_end) &&
             CellAttribute(next.cells[row_start + stretch_end - 1]) == attribute) {
        ++stretch_end;
      }
      if (stretch_end - column > 4) {
        const auto blank = [&](int c) {
          return CellCharacter(next.cells[row_start + c - 1]) == ' ';
        };
        const auto skip_cost = [](int count) {
          return std::min(count, static_cast<int>(CountSequence(count, 'C').size()));
        };
        int cell_by_cell = 0;
        int erase_first = EraseCost(stretch_end - column);
        for (int c = column; c < stretch_end;) {
          if (blank(c)) {
            int run_end = c;
            while (run_end < stretch_end && blank(run_end)) ++run_end;
            const int count = run_end - c;
            const bool inside = run_end < stretch_end;
            cell_by_cell += std::min(count, EraseCost(count) + (inside ? skip_cost(count) : 0));
            if (inside) erase_first += skip_cost(count);
            c = run_end;
          } else {
            std::string glyph;
            AppendGlyph(glyph, CellCharacter(next.cells[row_start + c - 1]));
            cell_by_cell += static_cast<int>(glyph.size());
            erase_first += static_cast<int>(glyph.size());
            ++c;
          }
        }
        if (erase_first < cell_by_cell) {
          out += CountSequence(stretch_end - column, 'X');
          int at = column;
          for (int c = column; c < stretch_end; ++c) {
            now.cells[row_start + c - 1] = next.cells[row_start + c - 1];
            if (blank(c)) continue;
            if (c > at) {
              const int gap = c - at;
              out += gap <= static_cast<int>(CountSequence(gap, 'C').size())
                         ? std::string(static_cast<size_t>(gap), ' ')
                         : CountSequence(gap, 'C');
            }
            AppendGlyph(out, CellCharacter(next.cells[row_start + c - 1]));
            at = c + 1;
          }
          at_column = at <= kScreenColumns ? at : 0;
          column = stretch_end - 1;
          continue;
        }
      }
      if (CellCharacter(cell) == ' ') {
        // A run of blanks in one colour: erased with ECH where that is shorter than
        // writing them (the terminal erases in the current background colour). The
        // run counts up to its last changed cell.
        int end = column;  // one past the run's last changed cell
        for (int c = column; c <= kScreenColumns && next.cells[row_start + c - 1] == cell; ++c) {
          if (changed_at(c)) end = c + 1;
        }
        const int count = end - column;
        int next_changed = end;
        while (next_changed <= kScreenColumns && !changed_at(next_changed)) ++next_changed;
        // After ECH the cursor is still at the run's start, not past it.
        int extra = 0;
        if (next_changed <= kScreenColumns) {
          extra = static_cast<int>(CursorMove(column, row, next_changed, row).size()) -
                  (next_changed == end
                       ? 0
                       : static_cast<int>(std::min(CursorMove(end, row, next_changed, row).size(),
                                                   static_cast<size_t>(next_changed - end))));
        }
        if (count > 1 && EraseCost(count) + extra < count) {
          out += CountSequence(count, 'X');
          for (int c = column; c < end; ++c) now.cells[row_start + c - 1] = cell;
          at_column = column;
          column = end - 1;
          continue;
        }
      }
      AppendGlyph(out, CellCharacter(cell));
      now.cells[index] = cell;
      // After the last column the cursor stays there (autowrap off) or moves on (a
      // wider terminal): not known.
      at_column = column < kScreenColumns ? column + 1 : 0;
    }
  }

  // A large update is drawn with the cursor hidden, so that it is not seen travelling.
  if (cursor_visible && out.size() > kHideCursorAboveBytes) {
    out.insert(0, "\x1b[?25l");
    cursor_visible = false;
  }
  if (save_cursor) {
    out +=
        "\x1b"
        "8";
    at_column = next.cursor_column;
    at_row = next.cursor_row;
    now.attribute = shown.attribute;
  }
  if (want_cursor) {
    if (at_row != next.cursor_row || at_column != next.cursor_column) {
      out += CursorMove(at_column, at_row, next.cursor_column, next.cursor_row);
    }
    if (!cursor_visible) out += "\x1b[?25h";
    now.cursor_column = next.cursor_column;
    now.cursor_row = next.cursor_row;
  } else {
    if (cursor_visible || full) out += "\x1b[?25l";
    // The hidden cursor stays where drawing left it (column 0: not known).
    now.cursor_column = at_column;
    now.cursor_row = at_row;
  }
  now.cursor_shape = next.cursor_shape;
  now.valid = true;
  return result;
}

}  // namespace morva
