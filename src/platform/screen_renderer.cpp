#include "platform/screen_renderer.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"

namespace morva {
namespace {

// ---- The escape sequences the renderer writes ----------------------------------------

constexpr std::string_view kControlSequence = "\x1b[";  // CSI
// DECSC and DECRC: the terminal's save slot keeps the cursor's spot and the colours.
constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// Default colours, home, erase the whole screen: the start of a full redraw, so that
// whatever lies beyond 80 x 25 on a larger terminal gets the default colours.
constexpr std::string_view kResetHomeAndClear = "\x1b[0m\x1b[H\x1b[2J";

// Final bytes of the control sequences that take one count.
constexpr char kCursorUp = 'A';          // CUU
constexpr char kCursorDown = 'B';        // CUD
constexpr char kCursorForward = 'C';     // CUF
constexpr char kCursorBack = 'D';        // CUB
constexpr char kColumnAbsolute = 'G';    // CHA
constexpr char kRowAbsolute = 'd';       // VPA
constexpr char kEraseCharacters = 'X';   // ECH: blanks in the current background colour
constexpr char kCursorPosition = 'H';    // CUP: row;column
constexpr char kGraphicRendition = 'm';  // SGR

// SGR parameters beyond the colours.
constexpr std::string_view kSgrReset = "0";
constexpr std::string_view kSgrBlink = "5";
constexpr std::string_view kSgrBlinkOff = "25";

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
// A gap of at most this many unchanged cells in the current colours is written again
// rather than jumped over.
constexpr int kRewriteGapMax = 3;
// Backspaces move the cursor left by at most this many columns.
constexpr int kBackspacesMax = 3;
// A mostly blank stretch of changed cells in one colour longer than this is weighed
// for erasing first and writing only its other characters.
constexpr int kEraseFirstAbove = 4;
// A move at least this long away from the cursor's row is a far jump (its spot may go
// into the save slot).
constexpr size_t kFarMoveBytes = 6;
// A jump back to the cursor's spot longer than this makes saving the spot worth it.
constexpr size_t kSaveSlotAboveBytes = 4;

void AppendNumber(std::string& out, int value) {
  out += std::to_string(value);
}

void AppendParameter(std::string& out, std::string_view parameter) {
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

// CUP to (column, row), either left out where it is 1.
std::string CursorPosition(int column, int row) {
  std::string out(kControlSequence);
  if (row != 1 || column != 1) AppendNumber(out, row);
  if (column != 1) {
    out += ';';
    AppendNumber(out, column);
  }
  out += kCursorPosition;
  return out;
}

// A control sequence with one count: ESC [ count final, the count left out when it is 1.
std::string CountSequence(int count, char final) {
  std::string out(kControlSequence);
  if (count != 1) AppendNumber(out, count);
  out += final;
  return out;
}

// The shorter of two ways.
const std::string& Shorter(const std::string& a, const std::string& b) {
  return b.size() < a.size() ? b : a;
}

// ---- Cursor moves ----------------------------------------------------------------------

// Moves the cursor up or down by `rows` (negative: up) in its column. The output is
// raw (no CR added to LF), so a line feed is one row down.
std::string VerticalMove(int rows, int to_row) {
  if (rows == 0) return {};
  std::string absolute = CountSequence(to_row, kRowAbsolute);
  if (rows < 0) return Shorter(CountSequence(-rows, kCursorUp), absolute);
  std::string feeds(static_cast<size_t>(rows), '\n');
  return Shorter(Shorter(feeds, CountSequence(rows, kCursorDown)), absolute);
}

// Moves the cursor within its row from `from` (0: not known) to `to`.
std::string HorizontalMove(int from, int to) {
  if (from == to) return {};
  std::string best = CountSequence(to, kColumnAbsolute);
  std::string carriage = "\r";
  if (to > 1) carriage += CountSequence(to - 1, kCursorForward);
  best = Shorter(best, carriage);
  if (from >= 1 && to > from) best = Shorter(best, CountSequence(to - from, kCursorForward));
  if (from >= 1 && to < from) {
    best = Shorter(best, CountSequence(from - to, kCursorBack));
    if (from - to <= kBackspacesMax) {
      best = Shorter(best, std::string(static_cast<size_t>(from - to), '\b'));
    }
  }
  return best;
}

// The fewest bytes that move the cursor from (from_column, from_row) to (column, row);
// from_column 0 means the column is not known (after the last column was written).
std::string CursorMove(int from_column, int from_row, int column, int row) {
  std::string absolute = CursorPosition(column, row);
  std::string relative = VerticalMove(row - from_row, row) + HorizontalMove(from_column, column);
  return relative.size() < absolute.size() ? relative : absolute;
}

// Erasing this many blanks with ECH costs this many bytes.
int EraseCost(int count) {
  return static_cast<int>(CountSequence(count, kEraseCharacters).size());
}

// Skipping this many cells costs the fewer of writing them as blanks and CUF.
int SkipCost(int count) {
  return std::min(count, static_cast<int>(CountSequence(count, kCursorForward).size()));
}

// ---- One update ------------------------------------------------------------------------

// Turns what the terminal shows into the next video memory, row by row from the top:
// each changed cell is reached by the cheapest way there, then written, with runs of
// blanks erased where that is shorter.
class Update {
 public:
  Update(const TerminalFrame& shown, const VideoMemory& next, const RenderOptions& options)
      : shown_(shown), next_(next), options_(options), full_(!shown.valid) {
    result_.shown = shown;
  }

  RenderResult Run() {
    want_cursor_ = next_.cursor_shape == CursorShape::kNormal;
    cursor_visible_ = !full_ && shown_.cursor_shape == CursorShape::kNormal;
    if (full_) {
      out_ += kResetHomeAndClear;
      now_.attribute = -1;
      now_.saved_row = 0;
    }
    SaveCursorSpotIfWorthIt();
    at_column_ = full_ ? 1 : shown_.cursor_column;
    at_row_ = full_ ? 1 : shown_.cursor_row;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        if (Changed(column, row)) column = WriteFrom(column, row);
      }
    }
    PlaceCursor();
    return std::move(result_);
  }

