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
// Copies cells saved by SaveRectangle back to the same rectangle.
void RestoreRectangle(VideoMemory& video, int left, int top, int right, int bottom,
                      const uint8_t* source);

// Writes a double-line frame of (w + 1) x (h + 2) cells into `destination` as image
// cells (character, attribute pairs), row by row.
void BuildBox(int inner_width, int inner_height, uint8_t attribute, uint8_t* destination);

// Writes `count` copies of the 16-bit cell value (character low, attribute high),
// starting at (column, row) and running on across rows.
void FillCells(VideoMemory& video, int column, int row, uint16_t cell, int count);
// Gives `count` cells from (left, row) on the attribute, keeping their characters.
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

// Moves the text cursor to (column, row).
void SetCursor(VideoMemory& video, int column, int row);
// Hides the text cursor (kNone) or shows the normal underline cursor (kNormal).
void SetCursorShape(VideoMemory& video, CursorShape shape);
// Clears the whole screen to blanks in the attribute and puts the cursor at (1, 1).
void ClearScreen(VideoMemory& video, uint8_t attribute);

// Reads one key without the editor's Ctrl addition; returns its KeyCode, or 0 at once
// when no key is waiting.
uint16_t ReadKey(Frame& frame);

// Writes the file name into the title field of the frame's editor menu line (columns
// 50 to 69) in the plain editor layout: up to 20 characters in 0x71, the rest of the
// field blanks (the character of column 49) that keep their attribute. In the
// assembler layout the name is not shown and the line is left as it is. In both, the
// terminal's title shows "MORVA - " and the name.
void PutFileNameInTitle(Frame& frame, std::string_view name);

// Saves the cell under the text cursor and the one to its right, so that a break can
// put them back; the editor loop calls it before each keyboard poll.
void SaveCursorCells(Frame& frame);
// Puts back the two cells saved by SaveCursorCells, at the position they were saved
// from; nothing happens when none were saved.
void RestoreSavedCursorCells(Frame& frame);

// Writes the time of day as "%02d:%02d:%02d" at (column, row) in the frame's text
// attribute when the seconds differ from those last written; returns 1 when written.
int ShowClock(Frame& frame, int column, int row);
// Counts calls; every call that brings the count above 10 sounds 500 Hz 60 ms, then
// 350 Hz 60 ms, and sets the count back to 0.
void LimitBeep(Frame& frame);
// Sounds f1 Hz for d1 ms, waits 5 ms, then sounds f2 Hz for d2 ms.
void TwoToneBeep(Frame& frame, int f1, int d1, int f2, int d2);
// Waits the given milliseconds without spinning (presenting the screen meanwhile).
void WaitMilliseconds(Frame& frame, int milliseconds);

}  // namespace morva
