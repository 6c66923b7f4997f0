// The editor's key bindings: one table from KeyCode to command, the commands for
// movement, the marked block and the clipboard, typing, line editing and the function
// keys, and the continuation each leaves for the editor loop.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "frame/fatal_exit.h"
#include "frame/key_codes.h"
#include "frame/notices.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/screen_images.h"
#include "platform/cp437.h"

namespace morva {
namespace {

struct Context {
  Frame& frame;
  EditorState& state;
  AssemblerState& assembler;
  EditorHooks& hooks;
  uint8_t shift;

  uint8_t* bytes() { return CurrentBuffer(frame, state).data(); }
  uint8_t At(size_t position) {
    const SourceBuffer& buffer = CurrentBuffer(frame, state);
    return position < buffer.block.size() ? buffer.data()[position] : 0;
  }
  // Exactly one Shift key held, no Ctrl and no Alt.
  bool ShiftHeld() const { return shift == kShiftRight || shift == kShiftLeft; }
  bool AssemblerLayout() const { return frame.InAssemblerLayout(); }
};

bool IsLineEnd(uint8_t byte) {
  return byte == kCarriageReturn || byte == kLineFeed;
}
bool IsWordCharacter(uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z') || byte == '_';
}

// The first CR, LF or the text end at or after the position.
size_t LineEnd(Context& c, size_t position) {
  while (position < c.state.text_end && !IsLineEnd(c.At(position))) ++position;
  return position;
}

// Removes the bytes from `from` to `to` and moves the block marks behind them.
Continuation CutRange(Context& c, size_t from, size_t to) {
  EditorState& s = c.state;
  s.modified = true;
  size_t removed = DeleteRange(c.frame, s, from, to);
  if (s.block_start > to) s.block_start -= removed;
  if (s.block_end > to) s.block_end -= removed;
  s.text_changed = true;
  s.last_drawn_line = 0;
  return Continuation::kRecount;
}

// Del at the cursor: one line end goes, a CR LF pair as one, joining the lines. The
// LF added behind a last line that has none in the file stays: nothing follows it.
void DeleteAtCursor(Context& c) {
  EditorState& s = c.state;
  if (AtAddedLineEnd(s, s.cursor)) return;
  if (c.At(s.cursor) == kCarriageReturn && s.cursor + 1 < s.text_end &&
      c.At(s.cursor + 1) == kLineFeed && !AtAddedLineEnd(s, s.cursor + 1)) {
    DeleteRange(c.frame, s, s.cursor, s.cursor + 2);
    if (s.block_start > s.cursor) s.block_start -= std::min<size_t>(2, s.block_start - s.cursor);
    if (s.block_end > s.cursor) s.block_end -= std::min<size_t>(2, s.block_end - s.cursor);
  } else {
    DeleteByte(c.frame, s);
  }
  CursorColumn(c.frame, s);
}

Continuation Delete(Context& c) {
  EditorState& s = c.state;
  s.modified = true;
  if (c.ShiftHeld() && s.block_end > s.block_start) {
    // The block goes only when the clipboard could take it, so nothing is lost.
    if (!CopyBlockToClipboard(c.frame, s)) return Continuation::kNormal;
    DeleteRange(c.frame, s, s.block_start, s.block_end);
    s.block_end = s.block_start;
  } else {
    DeleteAtCursor(c);
  }
  s.text_changed = true;
  s.last_drawn_line = 0;
  s.modified = true;
  return Continuation::kRecount;
}

Continuation Backspace(Context& c) {
  EditorState& s = c.state;
  if (s.column == 1) {
    uint8_t saved_shift = c.shift;
    c.shift = 0;
    Continuation next = Delete(c);
    c.shift = saved_shift;
    return next;
  }
  if (s.cursor <= LineStart(c.frame, s, s.line)) {
    // Only blank space beyond an empty line's end lies to the left: the cursor moves
    // back without joining this line with the one above.
    --s.column;
    return Continuation::kRecount;
  }
  --s.cursor;
  CursorColumn(c.frame, s);
  uint8_t saved_shift = c.shift;
  c.shift = 0;
  Continuation next = Delete(c);
  c.shift = saved_shift;
  return next;
}

// The one message for an insertion the text cannot take.
void ReportTextFull(Context& c) {
  ShowEditorNotice(c.frame, MessageText(Message::kTextFull, c.frame.language));
}

Continuation Enter(Context& c) {
  EditorState& s = c.state;
  s.text_changed = true;
  size_t line_start = LineStart(c.frame, s, s.line);
  s.modified = true;
  const bool crlf = s.line_ending == LineEnding::kCrLf;
  if (!EnsureRoom(c.frame, s,
                  (crlf ? 2 : 1) + (s.cursor > s.text_end ? s.cursor - s.text_end : 0))) {
    ReportTextFull(c);
    return Continuation::kNormal;
  }
  size_t split = s.cursor;
  // The line end the document already uses.
  if (crlf) InsertByte(c.frame, s, kCarriageReturn);
  InsertByte(c.frame, s, kLineFeed);
  if (s.autoindent) {
    unsigned column = 1;
    int countdown = 8;
    // The copies go in after the split, so the walk over the old line's indent is not
    // disturbed by them.
    for (size_t p = line_start; p < split && (c.At(p) == kTab || c.At(p) == ' '); ++p) {
      uint8_t byte = c.At(p);
      if (!InsertByte(c.frame, s, byte)) {
        ReportTextFull(c);
        break;
      }
      if (byte == kTab) {
        column += countdown;
        countdown = 8;
      } else {
        ++column;
        if (--countdown == 0) countdown = 8;
      }
    }
    s.column = static_cast<uint16_t>(column);
  } else {
    s.column = 1;
  }
  ++s.line;
  ++s.screen_row;
  s.last_drawn_line = 0;
  return Continuation::kRecount;
}

Continuation MarkWord(Context& c) {
  EditorState& s = c.state;
  if (IsLineEnd(c.At(s.cursor))) return Continuation::kPass;
  size_t start = s.cursor;
  // The zero byte and LF before the text start end the backward walk.
  while (start > 0 && IsWordCharacter(c.At(start))) --start;
  s.block_start = start + 1;
  size_t end = s.cursor;
  while (end < s.text_end && IsWordCharacter(c.At(end))) ++end;
  s.block_end = end;
  s.last_drawn_line = 0;
  return Continuation::kNormal;
}

Continuation ExitEditor(Context& c) {
  if (c.state.modified) {
    SaveResult result = c.hooks.SaveFile(SaveMode::kVerify);
    if (result == SaveResult::kCancelled) return Continuation::kNormal;
    // A save that failed has been reported; leaving now would lose the text.
    if (result == SaveResult::kNotSaved) return Continuation::kNormal;
  }
  NormalExit(c.frame);
}

// Up and Down share their Shift part: the block runs from where it was to the cursor.
void ExtendBlockVertically(Context& c) {
  EditorState& s = c.state;
  if (!c.ShiftHeld()) return;
  if (s.block_end != s.cursor) s.block_start = s.cursor;
  s.cursor = PositionAtColumn(c.frame, s, s.column, s.line, Pad::kNo);
  s.block_end = s.cursor;
}

Continuation Up(Context& c) {
  EditorState& s = c.state;
  if (c.frame.run_state == RunState::kRunning) c.frame.run_state = RunState::kEditing;
  if (s.line <= 1) {
    LimitBeep(c.frame);
    return Continuation::kNormal;
  }
  --s.screen_row;
  --s.line;
  ExtendBlockVertically(c);
  return Continuation::kNormal;
}

Continuation Down(Context& c) {
  EditorState& s = c.state;
  if (c.frame.run_state == RunState::kRunning) c.frame.run_state = RunState::kEditing;
  if (s.line >= s.line_count) {
    LimitBeep(c.frame);
    return Continuation::kNormal;
  }
  ++s.line;
  ++s.screen_row;
  ExtendBlockVertically(c);
  return Continuation::kNormal;
}

// A click in the source window puts the cursor on the cell clicked (below the last
// line: on the last line); a run stops as with the cursor keys. Elsewhere nothing.
Continuation Click(Context& c) {
  EditorState& s = c.state;
  const int column = s.mouse_column;
  const int row = s.mouse_row;
  if (column < s.window_left || column >= s.window_left + s.window_width || row < s.window_top ||
      row >= s.window_top + s.window_height) {
    // On the debugger screen a click on a panel's caption says what it shows.
    if (c.AssemblerLayout()) c.hooks.HelpOnPanel(column, row);
    return Continuation::kNormal;
  }
  if (c.frame.run_state == RunState::kRunning) c.frame.run_state = RunState::kEditing;
  const int first_line = s.line - s.screen_row + 1;
  const int line = std::min<int>(first_line + row - s.window_top, s.line_count);
  s.screen_row += line - s.line;
  s.line = static_cast<uint16_t>(line);
  s.column = static_cast<uint16_t>(std::clamp(column - s.window_left + s.horizontal_scroll, 1, 80));
  return Continuation::kNormal;
}

// The wheel moves the text by three lines under the cursor's row.
Continuation Wheel(Context& c, int lines) {
  EditorState& s = c.state;
  if (c.frame.run_state == RunState::kRunning) c.frame.run_state = RunState::kEditing;
  s.line = static_cast<uint16_t>(std::clamp(s.line + lines, 1, static_cast<int>(s.line_count)));
  return Continuation::kNormal;
}

Continuation Left(Context& c) {
  EditorState& s = c.state;
  if (s.column <= 1) {
    LimitBeep(c.frame);
    return Continuation::kNormal;
  }
  if (IsLineEnd(c.At(s.cursor)) || s.cursor <= LineStart(c.frame, s, s.line)) {
    --s.column;
  } else {
    --s.cursor;
    CursorColumn(c.frame, s);
  }
  if (c.ShiftHeld()) {
    if (s.block_start != s.block_end && s.block_end > s.cursor) s.block_end = s.cursor;
    s.last_drawn_line = 0;
  }
  return Continuation::kNormal;
}

Continuation Right(Context& c) {
  EditorState& s = c.state;
  if (s.column > 79) {
    LimitBeep(c.frame);
    return Continuation::kNormal;
  }
  if (c.ShiftHeld() && s.block_end != s.cursor) s.block_start = s.cursor;
  if (IsLineEnd(c.At(s.cursor)) || s.cursor >= s.text_end) {
    // Into the space beyond the line's end (or the text's end).
    ++s.column;
  } else {
    ++s.cursor;
    CursorColumn(c.frame, s);
  }
  if (c.ShiftHeld()) {
    s.block_end = s.cursor;
    s.last_drawn_line = 0;
  }
  return Continuation::kNormal;
}

Continuation End(Context& c, bool with_shift_part) {
  EditorState& s = c.state;
  if (with_shift_part && c.ShiftHeld()) {
    if (s.block_start == s.block_end) s.block_start = s.cursor;
    s.block_end = LineEnd(c, s.cursor);
    s.last_drawn_line = 0;
  }
  s.cursor = LineEnd(c, LineStart(c.frame, s, s.line));
  CursorColumn(c.frame, s);
  return Continuation::kNormal;
}

Continuation PageUp(Context& c) {
  EditorState& s = c.state;
  if (s.line > s.window_height) {
    s.line = static_cast<uint16_t>(s.line - s.window_height);
  } else {
    s.line = 1;
    s.screen_row = 1;
  }
  return Continuation::kPass;
}

Continuation PageDown(Context& c) {
  EditorState& s = c.state;
  int line = s.line + s.window_height;
  if (line + 3 > s.line_count) line = std::max(1, s.line_count - 3);
  s.line = static_cast<uint16_t>(line);
  return Continuation::kNormal;
}

Continuation ToggleInsert(Context& c) {
  // The Ins key's own auto-repeat may already wait behind it; it is dispatched as the
  // next key instead of being waited out.
  EditorState& s = c.state;
  if (s.insert_mode) {
    PutText(c.frame.video(), 60, 1, kBlackOnGrey, "   ");
    s.insert_mode = false;
  } else {
    PutText(c.frame.video(), 60, 1, kBlackOnGrey, "INS");
    s.insert_mode = true;
  }
  return Continuation::kNormal;
}

Continuation ToggleListing(Context& c) {
  EditorState& s = c.state;
  if (!c.AssemblerLayout()) return Continuation::kNormal;
  s.listing_width = s.listing_width == 11 ? 0 : 11;
  if (s.listing_width != 0) {
    s.window_left = s.listing_width + 2;
    s.window_width = 56 - s.listing_width;
  } else {
    s.window_left = 1;
    s.window_width = 57;
  }
  return FullRedraw(c.frame, s, c.hooks);
}

Continuation Find(Context& c, char entry_letter) {
  EditorState& s = c.state;
  int line = c.hooks.FindDialog(entry_letter);
  if (line > 0) s.line = static_cast<uint16_t>(line);
  CursorColumn(c.frame, s);
  return Continuation::kNormal;
}

// Fills the space from the text end up to (not including) the position with blanks.
bool FillUpTo(Context& c, size_t position) {
  EditorState& s = c.state;
  if (position <= s.text_end) return true;
  size_t fill = position - s.text_end;
  if (!EnsureRoom(c.frame, s, fill)) return false;
  std::vector<uint8_t> blanks(fill, ' ');
  ReplaceBytes(c.frame, s, s.text_end, 0, blanks);
  return true;
}

Continuation Paste(Context& c) {
  EditorState& s = c.state;
  WorkArea& work = c.frame.work_area;
  size_t length = work.clipboard_end - kClipboardAreaOffset;
  if (length == 0) return Continuation::kNormal;
  s.text_changed = true;
  s.last_drawn_line = 0;
  if (!EnsureRoom(c.frame, s, length + s.column)) {
    ReportTextFull(c);
    return Continuation::kNormal;
  }
  s.cursor = PositionAtColumn(c.frame, s, s.column, s.line, Pad::kYes);
  if (!FillUpTo(c, s.cursor) || !EnsureRoom(c.frame, s, length)) {
    ReportTextFull(c);
    return Continuation::kRecount;
  }
  ReplaceBytes(c.frame, s, s.cursor, 0, std::span<const uint8_t>(work.ClipboardArea(), length));
  s.block_start = s.cursor;
  s.block_end = s.cursor + length;
  s.modified = true;
  return Continuation::kRecount;
}

// The text of a bracketed paste as the document holds it: every line end (CR, LF or
// CR LF) becomes the document's own, UTF-8 becomes the screen's character set ('?' for
// a character it has not), TABs stay, other control characters go.
std::vector<uint8_t> PastedBytes(const std::string& text, LineEnding ending) {
  std::vector<uint8_t> out;
  out.reserve(text.size() + text.size() / 16);
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte == kCarriageReturn || byte == kLineFeed) {
      if (ending == LineEnding::kCrLf) out.push_back(kCarriageReturn);
      out.push_back(kLineFeed);
      i += (byte == kCarriageReturn && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (byte < 0x80) {
      if (byte >= 0x20 && byte != 0x7F) out.push_back(byte);
      if (byte == kTab) out.push_back(kTab);
      ++i;
      continue;
    }
    size_t run = i;
    while (run < text.size() && static_cast<uint8_t>(text[run]) >= 0x80) ++run;
    std::vector<uint8_t> converted = Utf8ToCp437(std::string_view(text).substr(i, run - i));
    out.insert(out.end(), converted.begin(), converted.end());
    i = run;
  }
  return out;
}

// A bracketed paste: the text goes in at the cursor exactly as given, in one edit,
// without indent or column limit; the cursor stands after it.
Continuation BracketedPaste(Context& c) {
  EditorState& s = c.state;
  std::vector<uint8_t> bytes = PastedBytes(c.frame.console.PastedText(), s.line_ending);
  if (bytes.empty()) return Continuation::kNormal;
  if (!EnsureRoom(c.frame, s, bytes.size() + s.column)) {
    ReportTextFull(c);
    return Continuation::kNormal;
  }
  s.cursor = PositionAtColumn(c.frame, s, s.column, s.line, Pad::kYes);
  if (!FillUpTo(c, s.cursor)) {
    ReportTextFull(c);
    return Continuation::kRecount;
  }
  size_t at = s.cursor;
  ReplaceBytes(c.frame, s, at, 0, bytes);
  if (s.block_start >= at) s.block_start += bytes.size();
  if (s.block_end > at) s.block_end += bytes.size();
  s.cursor = at + bytes.size();
  size_t lines = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), kLineFeed));
  s.line = static_cast<uint16_t>(LineOf(c.frame, s, s.cursor));
  s.screen_row = static_cast<int>(std::min<size_t>(static_cast<size_t>(s.screen_row) + lines,
                                                   static_cast<size_t>(s.window_height)));
  CursorColumn(c.frame, s);
  s.text_changed = true;
  s.last_drawn_line = 0;
  s.modified = true;
  return Continuation::kRecount;
}