 private:
  static size_t Index(int column, int row) {
    return static_cast<size_t>((row - 1) * kScreenColumns + (column - 1));
  }
  uint16_t Next(int column, int row) const { return next_.cells[Index(column, row)]; }
  bool Changed(int column, int row) const {
    const size_t index = Index(column, row);
    return full_ || shown_.cells[index] != next_.cells[index];
  }
  void SetAttribute(uint8_t attribute) {
    if (attribute == now_.attribute) return;
    out_ += AttributeSgr(now_.attribute, attribute, options_.truecolor);
    now_.attribute = attribute;
  }
  void WriteGlyph(int column, int row) {
    AppendGlyph(out_, CellCharacter(Next(column, row)));
    now_.cells[Index(column, row)] = Next(column, row);
  }

  // When the cursor is to end where it stands, saving and restoring it (with the
  // colours, which the restore puts back too) is shorter than a jump back from far away.
  void SaveCursorSpotIfWorthIt() {
    if (full_ || !want_cursor_ || !cursor_visible_) return;
    if (shown_.cursor_column != next_.cursor_column || shown_.cursor_row != next_.cursor_row) {
      return;
    }
    const bool changed = !std::equal(shown_.cells.begin(), shown_.cells.end(), next_.cells.begin());
    if (!changed ||
        CursorPosition(next_.cursor_column, next_.cursor_row).size() <= kSaveSlotAboveBytes) {
      return;
    }
    save_cursor_ = true;
    out_ += kSaveCursor;
    now_.saved_column = shown_.cursor_column;
    now_.saved_row = shown_.cursor_row;
    now_.saved_attribute = shown_.attribute;
  }

  // Writes the changed cells from (column, row) on, as one stretch where it can;
  // returns the last column written.
  int WriteFrom(int column, int row) {
    const uint8_t attribute = CellAttribute(Next(column, row));
    if (at_row_ != row || at_column_ != column) MoveTo(column, row, attribute);
    SetAttribute(attribute);
    at_row_ = row;
    if (const int end = EraseThenWriteStretch(column, row); end != 0) return end;
    if (const int end = EraseBlankRun(column, row); end != 0) return end;
    WriteGlyph(column, row);
    // After the last column the cursor stays there (autowrap off) or moves on (a
    // wider terminal): not known.
    at_column_ = column < kScreenColumns ? column + 1 : 0;
    return column;
  }

  // ---- The cursor-move choice ----

