/*
 * Reads and writes the 16-bit cells of the video memory, with columns and rows counted from 1. Two
 * kinds of addressing are used: images, rectangles and attribute runs test each cell with OnScreen
 * and clip at the edges, while PutText and FillCells turn the position into a running index and so
 * flow on into the next row. PutText also moves the cursor, and PutFormatted and ShowClock inherit
 * that. The remaining functions keep small pieces of state in the frame: the saved cursor cells,
 * the last clock second and the beep count.
 */
#include "frame/screen.h"

#include <cstdarg>
#include <cstdio>

#include "frame/palette.h"
#include "platform/cp437.h"

namespace morva {

void DrawImageRows(VideoMemory& video, const ScreenImage& image, int left, int top, int rows) {
  const int columns = ImageColumns(image);
  // The cells start after the two size bytes. The pointer advances for clipped cells too, so the
  // visible ones keep their place in the image.
  const uint8_t* cell = image.data() + 2;
  for (int r = 0; r < rows && r < ImageRows(image); ++r) {
    for (int c = 0; c < columns; ++c, cell += 2) {
      if (VideoMemory::OnScreen(left + c, top + r))
        video.At(left + c, top + r) = MakeCell(cell[0], cell[1]);
    }
  }
}

void DrawImage(VideoMemory& video, const ScreenImage& image, int left, int top) {
  DrawImageRows(video, image, left, top, ImageRows(image));
}

size_t SaveRectangle(const VideoMemory& video, int left, int top, int right, int bottom,
                     uint8_t* destination) {
  uint8_t* out = destination;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      // Cells off the screen are stored as zeros, so the byte count depends on the corners alone:
      // columns 10 to 12 by rows 5 to 6 take 3 * 2 * 2 = 12 bytes, which `destination` must hold.
      uint16_t cell = VideoMemory::OnScreen(column, row) ? video.At(column, row) : 0;
      *out++ = CellCharacter(cell);
      *out++ = CellAttribute(cell);
    }
  }
  return static_cast<size_t>(out - destination);
}

void RestoreRectangle(VideoMemory& video, int left, int top, int right, int bottom,
                      const uint8_t* source) {
  for (int row = top; row <= bottom; ++row) {
    // The source advances over cells off the screen as well, matching what SaveRectangle wrote;
    // other corners would shift the picture.
    for (int column = left; column <= right; ++column, source += 2) {
      if (VideoMemory::OnScreen(column, row))
        video.At(column, row) = MakeCell(source[0], source[1]);
    }
  }
}

void BuildBox(int inner_width, int inner_height, uint8_t attribute, uint8_t* destination) {
  // A frame narrower than its two corners has no shape.
  if (inner_width < 1 || inner_height < 0) return;
  // Each row is two edge cells with `inner_width - 1` between them. Width 10 and height 3 give 11
  // x 5 cells, or 110 bytes. No size bytes are written in front, so the result suits
  // RestoreRectangle and not DrawImage.
  auto row = [&](uint8_t first, uint8_t middle, uint8_t last) {
    *destination++ = first;
    *destination++ = attribute;
    for (int i = 0; i < inner_width - 1; ++i) {
      *destination++ = middle;
      *destination++ = attribute;
    }
    *destination++ = last;
    *destination++ = attribute;
  };
  row(0xC9, 0xCD, 0xBB);
  for (int i = 0; i < inner_height; ++i) row(0xBA, ' ', 0xBA);
  row(0xC8, 0xCD, 0xBC);
}

void FillCells(VideoMemory& video, int column, int row, uint16_t cell, int count) {
  // Four cells from (79, 1) fill columns 79 and 80, then columns 1 and 2 of row 2.
  int index = (row - 1) * kScreenColumns + (column - 1);
  for (int i = 0; i < count; ++i, ++index) {
    if (index >= 0 && index < kScreenColumns * kScreenRows) video.cells[index] = cell;
  }
}

void SetAttributes(VideoMemory& video, int left, int row, int count, uint8_t attribute) {
  for (int column = left; column < left + count; ++column) {
    // Unlike FillCells, a run that passes the right edge is cut off there.
    if (!VideoMemory::OnScreen(column, row)) continue;
    uint16_t& cell = video.At(column, row);
    cell = MakeCell(CellCharacter(cell), attribute);
  }
}

void ReadRowText(const VideoMemory& video, int left, int row, int count, char* destination) {
  int i = 0;
  for (; i < count && VideoMemory::OnScreen(left + i, row); ++i) {
    destination[i] = static_cast<char>(CellCharacter(video.At(left + i, row)));
  }
  // The zero byte follows the last character copied, so `destination` needs `count + 1` bytes.
  destination[i] = 0;
}

