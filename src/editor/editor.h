// The editor: the text buffer with its line addressing and edit primitives, the view
// of the source and listing windows, the key dispatch and the editor loop with its
// file set-up and background scheduler. This is the header other subsystems include.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "assembler/assembler.h"
#include "editor/editor_hooks.h"
#include "editor/editor_messages.h"
#include "editor/editor_state.h"
#include "frame/frame.h"
#include "frame/palette.h"

namespace morva {

// ---- Breakpoints (breakpoints.cpp) ---------------------------------------------

constexpr uint8_t kBreakpointAttribute = kWhiteOnRed;  // a breakpoint's address

// One beep for a key that is refused (F12 on a line without code, typing while the
// program runs).
void RefusedBeep(Frame& frame);
// F12: sets or clears the breakpoint on the cursor's line of the MainBuffer's text.
// Returns false (nothing changes) when the line has no code in the listing.
bool ToggleBreakpoint(Frame& frame, EditorState& state);
// Returns whether 1-based line `line` of the MainBuffer's text has a breakpoint.
bool LineHasBreakpoint(const Frame& frame, const EditorState& state, int line);
// The 1-based lines with a breakpoint, ascending, each once.
std::vector<int> BreakpointLines(const Frame& frame, const EditorState& state);
// Called by every edit of the current buffer: `count` bytes inserted at `at`, or the
// bytes [from, to) about to be removed (still in the buffer).
void BreakpointsAfterInsert(EditorState& state, size_t at, size_t count);
void BreakpointsBeforeDelete(const Frame& frame, EditorState& state, size_t from, size_t to);
// Marks the breakpoints' lines in the listing window (or, while it is hidden, the
// source window's first column) for the rows from `first_line` on.
void MarkBreakpoints(Frame& frame, const EditorState& state, int first_line);

// ---- Text buffer and line addressing (text_buffer.cpp) -------------------------

// Longest text the editor keeps, the longest file a load accepts: what the editor can
// save, it can load again. Insertions beyond it are refused.
constexpr size_t kTextLengthMax = 60000;
// Largest block a text buffer may grow to.
constexpr size_t kSourceBlockMax = 65000;
// A text buffer grows by this much when an insertion needs room.
constexpr size_t kSourceBlockGrowth = 5000;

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
// Makes room for `count` more bytes of text, growing the block; false when the text
// would pass kTextLengthMax or the block cannot grow.
bool EnsureRoom(Frame& frame, EditorState& state, size_t count);
// Replaces `count` bytes at `position` by `inserted` in one move (the block marks are
// the caller's); recorded for undo. Nothing happens when the block cannot grow.
void ReplaceBytes(Frame& frame, EditorState& state, size_t position, size_t count,
                  std::span<const uint8_t> inserted);
// The bytes a save writes: the text without an added last LF.
std::span<const uint8_t> FileText(const Frame& frame, const EditorState& state);
// Ends a text whose last byte is not an LF with an added one (never written), so that
// the last line ends like every other and Enter there makes a reachable new line.
void KeepLastLineEnded(Frame& frame, EditorState& state);
// True when the position holds the added last LF.
bool AtAddedLineEnd(const EditorState& state, size_t position);

// ---- Undo and redo (undo.cpp) ----------------------------------------------------

// Every edit between BeginEditStep and the matching EndEditStep is undone and redone
// as one step; the calls nest, so a command that makes many edits (Replace All) wraps
// them in its own pair and stays one step inside the editor loop's step of the key.
void BeginEditStep(Frame& frame, EditorState& state);
void EndEditStep(Frame& frame, EditorState& state);
// Marks the open step as typing: consecutive typed characters become one step.
void MarkTypingStep(EditorState& state);
// Records one change for the open step (the text buffer's edits call this).
void RecordChange(EditorState& state, size_t position, std::span<const uint8_t> removed,
                  std::span<const uint8_t> inserted);
// Takes back the last step (true) or does nothing when there is none (false); the
// cursor and block go back to where they were before it.
bool Undo(Frame& frame, EditorState& state);
// Makes the last undone step again; false when there is none.
bool Redo(Frame& frame, EditorState& state);
// Forgets every step (a new document).
void ResetUndo(EditorState& state);
// Remembers the text as the one on disk: the modified mark is clear exactly while the
// text equals it.
void MarkTextSaved(const Frame& frame, EditorState& state);
// True when the text differs from the one last loaded or saved.
bool TextDiffersFromSaved(const Frame& frame, const EditorState& state);

// ---- Notices (editor_loop.cpp) ----------------------------------------------------

// Shows a notice (UTF-8 text, a file name in it included) until the next key.
void ShowEditorNotice(Frame& frame, std::string_view text);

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
// Draws the debugger screen anew, with the panels' last real values, and forces a
// redraw and a re-assembly.
Continuation FullRedraw(Frame& frame, EditorState& state, EditorHooks& hooks);
// Writes "TAVIN -> COM%d" on the bottom line while a target is linked.
void ShowLinkLine(Frame& frame);

// ---- Editor loop (editor_loop.cpp) -----------------------------------------------

// Sets up the document named by frame.current_file_name: layout, target link, load,
// screen and first assembly. A file the hooks refuse is not opened: the name goes back
// to the current document's, a notice says why, and the result is false.
bool FileSetUp(Frame& frame, EditorState& state, AssemblerState& assembler, EditorHooks& hooks);
// Wipes the INFO box, assembles the MainBuffer's text and shows the errors; stores the
// assembled length.
void Assemble(Frame& frame, EditorState& state, AssemblerState& assembler);
// Shows the first four errors in the INFO box ("Z:line text"), over what stands there
// (info_box_errors.cpp).
void ShowAssemblerErrors(Frame& frame, std::span<const AssemblerError> errors);
// Go and step over start the program at once, so what a step leaves to the idle slots
// happens here: a change still waiting for its assembly is assembled and the fresh
// assembly downloaded, so that the chip runs what the listing shows. Returns false, with
// the refusal notice, when the source has errors.
bool AssembleBeforeGo(Frame& frame, EditorState& state, AssemblerState& assembler,
                      EditorHooks& hooks);
// The program's single thread of control; leaves only through the fatal exit.
[[noreturn]] void EditorLoop(Frame& frame, EditorState& state, AssemblerState& assembler,
                             EditorHooks& hooks);
// Writes "LINE:%3d COL:%2d" at the layout's status position.
void ShowLineColumn(Frame& frame, const EditorState& state);

}  // namespace morva