Continuation UndoCommand(Context& c) {
  if (!Undo(c.frame, c.state)) LimitBeep(c.frame);
  return Continuation::kRecount;
}

Continuation RedoCommand(Context& c) {
  if (!Redo(c.frame, c.state)) LimitBeep(c.frame);
  return Continuation::kRecount;
}

Continuation Cut(Context& c) {
  EditorState& s = c.state;
  if (s.block_end <= s.block_start) return Continuation::kNormal;
  if (!CopyBlockToClipboard(c.frame, s)) return Continuation::kNormal;
  size_t from = s.block_start;
  size_t to = s.block_end;
  s.block_start = s.block_end;
  return CutRange(c, from, to);
}

// Typing a printable character or a TAB.
Continuation Type(Context& c, uint8_t character) {
  EditorState& s = c.state;
  s.text_changed = true;
  s.last_drawn_line = 0;
  s.modified = true;
  MarkTypingStep(s);
  s.cursor = PositionAtColumn(c.frame, s, s.column, s.line, Pad::kYes);
  uint8_t* bytes = c.bytes();
  bool at_text = s.cursor < s.text_end;
  if (s.column >= s.window_width - 1) {
    // The line is full: the last column takes the character in place of an ordinary
    // one, but a line end or the text's end byte is never overwritten.
    if (at_text && !IsLineEnd(bytes[s.cursor]) && bytes[s.cursor] != kEndOfFileMark) {
      ReplaceBytes(c.frame, s, s.cursor, 1, std::span<const uint8_t>(&character, 1));
    }
    TwoToneBeep(c.frame, 750, 20, 400, 10);
    return Continuation::kPass;
  }
  if (!s.insert_mode && at_text && bytes[s.cursor] != kEndOfFileMark &&
      !AtAddedLineEnd(s, s.cursor)) {
    // Overwriting a line end joins two lines, so the lines are counted again.
    bool joins = IsLineEnd(bytes[s.cursor]);
    ReplaceBytes(c.frame, s, s.cursor, 1, std::span<const uint8_t>(&character, 1));
    KeepLastLineEnded(c.frame, s);
    ++s.cursor;
    CursorColumn(c.frame, s);
    return joins ? Continuation::kRecount : Continuation::kPass;
  }
  if (!InsertByte(c.frame, s, character)) {
    ReportTextFull(c);
    return Continuation::kNormal;
  }
  CursorColumn(c.frame, s);
  return Continuation::kNormal;
}

