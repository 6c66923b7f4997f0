#include "frame/notices.h"

#include <algorithm>
#include <string>
#include <vector>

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
    if (text.empty()) break;
    size_t cut = text.size();
    if (cut > width) {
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
  std::string cells(text.substr(0, static_cast<size_t>(width)));
  cells.resize(static_cast<size_t>(width), ' ');
  PutText(video, column, row, kYellowOnCyan, cells);
}

// Copies the cells of the image row from `column` for `width` cells onto the screen.
void RestoreFromImage(VideoMemory& video, const ScreenImage& image, int image_row, int column,
                      int width, int screen_row) {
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
  if (frame.InAssemblerLayout()) {
    for (int i = 0; i < kNoticeRows; ++i) {
      RestoreFromImage(video, MainScreenImage(), kNoticeFirstRow + i, kNoticeColumn, kNoticeWidth,
                       kNoticeFirstRow + i);
    }
  } else {
    RestoreFromImage(video, EditorBottomLineImage(), 1, 1, kScreenColumns, kPlainNoticeRow);
  }
}

int PutInfoLine(Frame& frame, int row, std::string_view text) {
  VideoMemory& video = frame.video();
  const int cursor_column = video.cursor_column;
  const int cursor_row = video.cursor_row;
  for (const std::string& line : WrapWords(text, kInfoWidth)) {
    if (row > kInfoLastRow) break;
    PutPadded(video, kInfoColumn, row++, kInfoWidth, line);
  }
  SetCursor(video, cursor_column, cursor_row);
  return row;
}

}  // namespace morva
