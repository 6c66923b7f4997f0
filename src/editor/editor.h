// The editor: the text buffer with its line addressing and edit primitives, the view
// of the source and listing windows, the key dispatch and the editor loop with its
// file set-up and background scheduler. This is the header other subsystems include.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "assembler/assembler.h"
#include "editor/editor_hooks.h"
#include "editor/editor_state.h"
#include "frame/frame.h"

namespace morva {

// ---- Text buffer and line addressing (text_buffer.cpp) -------------------------

// Largest block a text buffer may grow to; insertions beyond it are refused.
constexpr size_t kSourceBlockMax = 65000;
// A text buffer grows by this much when an insertion needs room.
constexpr size_t kSourceBlockGrowth = 5000;
constexpr uint8_t kEndOfFileMark = 0x1A;

enum class Pad : uint8_t { kNo, kYes };

// The SourceBuffer the editor works on now.
SourceBuffer& CurrentBuffer(Frame& frame, const EditorState& state);
const SourceBuffer& CurrentBuffer(const Frame& frame, const EditorState& state);

// Offset of the first byte of line n (n >= 1); each LF search looks at 256 bytes at
// most, so a longer line counts as several lines.
size_t LineStart(const Frame& frame, const EditorState& state, unsigned line);
// Number of the line holding the position.
unsigned LineOf(const Frame& frame, const EditorState& state, size_t position);
// The line count: an empty text counts 1, the LF appended by the loader does not count.
uint16_t CountLines(const Frame& frame, const EditorState& state);
// The display column of the cursor (tabs every 8 columns); also stored in state.column.
uint16_t CursorColumn(const Frame& frame, EditorState& state);
// Offset of the byte shown at display column `column` of `line`. With Pad::kYes the
// positions beyond the line's end are first filled with TABs and blanks and the cursor
// is left after them (fewer when the buffer has no room).
size_t PositionAtColumn(Frame& frame, EditorState& state, unsigned column, unsigned line, Pad pad);
// Inserts c at the cursor and moves the cursor past it; the block follows. Returns
// false (nothing changed) when the buffer cannot hold one more byte.
bool InsertByte(Frame& frame, EditorState& state, uint8_t c);
// Deletes the byte at the cursor unless it is the end-of-file mark or the text end.
void DeleteByte(Frame& frame, EditorState& state);
// Deletes the bytes from `from` up to `to` (clipped to the text end); returns how many
// went. The caller adjusts the block and the cursor.
size_t DeleteRange(Frame& frame, EditorState& state, size_t from, size_t to);
// Makes room for `count` more bytes after the text end and its end byte, growing the
// block up to kSourceBlockMax; false when that is not possible.
bool EnsureRoom(Frame& frame, EditorState& state, size_t count);

// ---- View (view.cpp) -------------------------------------------------------------

// A marked range of the drawn text, as offsets into the span given to DrawWindow.
struct BlockRange {
  size_t start{0};
  size_t end{0};
};

// Keeps the cursor inside the window and redraws the source (and listing) window when
// the line or horizontal scroll changed or a redraw was forced; returns the cursor's
// screen row (1..25).
int RefreshView(Frame& frame, EditorState& state);
// Draws `height` rows of `text` from line `first_line` (counted from 1 at the span's
// start) into the rectangle at (left, top), in the frame's text attribute, with the
// editor's horizontal scroll and control-character view; `highlight`, when given, is
// shown as the marked block. Returns 0, or -1 when nothing could be drawn.
int DrawWindow(Frame& frame, const EditorState& state, int left, int top, int height, int width,
               int first_line, std::span<const uint8_t> text, const BlockRange* highlight);
// Draws the listing window from `first_line` beside the source window.
void RedrawListingWindow(Frame& frame, const EditorState& state, int first_line);

// ---- Key dispatch (dispatch.cpp) -------------------------------------------------

// Where the editor loop goes on after a key: normal (the file keys see it, then the
// next pass), pass, draw, recount, full redraw (resynchronise the timer) or restart
// (file set-up of the current file name).
enum class Continuation : uint8_t { kNormal, kPass, kDraw, kRecount, kFullRedraw, kRestart };

// Acts on one KeyCode (with the Ctrl addition) and the shift state read with it.
Continuation Dispatch(Frame& frame, EditorState& state, AssemblerState& assembler,
                      EditorHooks& hooks, uint16_t key_code, uint8_t shift_state);
// Copies the marked block to the clipboard; a block larger than the clipboard is
// refused with the limit beep and the clipboard keeps its content. Returns true when copied.
bool CopyBlockToClipboard(Frame& frame, EditorState& state);
// Draws the debugger screen anew and forces a redraw and a re-assembly.
Continuation FullRedraw(Frame& frame, EditorState& state);

// ---- Editor loop (editor_loop.cpp) -----------------------------------------------

// Sets up the document named by frame.current_file_name: layout, target link, load,
// screen and first assembly.
void FileSetUp(Frame& frame, EditorState& state, AssemblerState& assembler, EditorHooks& hooks);
// Wipes the INFO box and assembles the MainBuffer's text; stores the assembled length.
void Assemble(Frame& frame, EditorState& state, AssemblerState& assembler);
// The program's single thread of control; leaves only through the fatal exit.
[[noreturn]] void EditorLoop(Frame& frame, EditorState& state, AssemblerState& assembler,
                             EditorHooks& hooks);
// Writes "LINE:%3d COL:%2d" at the layout's status position.
void ShowLineColumn(Frame& frame, const EditorState& state);

}  // namespace morva
