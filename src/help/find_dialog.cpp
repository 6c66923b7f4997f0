// The Ctrl-Q menu, the FIND and FIND/REPLACE windows and FindNext. The windows are
// modal: they save the cells under the largest of them, own the keyboard until Enter
// or Esc, and put the cells back before they return. A field holds exactly what the
// user typed; it comes up with the last text, which the first character typed replaces.
#include "help/find_dialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/editor.h"
#include "frame/key_codes.h"
#include "frame/palette.h"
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
constexpr int kFindRow = 4;
// A text a field comes up with is shown marked until the first key: typing replaces it.
constexpr int kMessageRows = 3;

bool IsPrintable(uint16_t code) {
  return code >= 32 && code <= 126;
}

uint8_t Folded(uint8_t c, bool ignore_case) {
  return ignore_case && c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

// One input field of a find window.
struct Field {
  int row;
  std::string text;
  size_t cursor{0};
  bool offered{true};  // still showing the text it came up with

  void Draw(Frame& frame, bool current) const {
    VideoMemory& video = frame.video();
    std::string cells = text;
    cells.resize(kFindFieldWidth, ' ');
    PutText(video, kFieldFirstColumn, row, kBlackOnGrey, cells);
    if (offered && !text.empty()) {
      SetAttributes(video, kFieldFirstColumn, row, static_cast<int>(text.size()), kWhiteOnBlue);
    }
    if (current) {
      const size_t column = std::min(cursor, kFindFieldWidth - 1);
      SetCursor(video, kFieldFirstColumn + static_cast<int>(column), row);
    }
  }

  // Edits the field with one key; returns false when the key is not an editing key.
  bool Edit(uint16_t code) {
    const bool was_offered = offered;
    offered = false;
    if (IsPrintable(code)) {
      if (was_offered) {
        text.clear();
        cursor = 0;
      }
      if (text.size() < kFindFieldWidth) text.insert(cursor++, 1, static_cast<char>(code));
      return true;
    }
    switch (code) {
      case key::kBackspace:
        if (was_offered) {
          text.clear();
          cursor = 0;
        } else if (cursor > 0) {
          text.erase(--cursor, 1);
        }
        return true;
      case key::kDel:
        if (was_offered) {
          text.clear();
          cursor = 0;
        } else if (cursor < text.size()) {
          text.erase(cursor, 1);
        }
        return true;
      case key::kLeft:
        if (cursor > 0) --cursor;
        return true;
      case key::kRight:
        if (cursor < text.size()) ++cursor;
        return true;
      case key::kHome:
        cursor = 0;
        return true;
      case key::kEnd:
        cursor = text.size();
        return true;
      default:
        offered = was_offered;
        return false;
    }
  }
};

// Runs the fields of a window until Esc (false) or Enter in the last field (true).
// Up and Down move between the fields, Enter in another field moves to the next one;
// a field entered has its cursor at the end of its text.
bool EditFields(Frame& frame, std::vector<Field>& fields, bool enter_in_first_field_starts) {
  size_t current = 0;
  fields[0].cursor = fields[0].text.size();
  for (;;) {
    for (size_t i = 0; i < fields.size(); ++i) fields[i].Draw(frame, i == current);
    const uint16_t code = WaitForDialogKey(frame).code;
    size_t next = current;
    if (code == key::kEsc) return false;
    if (code == key::kEnter) {
      if (current + 1 == fields.size() || (current == 0 && enter_in_first_field_starts)) {
        return true;
      }
      next = current + 1;
    } else if (code == key::kUp) {
      if (current > 0) next = current - 1;
    } else if (code == key::kDown) {
      if (current + 1 < fields.size()) next = current + 1;
    } else {
      fields[current].Edit(code);
    }
    if (next != current) {
      fields[current].offered = false;
      current = next;
      fields[current].cursor = fields[current].text.size();
    }
  }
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

// Searches with the stored texts and options, moving the view to a find or telling
// that there is none. Returns the line found or 0.
int SearchAndShow(Frame& frame, EditorState& state, const FindState& find) {
  const size_t cursor = state.cursor;
  const int line = FindNext(frame, state, find);
  if (line == 0) {
    ShowFindMessage(frame, kNotFoundMessage);
  } else if (state.cursor != cursor) {  // an empty FIND text leaves the view alone
    ShowLineWithContext(state, line);
  }
  return line;
}

// The FIND window: returns the line found, or 0 after Esc or a failed search.
int RunFindWindow(Frame& frame, EditorState& state, FindState& find) {
  VideoMemory& video = frame.video();
  DrawImage(video, FindBoxImage(), kWindowLeft, kWindowTop);
  if (state.block_start < state.block_end) find.find_text = BlockPrefill(frame, state);
  std::vector<Field> fields{{kFindRow, find.find_text}, {kFindRow + 1, find.option_text}};
  if (!EditFields(frame, fields, true)) return 0;
  find.find_text = fields[0].text;
  find.option_text = fields[1].text;
  RestoreRectangle(video, kWindowLeft, kWindowTop, kSaveRight, kSaveBottom,
                   frame.work_area.ScreenSaveArea());
  return SearchAndShow(frame, state, find);
}

// The FIND/REPLACE window: returns the line the cursor stands on after the
// replacements, or 0 after Esc or when the FIND text does not occur.
int RunFindReplaceWindow(Frame& frame, EditorState& state, FindState& find) {
  VideoMemory& video = frame.video();
  DrawImage(video, FindReplaceBoxImage(), kWindowLeft, kWindowTop);
  std::vector<Field> fields{{kFindRow, find.find_text},
                            {kFindRow + 1, find.replace_text},
                            {kFindRow + 2, find.option_text}};
  if (!EditFields(frame, fields, false)) return 0;
  find.find_text = fields[0].text;
  find.replace_text = fields[1].text;
  find.option_text = fields[2].text;
  // The window closes before the replacements, so the text behind it can be seen.
  RestoreRectangle(video, kWindowLeft, kWindowTop, kSaveRight, kSaveBottom,
                   frame.work_area.ScreenSaveArea());
  if (find.find_text.empty()) return 0;
  const FindOptions options = ParseFindOptions(find.option_text);
  const std::optional<size_t> start = SearchStart(state, options);
  std::optional<size_t> found;
  if (start) found = FindWithOptions(frame, state, *start, find.find_text, options);
  if (!found) {
    ShowFindMessage(frame, kNotFoundMessage);
    return 0;
  }
  state.cursor = *found;
  const int replaced = ReplaceWithConfirmation(frame, state, find);
  char message[32];
  snprintf(message, sizeof message, kReplacedMessage, replaced);
  ShowFindMessage(frame, message);
  return LineOfPosition(frame, state, state.cursor);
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

FindOptions ParseFindOptions(std::string_view option_text) {
  FindOptions options;
  for (char c : option_text) {
    switch (c) {
      case 'L':
      case 'l':
        options.from_block = true;
        break;
      case 'I':
      case 'i':
        options.ignore_case = true;
        break;
      case 'W':
      case 'w':
        options.wrap = true;
        break;
      default:
        break;
    }
  }
  return options;
}

std::optional<size_t> FindOccurrence(const Frame& frame, const EditorState& state, size_t from,
                                     std::string_view needle, bool ignore_case) {
  const uint8_t* bytes = CurrentBuffer(frame, state).data();
  if (from > state.text_end) return std::nullopt;
  if (needle.size() > state.text_end - from) return std::nullopt;
  const uint8_t* begin = bytes + from;
  const uint8_t* end = bytes + state.text_end;
  const uint8_t* hit =
      std::search(begin, end, needle.begin(), needle.end(), [ignore_case](uint8_t a, char b) {
        return Folded(a, ignore_case) == Folded(static_cast<uint8_t>(b), ignore_case);
      });
  if (hit == end && !needle.empty()) return std::nullopt;
  return static_cast<size_t>(hit - bytes);
}

std::optional<size_t> SearchStart(const EditorState& state, const FindOptions& options) {
  if (!options.from_block) return state.cursor;
  if (state.block_start >= state.block_end) return std::nullopt;
  return state.block_start;
}

std::optional<size_t> FindWithOptions(const Frame& frame, const EditorState& state, size_t from,
                                      std::string_view needle, const FindOptions& options) {
  std::optional<size_t> found = FindOccurrence(frame, state, from, needle, options.ignore_case);
  if (found || !options.wrap) return found;
  found = FindOccurrence(frame, state, state.text_start, needle, options.ignore_case);
  if (found && *found < from) return found;
  return std::nullopt;
}

int LineOfPosition(const Frame& frame, const EditorState& state, size_t position) {
  const uint8_t* bytes = CurrentBuffer(frame, state).data();
  position = std::min(position, state.text_end);
  if (position < state.text_start) return 1;
  return 1 + static_cast<int>(std::count(bytes + state.text_start, bytes + position, '\n'));
}

int FindNext(Frame& frame, EditorState& state, const FindState& find) {
  const FindOptions options = ParseFindOptions(find.option_text);
  const std::optional<size_t> start = SearchStart(state, options);
  if (!start) return 0;
  std::optional<size_t> found = FindWithOptions(frame, state, *start, find.find_text, options);
  if (!found) return 0;
  state.cursor = *found + find.find_text.size();
  return LineOfPosition(frame, state, state.cursor);
}

void ShowLineWithContext(EditorState& state, int line) {
  const int height = std::max(state.window_height, 1);
  const int first_shown = static_cast<int>(state.line) - state.screen_row + 1;
  const int context = std::min(3, (height - 1) / 2);
  if (line >= first_shown + context && line <= first_shown + height - 1 - context) {
    state.screen_row = line - first_shown + 1;
  } else {
    // A third of the window above the line, the rest below it.
    state.screen_row = std::min(line, height / 3 + 1);
  }
  state.line = static_cast<uint16_t>(line);
  state.last_drawn_line = 0;
}

void ShowFindMessage(Frame& frame, const std::string& message) {
  VideoMemory& video = frame.video();
  const int columns = static_cast<int>(message.size()) + 6;
  const int right = kWindowLeft + columns - 1;
  const int bottom = kWindowTop + kMessageRows - 1;
  std::vector<uint8_t> saved(2 * static_cast<size_t>(columns * kMessageRows));
  SaveRectangle(video, kWindowLeft, kWindowTop, right, bottom, saved.data());
  std::vector<uint8_t> box(saved.size());
  BuildBox(columns - 1, kMessageRows - 2, kBlackOnGrey, box.data());
  RestoreRectangle(video, kWindowLeft, kWindowTop, right, bottom, box.data());
  PutText(video, kWindowLeft + 3, kWindowTop + 1, kBlackOnGrey, message);
  const CursorShape shape = video.cursor_shape;
  SetCursorShape(video, CursorShape::kNone);
  WaitForDialogKey(frame);
  SetCursorShape(video, shape);
  RestoreRectangle(video, kWindowLeft, kWindowTop, right, bottom, saved.data());
}

int FindDialog(Frame& frame, EditorState& state, FindState& find, char entry_letter) {
  VideoMemory& video = frame.video();
  uint8_t* save_area = frame.work_area.ScreenSaveArea();
  SaveRectangle(video, kWindowLeft, kWindowTop, kSaveRight, kSaveBottom, save_area);
  const uint8_t saved_attribute = frame.text_attribute;
  const int saved_cursor_column = video.cursor_column;
  const int saved_cursor_row = video.cursor_row;
  frame.text_attribute = kBlackOnGrey;

  int result = 0;
  if (entry_letter == 'L') {
    result = SearchAndShow(frame, state, find);
  } else if (entry_letter == 'I') {
    result = RunFindWindow(frame, state, find);
  } else {
    result = RunCtrlQMenu(frame, state, find);
  }

  // A window left with Esc is still on screen. After replacements the cells put back
  // are older than the text, which the editor redraws next (they force a redraw).
  RestoreRectangle(video, kWindowLeft, kWindowTop, kSaveRight, kSaveBottom, save_area);
  frame.text_attribute = saved_attribute;
  SetCursor(video, saved_cursor_column, saved_cursor_row);
  return result;
}

}  // namespace morva