// Shift-F9 and Shift-F7: the program runs at full speed from the cursor's line (or,
// for step over on a line that is not a call, the line is stepped as F7 steps it).
Continuation Go(Context& c, EditorHooks::GoKind kind) {
  if (!c.AssemblerLayout() || c.frame.run_state == RunState::kGoing) {
    RefusedBeep(c.frame);
    return Continuation::kNormal;
  }
  c.frame.run_state = RunState::kEditing;
  if (!AssembleBeforeGo(c.frame, c.state, c.assembler, c.hooks)) return Continuation::kNormal;
  switch (c.hooks.StartGo(c.state.line, kind, BreakpointLines(c.frame, c.state))) {
    case EditorHooks::kGoStarted:
      c.frame.run_state = RunState::kGoing;
      break;
    case EditorHooks::kGoSingleStep:
      c.frame.run_state = RunState::kSingleStep;
      break;
    default:
      RefusedBeep(c.frame);
      break;
  }
  return Continuation::kNormal;
}

// Alt-E and Alt-R in the debugger layout: a stepping run stops first, since the chip's
// memory or registers change between two of its steps.
Continuation EditOnChip(Context& c, void (EditorHooks::*edit)()) {
  if (!c.AssemblerLayout() || c.frame.run_state == RunState::kGoing) {
    RefusedBeep(c.frame);
    return Continuation::kNormal;
  }
  c.frame.run_state = RunState::kEditing;
  (c.hooks.*edit)();
  return Continuation::kNormal;
}

