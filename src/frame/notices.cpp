/*
 * Writes short messages and an entry field straight into the video memory, and later repaints the
 * covered cells from the stored screen images instead of from a saved copy. ShowNotice and
 * AskNoticeLine set `frame.notice_shown`; ClearNotice acts only while it is set and resets it, so
 * a repeated call does nothing. PutText moves the cursor, so the functions that write note its
 * position first and put it back at the end.
 */
#include "frame/notices.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/key_codes.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/screen_images.h"

namespace morva {

namespace {

constexpr int kNoticeColumn = 58;
constexpr int kNoticeWidth = 23;
constexpr int kNoticeFirstRow = 17;
constexpr int kNoticeRows = 2;
constexpr int kPlainNoticeRow = 25;
constexpr int kInfoColumn = 59;  // inside the box's frame
constexpr int kInfoWidth = 21;

// Splits the text into lines of at most `width` characters, breaking at blanks where
// it can and inside a word longer than a line.
std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // Text made of blanks alone ends here and gives no line.
    if (text.empty()) break;
    size_t cut = text.size();
    if (cut > width) {
      // The search takes in one character past the width, so a word ending exactly at the limit
      // stays whole: with width 5, "hello world" has its blank at index 5 and gives "hello".
      // Leading blanks are already gone, so the cut is at least 1 and the loop always advances.
      cut = text.substr(0, width + 1).rfind(' ');
      if (cut == std::string_view::npos || cut == 0) cut = width;
    }
    std::string line(text.substr(0, cut));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    text.remove_prefix(cut);
  }
  return lines;
}

// Writes `text` padded with blanks to `width` cells at (column, row).
void PutPadded(VideoMemory& video, int column, int row, int width, std::string_view text) {
  // Longer text is cut and shorter text filled up, so every cell of the field is overwritten.
  std::string cells(text.substr(0, static_cast<size_t>(width)));
  cells.resize(static_cast<size_t>(width), ' ');
  PutText(video, column, row, kYellowOnCyan, cells);
}

// Copies the cells of the image row from `column` for `width` cells onto the screen.
void RestoreFromImage(VideoMemory& video, const ScreenImage& image, int image_row, int column,
                      int width, int screen_row) {
  // The same `column` addresses image and screen, so the image must be one laid out from screen
  // column 1.
  for (int i = 0; i < width; ++i) {
    video.At(column + i, screen_row) = MakeCell(ImageCharacter(image, column + i, image_row),
                                                ImageAttribute(image, column + i, image_row));
  }
}

}  // namespace

void ShowNotice(Frame& frame, std::string_view text) {
  VideoMemory& video = frame.video();
  const int cursor_column = video.cursor_column;
  const int cursor_row = video.cursor_row;
  if (frame.InAssemblerLayout()) {
    std::vector<std::string> lines = WrapWords(text, kNoticeWidth);
    // Both rows are written even for a one-line text, which wipes the second row of an older
    // notice; lines after the second are dropped.
    for (int i = 0; i < kNoticeRows; ++i) {
      PutPadded(video, kNoticeColumn, kNoticeFirstRow + i, kNoticeWidth,
                i < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i)] : "");
    }
  } else {
    PutPadded(video, 1, kPlainNoticeRow, kScreenColumns, text);
  }
  SetCursor(video, cursor_column, cursor_row);
  frame.notice_shown = true;
}

void ClearNotice(Frame& frame) {
  if (!frame.notice_shown) return;
  frame.notice_shown = false;
  VideoMemory& video = frame.video();
  // The layout is asked for again here, so a notice has to be cleared before the layout changes.
  if (frame.InAssemblerLayout()) {
    for (int i = 0; i < kNoticeRows; ++i) {
      // The German image serves both languages, because the English rewording leaves rows 17 and
      // 18 alone.
      RestoreFromImage(video, MainScreenImage(), kNoticeFirstRow + i, kNoticeColumn, kNoticeWidth,
                       kNoticeFirstRow + i);
    }
  } else {
    RestoreFromImage(video, EditorBottomLineImage(), 1, 1, kScreenColumns, kPlainNoticeRow);
  }
}