void PutText(VideoMemory& video, int column, int row, uint8_t attribute, std::string_view text) {
  int index = (row - 1) * kScreenColumns + (column - 1);
  // Each byte becomes one cell, control characters included; a line feed does not start a new row.
  for (unsigned char c : text) {
    if (index >= 0 && index < kScreenColumns * kScreenRows)
      video.cells[index] = MakeCell(c, attribute);
    ++index;
  }
  // Text reaching the end of the screen leaves the cursor on the last cell. Otherwise it stands
  // after the text: three characters at (79, 1) leave it at (2, 2).
  if (index >= kScreenColumns * kScreenRows) index = kScreenColumns * kScreenRows - 1;
  if (index < 0) index = 0;
  video.cursor_column = index % kScreenColumns + 1;
  video.cursor_row = index / kScreenColumns + 1;
}

void PutFormatted(VideoMemory& video, int column, int row, uint8_t attribute, const char* format,
                  ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  int length = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) return;
  // vsnprintf returns the length the full text would have had, so a longer result is limited to
  // the 255 characters that are in the buffer.
  if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
  PutText(video, column, row, attribute, std::string_view(text, static_cast<size_t>(length)));
}

void SetCursor(VideoMemory& video, int column, int row) {
  // The position is stored unchecked, which is why SaveCursorCells tests it before use.
  video.cursor_column = column;
  video.cursor_row = row;
}

void SetCursorShape(VideoMemory& video, CursorShape shape) {
  video.cursor_shape = shape;
}

void ClearScreen(VideoMemory& video, uint8_t attribute) {
  video.cells.fill(MakeCell(' ', attribute));
  SetCursor(video, 1, 1);
}

uint16_t ReadKey(Frame& frame) {
  if (!frame.console.KeyWaiting()) return 0;
  return frame.console.ReadKey().code;
}

void PutFileNameInTitle(Frame& frame, std::string_view name) {
  frame.console.SetTitle("MORVA - " + std::string(name));
  // The terminal's title is set before this test because it applies to both layouts.
  if (frame.InAssemblerLayout()) return;
  ScreenImage& line = frame.editor_menu_line;
  const std::string characters = NameForScreen(name);
  const uint8_t blank = ImageCharacter(line, kTitleNameColumn - 1, 1);
  // This changes the frame's stored menu line, not the screen, so the name appears once that line
  // is drawn. Running over the whole field removes the tail of a longer earlier name.
  for (int i = 0; i < kTitleNameWidth; ++i) {
    const size_t offset = ImageCellOffset(line, kTitleNameColumn + i, 1);
    if (i < static_cast<int>(characters.size())) {
      line[offset] = static_cast<uint8_t>(characters[static_cast<size_t>(i)]);
      line[offset + 1] = kBlueOnGrey;
    } else {
      line[offset] = blank;
    }
  }
}

void SaveCursorCells(Frame& frame) {
  VideoMemory& video = frame.video();
  auto& saved = frame.saved_cursor_cells;
  saved.column = video.cursor_column;
  saved.row = video.cursor_row;
  // An off-screen cursor marks the save invalid, so cells from an earlier save cannot be put back
  // by mistake.
  saved.valid = VideoMemory::OnScreen(saved.column, saved.row);
  for (int i = 0; i < 2 && saved.valid; ++i) {
    const int column = saved.column + i;
    // With the cursor in column 80 there is no right neighbour; 0 is kept for it and the restore
    // skips it.
    saved.cells[i] = VideoMemory::OnScreen(column, saved.row) ? video.At(column, saved.row) : 0;
  }
}

void RestoreSavedCursorCells(Frame& frame) {
  const auto& saved = frame.saved_cursor_cells;
  if (!saved.valid) return;
  for (int i = 0; i < 2; ++i) {
    if (VideoMemory::OnScreen(saved.column + i, saved.row)) {
      frame.video().At(saved.column + i, saved.row) = saved.cells[i];
    }
  }
}

int ShowClock(Frame& frame, int column, int row) {
  TimeOfDay now = frame.clock.Now();
  // Polling within the same second costs no drawing.
  if (now.seconds == frame.clock_last_seconds) return 0;
  frame.clock_last_seconds = now.seconds;
  // This leaves the cursor behind the eight characters, so a caller that needs the old position
  // must restore it.
  PutFormatted(frame.video(), column, row, frame.text_attribute, "%02d:%02d:%02d", now.hours,
               now.minutes, now.seconds);
  return 1;
}

void LimitBeep(Frame& frame) {
  // The eleventh call is the one that sounds, and counting then starts over.
  if (++frame.limit_beep_count > 10) {
    frame.console.Tone(500, 60);
    frame.console.Tone(350, 60);
    frame.limit_beep_count = 0;
  }
}

void TwoToneBeep(Frame& frame, int f1, int d1, int f2, int d2) {
  frame.console.Tone(f1, d1);
  WaitMilliseconds(frame, 5);
  frame.console.Tone(f2, d2);
}

void WaitMilliseconds(Frame& frame, int milliseconds) {
  // The duration becomes a deadline on the frame's own clock.
  frame.console.SleepUntil(frame.clock.NowMilliseconds() + milliseconds);
}

}  // namespace morva
