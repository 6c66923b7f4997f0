// Window primitives over the video memory: images, rectangles, boxes, attributes,
// formatted text at a position, the cursor, beeps and the clock display.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "frame/screen_image.h"
#include "platform/video_memory.h"

namespace morva {

// Draws the image with its top-left cell at (left, top); cells off the screen are skipped.
void DrawImage(VideoMemory& video, const ScreenImage& image, int left, int top);
// Draws only the first `rows` rows of the image.
void DrawImageRows(VideoMemory& video, const ScreenImage& image, int left, int top, int rows);

// Copies the cells of the rectangle (inclusive corners) into `destination`, row by row,
// two bytes a cell (character, attribute); returns the number of bytes written.
size_t SaveRectangle(const VideoMemory& video, int left, int top, int right, int bottom,
                     uint8_t* destination);
void RestoreRectangle(VideoMemory& video, int left, int top, int right, int bottom,
                      const uint8_t* source);

// Writes a double-line frame of (w + 1) x (h + 2) cells into `destination` as image
// cells (character, attribute pairs), row by row.
void BuildBox(int inner_width, int inner_height, uint8_t attribute, uint8_t* destination);

// Writes `count` copies of the 16-bit cell value (character low, attribute high),
// starting at (column, row) and running on across rows.
void FillCells(VideoMemory& video, int column, int row, uint16_t cell, int count);
void SetAttributes(VideoMemory& video, int left, int row, int count, uint8_t attribute);
// Copies the characters of `count` cells from (left, row) into `destination` and
// terminates it with a zero byte; left + count - 1 must not exceed 80.
void ReadRowText(const VideoMemory& video, int left, int row, int count, char* destination);

// Writes the CP437 bytes of `text` at (column, row) in the attribute and leaves the
// cursor after the last one; text that would pass column 80 continues on the next row,
// text past the last cell is dropped.
void PutText(VideoMemory& video, int column, int row, uint8_t attribute, std::string_view text);
// printf-style formatted output at a position.
void PutFormatted(VideoMemory& video, int column, int row, uint8_t attribute, const char* format,
                  ...) __attribute__((format(printf, 5, 6)));

void SetCursor(VideoMemory& video, int column, int row);
void SetCursorShape(VideoMemory& video, CursorShape shape);

// Writes the time of day as "%02d:%02d:%02d" at (column, row) in the frame's text
// attribute when the seconds differ from those last written; returns 1 when written.
int ShowClock(Frame& frame, int column, int row);
// Counts calls; every call that brings the count above 10 sounds 500 Hz 60 ms, then
// 350 Hz 60 ms, and sets the count back to 0.
void LimitBeep(Frame& frame);
void TwoToneBeep(Frame& frame, int f1, int d1, int f2, int d2);
// Waits the given milliseconds without spinning (presenting the screen meanwhile).
void WaitMilliseconds(Frame& frame, int milliseconds);

}  // namespace morva
