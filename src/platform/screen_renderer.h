// Presents the video memory to a terminal: a pure function from what the terminal
// shows now and the new video memory to the bytes that bring the terminal there.
// Only changed cells are sent; colours follow the PC attribute (SGR, optionally
// truecolor with the CGA palette), characters are code page 437 glyphs in UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/video_memory.h"

namespace morva {

// What the renderer knows the terminal shows.
struct TerminalFrame {
  // False when the terminal's contents are unknown (start, resize, after a child
  // program): the next render redraws everything.
  bool valid{false};
  std::array<uint16_t, kScreenColumns * kScreenRows> cells{};
  int cursor_column{1};
  int cursor_row{1};
  CursorShape cursor_shape{CursorShape::kNormal};
  // The PC attribute the terminal's SGR state stands for, or -1 when unknown.
  int attribute{-1};
  // What the terminal holds in its save slot (ESC 7): a spot away from the cursor that
  // was jumped to, with its colours, so that ESC 8 goes back there in two bytes (the
  // status line's counters change with nearly every key). Row 0: nothing known.
  int saved_column{0};
  int saved_row{0};
  int saved_attribute{-1};
  // The last far jump away from the cursor's row: a spot jumped to again goes into
  // the save slot.
  int far_column{0};
  int far_row{0};
};

struct RenderOptions {
  bool truecolor{false};
};

struct RenderResult {
  std::string bytes;
  TerminalFrame shown;  // what the terminal shows once the bytes are written
};

// The bytes that turn `shown` into `next` (cells, cursor position and visibility).
RenderResult RenderChanges(const TerminalFrame& shown, const VideoMemory& next,
                           const RenderOptions& options);

// The SGR sequence that switches the terminal from attribute `from` (-1: unknown
// state, resets first) to `to`; empty when nothing changes.
std::string AttributeSgr(int from, uint8_t to, bool truecolor);

// Appends the UTF-8 form of a code page 437 character.
void AppendGlyph(std::string& out, uint8_t character);

}  // namespace morva
