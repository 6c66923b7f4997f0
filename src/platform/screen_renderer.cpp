#include "platform/screen_renderer.h"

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

// Cells above this number are drawn with the cursor hidden, so that a large update
// never shows the cursor travelling across the screen.
constexpr int kHideCursorAbove = 16;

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
  if (cursor_visible && changed > kHideCursorAbove) {
    out += "\x1b[?25l";
    cursor_visible = false;
  }
  if (full) {
    // Default colours for whatever lies beyond 80 x 25 on a larger terminal.
    out += "\x1b[0m\x1b[H\x1b[2J";
    now.attribute = -1;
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
  if (save_cursor)
    out +=
        "\x1b"
        "7";

  // Where the terminal's cursor stands while drawing (column 0: unknown).
  int at_column = full ? 1 : shown.cursor_column;
  int at_row = full ? 1 : shown.cursor_row;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      size_t index = static_cast<size_t>((row - 1) * kScreenColumns + (column - 1));
      uint16_t cell = next.cells[index];
      if (!full && shown.cells[index] == cell) continue;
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
        } else if (at_row == row && at_column >= 1 && at_column < column) {
          out += "\x1b[";
          if (column - at_column > 1) AppendNumber(out, column - at_column);
          out += 'C';
        } else {
          AppendCursorPosition(out, column, row);
        }
      }
      uint8_t attribute = CellAttribute(cell);
      if (attribute != now.attribute) {
        out += AttributeSgr(now.attribute, attribute, options.truecolor);
        now.attribute = attribute;
      }
      AppendGlyph(out, CellCharacter(cell));
      now.cells[index] = cell;
      at_row = row;
      // After the last column the cursor stays there (autowrap off) or moves on (a
      // wider terminal): not known.
      at_column = column < kScreenColumns ? column + 1 : 0;
    }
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
      AppendCursorPosition(out, next.cursor_column, next.cursor_row);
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
