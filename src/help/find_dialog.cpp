// The Ctrl-Q menu, the FIND and FIND/REPLACE windows and FindNext. The windows are
// modal: they save the cells under the largest of them, own the keyboard until Enter
// or Esc, and put the cells back before they return.
#include "help/find_dialog.h"

#include <algorithm>
#include <cstring>

#include "editor/editor.h"
#include "frame/key_codes.h"
#include "frame/screen.h"
#include "frame/screen_images.h"
#include "help/dialog_keys.h"
#include "help/find_replace.h"

namespace morva {
namespace {

constexpr int kWindowLeft = 20;
constexpr int kWindowTop = 3;
constexpr int kSaveRight = 56;  // the FIND/REPLACE window is the largest: 37 x 5
constexpr int kSaveBottom = 7;
constexpr int kFieldFirstColumn = 30;
constexpr int kFieldLastColumn = kFieldFirstColumn + static_cast<int>(kFindFieldWidth) - 1;
constexpr int kFindRow = 4;
constexpr int kReplaceRow = 5;
constexpr int kWindowAttribute = 0x70;

bool IsPrintable(uint16_t code) {
  return code >= 32 && code <= 126;
}

// Reads a field's 15 cells and drops the trailing blanks.
std::string ReadField(Frame& frame, int row) {
  char cells[kFindFieldWidth + 1];
  ReadRowText(frame.video(), kFieldFirstColumn, row, static_cast<int>(kFindFieldWidth), cells);
  std::string text(cells);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Writes a typed character at the cursor and advances it, not beyond the field's end.
void TypeIntoField(Frame& frame, uint16_t code) {
  VideoMemory& video = frame.video();
  PutText(video, video.cursor_column, video.cursor_row, frame.text_attribute,
          std::string(1, static_cast<char>(code)));
  SetCursor(video, std::min(video.cursor_column, kFieldLastColumn), video.cursor_row);
}

// Moves the cursor one cell left or right inside the field.
void MoveInField(Frame& frame, int delta) {
  VideoMemory& video = frame.video();
  int column = std::clamp(video.cursor_column + delta, kFieldFirstColumn, kFieldLastColumn);
  SetCursor(video, column, video.cursor_row);
}

// Removes the character under the cursor; the rest of the field moves one cell left.
void DeleteInField(Frame& frame) {
  VideoMemory& video = frame.video();
  const int row = video.cursor_row;
  for (int column = video.cursor_column; column < kFieldLastColumn; ++column) {
    uint16_t next = video.At(column + 1, row);
    video.At(column, row) = MakeCell(CellCharacter(next), CellAttribute(video.At(column, row)));
  }
  video.At(kFieldLastColumn, row) = MakeCell(' ', CellAttribute(video.At(kFieldLastColumn, row)));
}

// The FIND text that a marked block offers: from its start, up to its end, the first
// blank or control character, or 15 characters.
std::string BlockPrefill(const Frame& frame, const EditorState& state) {
  const uint8_t* bytes = CurrentBuffer(frame, state).data();
  std::string text;
  for (size_t p = state.block_start; p < state.block_end && text.size() < kFindFieldWidth; ++p) {
    if (bytes[p] <= 0x20) break;
    text.push_back(static_cast<char>(bytes[p]));
  }
  return text;
}

// The FIND window: returns the line found, or 0 after Esc or a failed search.
int RunFindWindow(Frame& frame, EditorState& state, FindState& find) {
  VideoMemory& video = frame.video();
  DrawImage(video, FindBoxImage(), kWindowLeft, kWindowTop);
  if (state.block_start < state.block_end) {
    find.find_text = BlockPrefill(frame, state);
    PutText(video, kFieldFirstColumn, kFindRow, frame.text_attribute, find.find_text);
  }
  SetCursor(video, kFieldFirstColumn, kFindRow);
  for (;;) {
    const uint16_t code = WaitForDialogKey(frame).code;
    if (code == key::kEnter) {
      find.find_text = ReadField(frame, kFindRow);
      return FindNext(frame, state, find);
    }
    if (code == key::kEsc) return 0;
    if (code == key::kLeft) MoveInField(frame, -1);
    if (code == key::kRight) MoveInField(frame, +1);
    if (code == key::kDel) DeleteInField(frame);
    if (IsPrintable(code)) TypeIntoField(frame, code);
  }
}

// The FIND/REPLACE window: returns the line of the occurrence the cursor stands on
// afterwards, or 0 after Esc or a failed search.
int RunFindReplaceWindow(Frame& frame, EditorState& state, FindState& find) {
  VideoMemory& video = frame.video();
  DrawImage(video, FindReplaceBoxImage(), kWindowLeft, kWindowTop);
  SetCursor(video, kFieldFirstColumn, kFindRow);
  for (;;) {
    const uint16_t code = WaitForDialogKey(frame).code;
    if (code == key::kEnter) {
      find.find_text = ReadField(frame, kFindRow);
      find.replace_text = ReadField(frame, kReplaceRow);
      find.option_text = ReadField(frame, kReplaceRow + 1);
      std::optional<size_t> found = FindOccurrence(frame, state, state.cursor, find.find_text);
      if (!found) return 0;
      state.cursor = *found;
      ReplaceWithConfirmation(frame, state, find);
      return LineOfPosition(frame, state, state.cursor);
    }
    if (code == key::kEsc) return 0;
    if (code == key::kUp && video.cursor_row > kFindRow)
      SetCursor(video, video.cursor_column, video.cursor_row - 1);
    if (code == key::kDown && video.cursor_row < kFindRow + 2)
      SetCursor(video, video.cursor_column, video.cursor_row + 1);
    if (code == key::kLeft) MoveInField(frame, -1);
    if (code == key::kRight) MoveInField(frame, +1);
    if (IsPrintable(code)) TypeIntoField(frame, code);
  }
}

// The CTRL_Q menu: F leads to the FIND window, A to FIND/REPLACE, anything else out.
int RunCtrlQMenu(Frame& frame, EditorState& state, FindState& find) {
  VideoMemory& video = frame.video();
  DrawImage(video, CtrlQMenuImage(), kWindowLeft, kWindowTop);
  SetCursor(video, kFieldFirstColumn, kFindRow);
  const uint16_t code = WaitForDialogKey(frame).code;
  if (code == 'F' || code == 'f') return RunFindWindow(frame, state, find);
  if (code == 'A' || code == 'a') return RunFindReplaceWindow(frame, state, find);
  return 0;
}

}  // namespace

std::optional<size_t> FindOccurrence(const Frame& frame, const EditorState& state, size_t from,
                                     std::string_view needle) {
  const uint8_t* bytes = CurrentBuffer(frame, state).data();
  if (from > state.text_end) return std::nullopt;
  if (needle.size() > state.text_end - from) return std::nullopt;
  const uint8_t* begin = bytes + from;
  const uint8_t* end = bytes + state.text_end;
  const uint8_t* hit = std::search(begin, end, needle.begin(), needle.end(),
                                   [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
  if (hit == end && !needle.empty()) return std::nullopt;
  return static_cast<size_t>(hit - bytes);
}

int LineOfPosition(const Frame& frame, const EditorState& state, size_t position) {
  const uint8_t* bytes = CurrentBuffer(frame, state).data();
  position = std::min(position, state.text_end);
  if (position < state.text_start) return 1;
  return 1 + static_cast<int>(std::count(bytes + state.text_start, bytes + position, '\n'));
}

int FindNext(Frame& frame, EditorState& state, const FindState& find) {
  size_t start = state.cursor;
  if (!find.option_text.empty() && (find.option_text[0] == 'L' || find.option_text[0] == 'l')) {
    if (state.block_start >= state.block_end) return 0;
    start = state.block_start;
  }
  std::optional<size_t> found = FindOccurrence(frame, state, start, find.find_text);
  if (!found) return 0;
  state.cursor = *found + find.find_text.size();
  return LineOfPosition(frame, state, state.cursor);
}

int FindDialog(Frame& frame, EditorState& state, FindState& find, char entry_letter) {
  VideoMemory& video = frame.video();
  uint8_t* save_area = frame.work_area.ScreenSaveArea();
  SaveRectangle(video, kWindowLeft, kWindowTop, kSaveRight, kSaveBottom, save_area);
  const uint8_t saved_attribute = frame.text_attribute;
  const int saved_cursor_column = video.cursor_column;
  const int saved_cursor_row = video.cursor_row;
  frame.text_attribute = kWindowAttribute;

  int result = 0;
  if (entry_letter == 'L') {
    result = FindNext(frame, state, find);
  } else if (entry_letter == 'I') {
    result = RunFindWindow(frame, state, find);
  } else {
    result = RunCtrlQMenu(frame, state, find);
  }

  RestoreRectangle(video, kWindowLeft, kWindowTop, kSaveRight, kSaveBottom, save_area);
  frame.text_attribute = saved_attribute;
  SetCursor(video, saved_cursor_column, saved_cursor_row);
  return result;
}

}  // namespace morva