  // Brings the cursor to (column, row), where a cell in `attribute` is to be written,
  // by the cheapest of: writing a short gap again, the save slot, or a move (which may
  // put a far spot into the save slot for the next time).
  void MoveTo(int column, int row, uint8_t attribute) {
    if (RewriteGap(column, row)) return;
    const std::string move = CursorMove(at_column_, at_row_, column, row);
    const size_t colours = attribute == now_.attribute
                               ? 0
                               : AttributeSgr(now_.attribute, attribute, options_.truecolor).size();
    const std::string restore = ThroughSaveSlot(column, row, attribute);
    if (!restore.empty() && restore.size() < move.size() + colours) {
      out_ += restore;
      now_.attribute = attribute;
      return;
    }
    out_ += move;
    RememberFarSpot(column, row, attribute, move.size());
  }

  // A short gap of unchanged cells in the current colours, just left of `column`, is
  // cheaper to write again than to jump over. Returns whether it was written.
  bool RewriteGap(int column, int row) {
    if (at_row_ != row || at_column_ < 1 || at_column_ >= column ||
        column - at_column_ > kRewriteGapMax) {
      return false;
    }
    for (int c = at_column_; c < column; ++c) {
      const uint16_t gap = Next(c, row);
      if (CellAttribute(gap) != now_.attribute || kCp437ToUnicode[CellCharacter(gap)] >= 0x80) {
        return false;
      }
    }
    for (int c = at_column_; c < column; ++c) AppendGlyph(out_, CellCharacter(Next(c, row)));
    return true;
  }

  // The way to (column, row) through the save slot: ESC 8, then along the row; empty
  // when the slot is not on that row in these colours (or holds the cursor's spot).
  std::string ThroughSaveSlot(int column, int row, uint8_t attribute) const {
    if (save_cursor_ || now_.saved_row != row || now_.saved_attribute != attribute) return {};
    return std::string(kRestoreCursor) + HorizontalMove(now_.saved_column, column);
  }

  // A far jump away from the cursor's row to the spot of the last one: the spot and
  // its colours go into the save slot, for the next jump here.
  void RememberFarSpot(int column, int row, uint8_t attribute, size_t move_bytes) {
    const bool far = want_cursor_ && row != next_.cursor_row && move_bytes >= kFarMoveBytes;
    const bool again = far && now_.far_column == column && now_.far_row == row;
    if (far) {
      now_.far_column = column;
      now_.far_row = row;
    }
    if (save_cursor_ || !again) return;
    SetAttribute(attribute);
    out_ += kSaveCursor;
    now_.saved_column = column;
    now_.saved_row = row;
    now_.saved_attribute = attribute;
  }

  // ---- Blanks ----

  // A stretch of changed cells in one colour that is mostly blank (a line drawn in new
  // colours): erasing all of it first and then writing only its other characters can be
  // shorter than writing it cell by cell. Returns the stretch's last column when it was
  // written so, else 0.
  int EraseThenWriteStretch(int column, int row) {
    const uint8_t attribute = CellAttribute(Next(column, row));
    int stretch_end = column;
    while (stretch_end <= kScreenColumns && Changed(stretch_end, row) &&
           CellAttribute(Next(stretch_end, row)) == attribute) {
      ++stretch_end;
    }
    if (stretch_end - column <= kEraseFirstAbove) return 0;
    const auto blank = [&](int c) { return CellCharacter(Next(c, row)) == ' '; };
    int cell_by_cell = 0;
    int erase_first = EraseCost(stretch_end - column);
    for (int c = column; c < stretch_end;) {
      if (blank(c)) {
        int run_end = c;
        while (run_end < stretch_end && blank(run_end)) ++run_end;
        const int count = run_end - c;
        const bool inside = run_end < stretch_end;
        cell_by_cell += std::min(count, EraseCost(count) + (inside ? SkipCost(count) : 0));
        if (inside) erase_first += SkipCost(count);
        c = run_end;
      } else {
        std::string glyph;
        AppendGlyph(glyph, CellCharacter(Next(c, row)));
        cell_by_cell += static_cast<int>(glyph.size());
        erase_first += static_cast<int>(glyph.size());
        ++c;
      }
    }
    if (erase_first >= cell_by_cell) return 0;
    out_ += CountSequence(stretch_end - column, kEraseCharacters);
    int at = column;
    for (int c = column; c < stretch_end; ++c) {
      now_.cells[Index(c, row)] = Next(c, row);
      if (blank(c)) continue;
      if (c > at) {
        const int gap = c - at;
        out_ += gap <= static_cast<int>(CountSequence(gap, kCursorForward).size())
                    ? std::string(static_cast<size_t>(gap), ' ')
                    : CountSequence(gap, kCursorForward);
      }
      AppendGlyph(out_, CellCharacter(Next(c, row)));
      at = c + 1;
    }
    at_column_ = at <= kScreenColumns ? at : 0;
    return stretch_end - 1;
  }

