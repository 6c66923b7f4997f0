// Replacing occurrences found by FIND/REPLACE, each after a confirmation. The box shows
// the line of the occurrence with the occurrence marked, so the user sees what goes.
#include "help/find_replace.h"

#include <algorithm>
#include <vector>

#include "editor/editor.h"
#include "frame/key_codes.h"
#include "frame/screen.h"
#include "help/dialog_keys.h"

namespace morva {
namespace {

constexpr uint8_t kBoxAttribute = 0x70;
constexpr uint8_t kKeyAttribute = 0x74;
constexpr uint8_t kMarkAttribute = 0x71;
constexpr int kExcerptColumns = kConfirmBoxColumns - 2;

enum class Answer { kReplace, kSkip, kAll, kStop };

// Draws the box for the occurrence at `position` of length `length`.
void DrawConfirmBox(Frame& frame, const EditorState& state, size_t position, size_t length) {
  VideoMemory& video = frame.video();
  std::vector<uint8_t> box(2 * kConfirmBoxColumns * kConfirmBoxRows);
  BuildBox(kConfirmBoxColumns - 1, kConfirmBoxRows - 2, kBoxAttribute, box.data());
  RestoreRectangle(video, kConfirmBoxLeft, kConfirmBoxTop, kConfirmBoxLeft + kConfirmBoxColumns - 1,
                   kConfirmBoxTop + kConfirmBoxRows - 1, box.data());
  PutFormatted(video, kConfirmBoxLeft + 3, kConfirmBoxTop, kBoxAttribute, " REPLACE ?  LINE %d ",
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
  const int row = kConfirmBoxTop + 1;
  int column = kConfirmBoxLeft + 1;
  for (size_t p = first; p < state.text_end && column < kConfirmBoxLeft + 1 + kExcerptColumns;
       ++p, ++column) {
    const uint8_t c = bytes[p];
    if (c == '\r' || c == '\n') break;
    const bool marked = p >= position && p < position + length;
    video.At(column, row) = MakeCell(c == '\t' ? ' ' : c, marked ? kMarkAttribute : kBoxAttribute);
  }

  const int keys_row = kConfirmBoxTop + 2;
  PutText(video, kConfirmBoxLeft + 2, keys_row, kBoxAttribute, "Y=Yes  N=No  A=All  Esc=Exit");
  for (int offset : {0, 7, 13, 20}) {
    const int length_of_key = offset == 20 ? 3 : 1;
    SetAttributes(video, kConfirmBoxLeft + 2 + offset, keys_row, length_of_key, kKeyAttribute);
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
  state.modified = 1;
  state.text_changed = 1;
  state.last_drawn_line = 0;
  return true;
}

}  // namespace

int ReplaceWithConfirmation(Frame& frame, EditorState& state, const FindState& find) {
  if (find.find_text.empty() || find.replace_text.empty()) return 0;
  VideoMemory& video = frame.video();
  std::vector<uint8_t> saved(2 * kConfirmBoxColumns * kConfirmBoxRows);
  const int right = kConfirmBoxLeft + kConfirmBoxColumns - 1;
  const int bottom = kConfirmBoxTop + kConfirmBoxRows - 1;
  SaveRectangle(video, kConfirmBoxLeft, kConfirmBoxTop, right, bottom, saved.data());

  int replaced = 0;
  bool ask = true;
  size_t position = state.cursor;
  for (;;) {
    Answer answer = Answer::kAll;
    if (ask) {
      DrawConfirmBox(frame, state, position, find.find_text.size());
      answer = AskAnswer(frame);
    }
    if (answer == Answer::kStop) break;
    size_t next_from = position + find.find_text.size();
    if (answer != Answer::kSkip) {
      if (!ReplaceAt(frame, state, position, find)) {
        LimitBeep(frame);
        break;
      }
      ++replaced;
      next_from = state.cursor;
      if (answer == Answer::kAll) ask = false;
    }
    std::optional<size_t> next = FindOccurrence(frame, state, next_from, find.find_text);
    if (!next) break;
    position = *next;
    state.cursor = position;
  }

  if (replaced > 0) state.line_count = CountLines(frame, state);
  RestoreRectangle(video, kConfirmBoxLeft, kConfirmBoxTop, right, bottom, saved.data());
  return replaced;
}

}  // namespace morva