std::optional<std::string> AskNoticeLine(Frame& frame, std::string_view prompt, size_t length_max) {
  VideoMemory& video = frame.video();
  const int cursor_column = video.cursor_column;
  const int cursor_row = video.cursor_row;
  const bool assembler_layout = frame.InAssemblerLayout();
  // Where the field starts and how many cells it has.
  int field_column = kNoticeColumn;
  int field_row = kNoticeFirstRow + 1;
  int field_cells = kNoticeWidth;
  if (assembler_layout) {
    PutPadded(video, kNoticeColumn, kNoticeFirstRow, kNoticeWidth, prompt);
  } else {
    // The prompt gets at most 40 cells. One of 10 characters puts the field at column 12, after a
    // blank, with 80 - 12 + 1 = 69 cells.
    const int prompt_cells = static_cast<int>(std::min<size_t>(prompt.size(), kScreenColumns / 2));
    PutPadded(video, 1, kPlainNoticeRow, kScreenColumns, prompt.substr(0, prompt_cells));
    field_column = prompt_cells + 2;
    field_row = kPlainNoticeRow;
    field_cells = kScreenColumns - field_column + 1;
  }
  frame.notice_shown = true;
  std::string text;
  size_t cursor = 0;
  size_t first = 0;  // the first character shown in the field
  std::optional<std::string> result;
  for (;;) {
    // Scrolls just far enough to keep the cursor inside the field: with 23 cells and the cursor at
    // 23, `first` becomes 1 and the cursor stands in the last cell.
    if (cursor < first) first = cursor;
    if (cursor >= first + static_cast<size_t>(field_cells))
      first = cursor - static_cast<size_t>(field_cells) + 1;
    PutPadded(video, field_column, field_row, field_cells, std::string_view(text).substr(first));
    SetCursor(video, field_column + static_cast<int>(cursor - first), field_row);
    // The wait may end without a key, so the keyboard is asked again before ReadKey.
    while (!frame.console.KeyWaiting()) {
      frame.console.WaitUntil(frame.clock.NowMilliseconds() + 1000);
    }
    const uint16_t code = frame.console.ReadKey().code;
    if (code == key::kEsc) break;
    if (code == key::kEnter) {
      // Enter on an empty field gives an empty string, which differs from the nullopt of Esc.
      result = text;
      break;
    }
    switch (code) {
      case key::kLeft:
        if (cursor > 0) --cursor;
        break;
      case key::kRight:
        if (cursor < text.size()) ++cursor;
        break;
      case key::kHome:
        cursor = 0;
        break;
      case key::kEnd:
        cursor = text.size();
        break;
      case key::kBackspace:
        if (cursor > 0) text.erase(--cursor, 1);
        break;
      case key::kDel:
        if (cursor < text.size()) text.erase(cursor, 1);
        break;
      default:
        if (code >= 32 && code < 127 && text.size() < length_max) {
          text.insert(cursor++, 1, static_cast<char>(code));
        }
        break;
    }
  }
  // This relies on `notice_shown` having been set above. A notice that stood here before the
  // question is not brought back.
  ClearNotice(frame);
  SetCursor(video, cursor_column, cursor_row);
  return result;
}

int PutInfoLine(Frame& frame, int row, std::string_view text) {
  VideoMemory& video = frame.video();
  const int cursor_column = video.cursor_column;
  const int cursor_row = video.cursor_row;
  for (const std::string& line : WrapWords(text, kInfoWidth)) {
    // With three lines from row 23, rows 23 and 24 are filled and 25 is returned; passing 25 back
    // in writes nothing, so calls can be chained.
    if (row > kInfoLastRow) break;
    PutPadded(video, kInfoColumn, row++, kInfoWidth, line);
  }
  SetCursor(video, cursor_column, cursor_row);
  return row;
}

}  // namespace morva