  // A run of blanks in one colour from (column, row): erased with ECH where that is
  // shorter than writing them (the terminal erases in the current background colour).
  // The run counts up to its last changed cell. Returns its last column when erased,
  // else 0.
  int EraseBlankRun(int column, int row) {
    const uint16_t cell = Next(column, row);
    if (CellCharacter(cell) != ' ') return 0;
    int end = column;  // one past the run's last changed cell
    for (int c = column; c <= kScreenColumns && Next(c, row) == cell; ++c) {
      if (Changed(c, row)) end = c + 1;
    }
    const int count = end - column;
    int next_changed = end;
    while (next_changed <= kScreenColumns && !Changed(next_changed, row)) ++next_changed;
    // After ECH the cursor is still at the run's start, not past it.
    int extra = 0;
    if (next_changed <= kScreenColumns) {
      extra = static_cast<int>(CursorMove(column, row, next_changed, row).size()) -
              (next_changed == end
                   ? 0
                   : static_cast<int>(std::min(CursorMove(end, row, next_changed, row).size(),
                                               static_cast<size_t>(next_changed - end))));
    }
    if (count <= 1 || EraseCost(count) + extra >= count) return 0;
    out_ += CountSequence(count, kEraseCharacters);
    for (int c = column; c < end; ++c) now_.cells[Index(c, row)] = cell;
    at_column_ = column;
    return end - 1;
  }

  // ---- The cursor at the end ----

  // Hides the cursor over a large update, restores the saved spot, then brings the
  // cursor to its place and shape.
  void PlaceCursor() {
    if (cursor_visible_ && out_.size() > kHideCursorAboveBytes) {
      out_.insert(0, kHideCursor);
      cursor_visible_ = false;
    }
    if (save_cursor_) {
      out_ += kRestoreCursor;
      at_column_ = next_.cursor_column;
      at_row_ = next_.cursor_row;
      now_.attribute = shown_.attribute;
    }
    if (want_cursor_) {
      if (at_row_ != next_.cursor_row || at_column_ != next_.cursor_column) {
        out_ += CursorMove(at_column_, at_row_, next_.cursor_column, next_.cursor_row);
      }
      if (!cursor_visible_) out_ += kShowCursor;
      now_.cursor_column = next_.cursor_column;
      now_.cursor_row = next_.cursor_row;
    } else {
      if (cursor_visible_ || full_) out_ += kHideCursor;
      // The hidden cursor stays where drawing left it (column 0: not known).
      now_.cursor_column = at_column_;
      now_.cursor_row = at_row_;
    }
    now_.cursor_shape = next_.cursor_shape;
    now_.valid = true;
  }

  const TerminalFrame& shown_;
  const VideoMemory& next_;
  const RenderOptions& options_;
  const bool full_;
  RenderResult result_;
  std::string& out_{result_.bytes};
  TerminalFrame& now_{result_.shown};
  bool want_cursor_{false};
  bool cursor_visible_{false};
  bool save_cursor_{false};
  // Where the terminal's cursor stands while drawing (column 0: unknown).
  int at_column_{1};
  int at_row_{1};
};

}  // namespace

std::string AttributeSgr(int from, uint8_t to, bool truecolor) {
  std::string parameters;
  bool known = from >= 0;
  if (!known) parameters = kSgrReset;
  int fg = to & 0x0F;
  int bg = (to >> 4) & 0x07;
  bool blink = to & 0x80;
  if (!known || (from & 0x0F) != fg) AppendParameter(parameters, Foreground(fg, truecolor));
  if (!known || ((from >> 4) & 0x07) != bg) AppendParameter(parameters, Background(bg, truecolor));
  if (blink && (!known || !(from & 0x80))) AppendParameter(parameters, kSgrBlink);
  if (!blink && known && (from & 0x80)) AppendParameter(parameters, kSgrBlinkOff);
  if (parameters.empty()) return {};
  return std::string(kControlSequence) + parameters + kGraphicRendition;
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
  return Update(shown, next, options).Run();
}

}  // namespace morva