Continuation RamReader(Context& c) {
  EditorState& s = c.state;
  c.hooks.RamReader();
  if (c.AssemblerLayout()) return FullRedraw(c.frame, s, c.hooks);
  DrawImage(c.frame.video(), c.frame.editor_menu_line, 1, 1);
  DrawImage(c.frame.video(), EditorBottomLineImage(), 1, 25);
  c.frame.memory_dump = MemoryDump::kNone;
  s.last_drawn_line = 0;
  return Continuation::kFullRedraw;
}

Continuation AssembleNow(Context& c) {
  if (c.frame.TargetPresent()) {
    Assemble(c.frame, c.state, c.assembler);
  } else if (!c.frame.InAssemblerLayout()) {
    c.hooks.ExternalAssembler();
    // The tool (or the notice that it could not start) wrote over the whole screen.
    DrawImage(c.frame.video(), c.frame.editor_menu_line, 1, 1);
    DrawImage(c.frame.video(), EditorBottomLineImage(), 1, 25);
    c.state.last_drawn_line = 0;
    return Continuation::kFullRedraw;
  }
  return Continuation::kNormal;
}

using Command = Continuation (*)(Context&);

struct Binding {
  uint16_t key_code;
  Command command;
};

// The binding table; printable characters and TAB are typed, every other key falls
// through to the file keys.
constexpr std::array kBindings = {
    Binding{key::kBackspace, Backspace},
    Binding{key::kEnter, Enter},
    Binding{key::kBreak,
            [](Context& c) {
              CopyBlockToClipboard(c.frame, c.state);
              return Continuation::kNormal;
            }},
    Binding{key::kAltF,
            [](Context& c) {
              return c.hooks.FilesMenu() == FileKeyResult::kFileOpened ? Continuation::kRestart
                                                                       : Continuation::kNormal;
            }},
    Binding{key::kAltX, ExitEditor},
    Binding{key::kAltM, MarkWord},
    Binding{key::kF1,
            [](Context& c) {
              c.hooks.HelpViewer();
              return Continuation::kNormal;
            }},
    Binding{key::kF2,
            [](Context& c) {
              // The modified mark goes only when the file was really written.
              if (c.hooks.SaveFile(SaveMode::kPlain) == SaveResult::kSaved)
                c.state.modified = false;
              c.state.text_changed = false;
              return Continuation::kNormal;
            }},
    Binding{key::kF4,
            [](Context& c) {
              if (c.AssemblerLayout()) c.hooks.ToggleSignedDisplay();
              return Continuation::kNormal;
            }},
    Binding{key::kF6, RamReader},
    Binding{key::kF7,
            [](Context& c) {
              c.frame.run_state = RunState::kSingleStep;
              return Continuation::kNormal;
            }},
    Binding{key::kF8,
            [](Context& c) {
              c.hooks.ResetTarget();
              if (c.frame.run_state == RunState::kGoing) c.frame.run_state = RunState::kEditing;
              Assemble(c.frame, c.state, c.assembler);
              c.frame.memory_dump = MemoryDump::kNone;
              return Continuation::kNormal;
            }},
    Binding{key::kF9,
            [](Context& c) {
              c.frame.run_state =
                  c.frame.run_state == RunState::kRunning ? RunState::kEditing : RunState::kRunning;
              return Continuation::kNormal;
            }},
    Binding{key::kF10,
            [](Context& c) {
              if (c.AssemblerLayout()) c.hooks.ToggleMemoryPanel();
              return Continuation::kNormal;
            }},
    Binding{key::kF12,
            [](Context& c) {
              if (!c.AssemblerLayout() || !ToggleBreakpoint(c.frame, c.state)) RefusedBeep(c.frame);
              c.state.last_drawn_line = 0;
              return Continuation::kNormal;
            }},
    Binding{key::kShiftF9, [](Context& c) { return Go(c, EditorHooks::GoKind::kGo); }},
    Binding{key::kShiftF7, [](Context& c) { return Go(c, EditorHooks::GoKind::kStepOver); }},
    Binding{key::kAltD,
            [](Context& c) {
              if (!c.AssemblerLayout() || !c.hooks.DisassemblyWindow()) RefusedBeep(c.frame);
              return Continuation::kNormal;
            }},
    Binding{key::kAlt0,
            [](Context& c) {
              if (c.AssemblerLayout()) c.hooks.ResetCycleCounter();
              return Continuation::kNormal;
            }},
    Binding{key::kAltE, [](Context& c) { return EditOnChip(c, &EditorHooks::EditMemory); }},
    Binding{key::kAltR, [](Context& c) { return EditOnChip(c, &EditorHooks::SetRegister); }},
    Binding{key::kAltG,
            [](Context& c) {
              if (c.AssemblerLayout()) c.hooks.AskMemoryPanelAddress();
              return Continuation::kNormal;
            }},
    Binding{key::kHome,
            [](Context& c) {
              c.state.column = 1;
              c.state.horizontal_scroll = 1;
              return Continuation::kNormal;
            }},
    Binding{key::kUp, Up},
    Binding{key::kMouseClick, Click},
    Binding{key::kMouseWheelUp, [](Context& c) { return Wheel(c, -3); }},
    Binding{key::kMouseWheelDown, [](Context& c) { return Wheel(c, 3); }},
    Binding{key::kPgUp, PageUp},
    Binding{key::kLeft, Left},
    Binding{key::kRight, Right},
    Binding{key::kEnd, [](Context& c) { return End(c, true); }},
    Binding{key::kDown, Down},
    Binding{key::kPgDn, PageDown},
    Binding{key::kIns, ToggleInsert},
    Binding{key::kDel, Delete},
    Binding{key::kShiftF10,
            [](Context& c) {
              c.state.show_control_characters = !c.state.show_control_characters;
              c.state.last_drawn_line = 0;
              return Continuation::kNormal;
            }},
    Binding{key::kF11, ToggleListing},
    Binding{key::kCtrlB,
            [](Context& c) {
              c.state.block_start = c.state.cursor;
              c.state.last_drawn_line = 0;
              return Continuation::kDraw;
            }},
    Binding{key::kCtrlE,
            [](Context& c) {
              c.state.block_end = c.state.cursor;
              c.state.last_drawn_line = 0;
              return Continuation::kDraw;
            }},
    Binding{key::kCtrlH,
            [](Context& c) {
              c.state.block_start = c.state.block_end;
              c.state.last_drawn_line = 0;
              return Continuation::kDraw;
            }},
    Binding{key::kCtrlI, [](Context& c) { return Find(c, 'I'); }},
    Binding{key::kCtrlL, [](Context& c) { return Find(c, 'L'); }},
    Binding{key::kCtrlQ, [](Context& c) { return Find(c, 'Q'); }},
    Binding{key::kCtrlV, Paste},
    Binding{key::kCtrlX, Cut},
    Binding{key::kCtrlY,
            [](Context& c) {
              size_t from = LineStart(c.frame, c.state, c.state.line);
              size_t to = LineStart(c.frame, c.state, c.state.line + 1u);
              return CutRange(c, from, to);
            }},
    Binding{key::kCtrlF9, AssembleNow},
    Binding{key::kCtrlZ, UndoCommand},
    Binding{key::kCtrlR, RedoCommand},
    Binding{key::kPaste, BracketedPaste},
    Binding{key::kCtrlRightEditor, [](Context& c) { return End(c, false); }},
    Binding{key::kCtrlPgDnEditor,
            [](Context& c) {
              EditorState& s = c.state;
              s.line = s.line_count;
              s.screen_row = s.line > s.window_height ? 10 : s.line;
              return Continuation::kPass;
            }},
    Binding{key::kCtrlPgUpEditor,
            [](Context& c) {
              c.state.line = 1;
              c.state.screen_row = 1;
              c.state.last_drawn_line = 0;
              return Continuation::kPass;
            }},
};

}  // namespace

