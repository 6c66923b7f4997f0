// Replacing occurrences found by FIND/REPLACE, each after a confirmation. The text
// window follows the occurrences, the occurrence is marked in it, and the box repeats
// its line with the occurrence marked, so the user sees what goes.
#include "help/find_replace.h"

#include <algorithm>
#include <vector>

#include "editor/editor.h"
#include "frame/key_codes.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "help/dialog_keys.h"

namespace morva {
namespace {

constexpr int kExcerptColumns = kConfirmBoxColumns - 2;

enum class Answer { kReplace, kSkip, kAll, kStop };

// Moves the view to the occurrence at `position` and marks it; returns its screen row.
int ShowOccurrence(Frame& frame, EditorState& state, size_t position, size_t length) {
  state.cursor = position;
  ShowLineWithContext(state, LineOfPosition(frame, state, position));
  CursorColumn(frame, state);
  const int row = RefreshView(frame, state);
  ShowLineColumn(frame, state);
  const int first = state.window_left + state.column - state.horizontal_scroll;
  const int last = std::min(state.window_left + state.window_width - 1, kScreenColumns);
  const int cells = std::min(static_cast<int>(length), last - first + 1);
  if (cells > 0) SetAttributes(frame.video(), first, row, cells, kOccurrenceAttribute);
  return row;
}

// Draws the box for the occurrence at `position` of length `length`, its top at `top`.
void DrawConfirmBox(Frame& frame, const EditorState& state, size_t position, size_t length,
                    int top) {
  VideoMemory& video = frame.video();
  std::vector<uint8_t> box(2 * kConfirmBoxColumns * kConfirmBoxRows);
  BuildBox(kConfirmBoxColumns - 1, kConfirmBoxRows - 2, kBlackOnGrey, box.data());
  RestoreRectangle(video, kConfirmBoxLeft, top, kConfirmBoxLeft + kConfirmBoxColumns - 1,
                   top + kConfirmBoxRows - 1, box.data());
  PutFormatted(video, kConfirmBoxLeft + 3, top, kBlackOnGrey, " REPLACE ?  LINE %d ",
               LineOfPosition(frame, state, position));

  // The excerpt: the occurrence's line, starting a little before the occurrence when
  // the line is too long to show whole.
  const uint8_t* bytes = CurrentBuffer(frame, state).data();
  size_t line_start = position;
  while (line_start > state.text_start && bytes[line_start - 1] != '\n') --line_start;
  size_t first = line_start;
  if (position - line_start > 10 && position + length - line_start > kExcerptColumns) {
    first = position - 10;
  }
  const int row = top + 1;
  int column = kConfirmBoxLeft + 1;
  for (size_t p = first; p < state.text_end && column < kConfirmBoxLeft + 1 + kExcerptColumns;
       ++p, ++column) {
    const uint8_t c = bytes[p];
    if (c == '\r' || c == '\n') break;
    const bool marked = p >= position && p < position + length;
    video.At(column, row) = MakeCell(c == '\t' ? ' ' : c, marked ? kBlueOnGrey : kBlackOnGrey);
  }

  const int keys_row = top + 2;
  PutText(video, kConfirmBoxLeft + 2, keys_row, kBlackOnGrey, "Y=Yes  N=No  A=All  Esc=Exit");
  for (int offset : {0, 7, 13, 20}) {
    const int length_of_key = offset == 20 ? 3 : 1;
    SetAttributes(video, kConfirmBoxLeft + 2 + offset, keys_row, length_of_key, kRedOnGrey);
  }
  SetCursor(video, kConfirmBoxLeft + 1, row);
}

// Waits for Y/J, N, A or Esc; every other key is ignored.
Answer AskAnswer(Frame& frame) {
  for (;;) {
    const uint16_t code = WaitForDialogKey(frame).code;
    switch (code) {
      case 'Y':
      case 'y':
      case 'J':
      case 'j':
        return Answer::kReplace;
      case 'N':
      case 'n':
        return Answer::kSkip;
      case 'A':
      case 'a':
        return Answer::kAll;
      case key::kEsc:
        return Answer::kStop;
      default:
        break;
    }
  }
}

// Moves a block boundary as the deletion of [from, to) moves the text under it.
size_t FollowDeletion(size_t boundary, size_t from, size_t to) {
  if (boundary >= to) return boundary - (to - from);
  if (boundary > from) return from;
  return boundary;
}

// Replaces the occurrence at `position`; returns false (text unchanged) when the
// buffer has no room for the longer text.
bool ReplaceAt(Frame& frame, EditorState& state, size_t position, const FindState& find) {
  const size_t old_length = find.find_text.size();
  const size_t new_length = find.replace_text.size();
  if (new_length > old_length && !EnsureRoom(frame, state, new_length - old_length)) return false;
  const size_t removed = DeleteRange(frame, state, position, position + old_length);
  state.block_start = FollowDeletion(state.block_start, position, position + removed);
  state.block_end = FollowDeletion(state.block_end, position, position + removed);
  state.cursor = position;
  for (char c : find.replace_text) {
    if (!InsertByte(frame, state, static_cast<uint8_t>(c))) break;
  }
  state.modified = true;
  state.text_changed = true;
  state.last_drawn_line = 0;
  return true;
}

}  // namespace

int ConfirmBoxTop(int row, int window_top, int window_height) {
  const int window_bottom = window_top + window_height - 1;
  int top = row <= window_top + window_height / 2 ? row + 2 : row - 1 - kConfirmBoxRows;
  top = std::min(top, window_bottom - kConfirmBoxRows + 1);
  return std::max(top, window_top);
}

int ReplaceWithConfirmation(Frame& frame, EditorState& state, const FindState& find) {
  if (find.find_text.empty()) return 0;
  const FindOptions options = ParseFindOptions(find.option_text);
  const size_t length = find.find_text.size();
  state.line_count = CountLines(frame, state);  // the view is moved by line
  // All replacements of one command are one step for undo and redo.
  BeginEditStep(frame, state);
  int replaced = 0;
  bool ask = true;
  bool wrapped = false;
  size_t stop = 0;  // after wrapping: where the first occurrence now begins
  const size_t first_occurrence = state.cursor;
  size_t position = state.cursor;
  for (;;) {
    Answer answer = Answer::kAll;
    if (ask) {
      const int row = ShowOccurrence(frame, state, position, length);
      DrawConfirmBox(frame, state, position, length,
                     ConfirmBoxTop(row, state.window_top, state.window_height));
      answer = AskAnswer(frame);
      state.last_drawn_line = 0;  // the box goes with the next redraw
    }
    if (answer == Answer::kStop) break;
    size_t next_from = position + length;
    if (answer != Answer::kSkip) {
      if (!ReplaceAt(frame, state, position, find)) {
        LimitBeep(frame);
        break;
      }
      ++replaced;
      next_from = state.cursor;
      if (wrapped) stop = stop + find.replace_text.size() - length;
      if (answer == Answer::kAll) ask = false;
    }
    std::optional<size_t> next =
        FindOccurrence(frame, state, next_from, find.find_text, options.ignore_case);
    if (!next && options.wrap && !wrapped) {
      wrapped = true;
      stop = first_occurrence;
      next = FindOccurrence(frame, state, state.text_start, find.find_text, options.ignore_case);
    }
    if (!next || (wrapped && *next + length > stop)) break;
    position = *next;
    state.cursor = position;
  }

  EndEditStep(frame, state);
  if (replaced > 0) state.line_count = CountLines(frame, state);
  // The text as it is now, behind the count that follows; the editor draws it again
  // after the find window's cells have been put back.
  ShowLineWithContext(state, LineOfPosition(frame, state, state.cursor));
  CursorColumn(frame, state);
  RefreshView(frame, state);
  ShowLineColumn(frame, state);
  state.last_drawn_line = 0;
  return replaced;
}

}  // namespace morva