bool CopyBlockToClipboard(Frame& frame, EditorState& state) {
  if (state.block_end <= state.block_start) return false;
  size_t length = state.block_end - state.block_start;
  const SourceBuffer& buffer = CurrentBuffer(frame, state);
  // The LF added behind a last line without one is not the file's; it is not copied.
  if (state.added_line_end && state.block_end >= state.text_end && length > 0) --length;
  if (length > kClipboardAreaSize || state.block_end > buffer.block.size()) {
    LimitBeep(frame);
    return false;
  }
  WorkArea& work = frame.work_area;
  if (length == 0) return false;
  std::memcpy(work.ClipboardArea(), buffer.data() + state.block_start, length);
  work.clipboard_end = kClipboardAreaOffset + length;
  return true;
}

Continuation FullRedraw(Frame& frame, EditorState& state, EditorHooks& hooks) {
  frame.memory_dump = MemoryDump::kNone;
  DrawImage(frame.video(), MainScreenImage(frame.language), 1, 1);
  frame.notice_shown = false;
  // The image holds sample values; the panels show the real ones again.
  ShowLinkLine(frame);
  hooks.RedrawPanels();
  state.text_changed = true;
  state.last_drawn_line = 0;
  return Continuation::kFullRedraw;
}

Continuation Dispatch(Frame& frame, EditorState& state, AssemblerState& assembler,
                      EditorHooks& hooks, uint16_t key_code, uint8_t shift_state) {
  Context context{frame, state, assembler, hooks, shift_state};
  for (const Binding& binding : kBindings) {
    if (binding.key_code == key_code) return binding.command(context);
  }
  if (key_code == key::kTab || (key_code >= 32 && key_code <= 126)) {
    return Type(context, static_cast<uint8_t>(key_code));
  }
  return Continuation::kNormal;
}

}  // namespace morva
