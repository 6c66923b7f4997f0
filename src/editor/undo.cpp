// Undo and redo: each command's changes of the text are kept as one step, with the
// cursor and block before and after it, so that any step can be taken back and made
// again in order. The modified mark follows the text: it is clear exactly while the
// text equals the one last loaded or saved.
#include <algorithm>
#include <cstring>

#include "editor/editor.h"

namespace morva {
namespace {

// Steps kept; the oldest go first.
constexpr size_t kUndoStepsMax = 1000;

EditPlace PlaceOf(const EditorState& state) {
  return {state.cursor, state.block_start, state.block_end,     state.line,
          state.column, state.screen_row,  state.added_line_end};
}

void PutPlace(EditorState& state, const EditPlace& place) {
  state.cursor = place.cursor;
  state.block_start = place.block_start;
  state.block_end = place.block_end;
  state.line = place.line;
  state.column = place.column;
  state.screen_row = place.screen_row;
  state.added_line_end = place.added_line_end;
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// After an undo or redo the text and the screen are redrawn and assembled again.
void AfterReplay(const Frame& frame, EditorState& state) {
  state.text_changed = true;
  state.last_drawn_line = 0;
  state.modified = TextDiffersFromSaved(frame, state);
}

// Two typed characters in a row, the second right after the first, make one step.
bool JoinsTyping(const EditStep& previous, const EditStep& next) {
  if (!previous.typing || !next.typing) return false;
  if (previous.changes.size() != 1 || next.changes.size() != 1) return false;
  const TextChange& a = previous.changes.front();
  const TextChange& b = next.changes.front();
  return a.removed.empty() && b.removed.empty() && b.position == a.position + a.inserted.size();
}

}  // namespace

void RecordChange(EditorState& state, size_t position, std::span<const uint8_t> removed,
                  std::span<const uint8_t> inserted) {
  UndoHistory& history = state.undo;
  if (history.replaying || (removed.empty() && inserted.empty())) return;
  if (history.depth == 0) {
    // An edit outside any step: the kept steps no longer fit the text.
    ResetUndo(state);
    return;
  }
  std::string removed_text(removed.begin(), removed.end());
  std::string inserted_text(inserted.begin(), inserted.end());
  std::vector<TextChange>& changes = history.open.changes;
  if (!changes.empty()) {
    TextChange& last = changes.back();
    if (position == last.position + last.inserted.size()) {
      // Right behind the last change's new bytes: typing on, Del repeated, padding.
      last.removed += removed_text;
      last.inserted += inserted_text;
      return;
    }
    if (position + removed.size() == last.position && inserted.empty()) {
      // Just before it: Backspace repeated.
      last.removed.insert(0, removed_text);
      last.position = position;
      return;
    }
  }
  changes.push_back({position, std::move(removed_text), std::move(inserted_text)});
}

void BeginEditStep(Frame& frame, EditorState& state) {
  (void)frame;
  UndoHistory& history = state.undo;
  if (history.depth++ > 0) return;
  history.open = EditStep{};
  history.open.before = PlaceOf(state);
  history.open_modified = state.modified;
}

void EndEditStep(Frame& frame, EditorState& state) {
  UndoHistory& history = state.undo;
  if (history.depth == 0 || --history.depth > 0) return;
  EditStep step = std::move(history.open);
  history.open = EditStep{};
  bool changed = !step.changes.empty();
  // A command that set the mark without changing the text leaves it to the comparison
  // too, so that the mark never says "modified" of a text equal to the file.
  if (changed || (state.modified && !history.open_modified)) {
    state.modified = TextDiffersFromSaved(frame, state);
  }
  if (!changed) return;
  step.after = PlaceOf(state);
  history.steps.resize(history.done);  // a new edit ends what could be redone
  if (!history.steps.empty() && JoinsTyping(history.steps.back(), step)) {
    EditStep& previous = history.steps.back();
    previous.changes.front().inserted += step.changes.front().inserted;
    previous.after = step.after;
    return;
  }
  history.steps.push_back(std::move(step));
  if (history.steps.size() > kUndoStepsMax) history.steps.pop_front();
  history.done = history.steps.size();
}

void MarkTypingStep(EditorState& state) {
  state.undo.open.typing = true;
}

bool Undo(Frame& frame, EditorState& state) {
  UndoHistory& history = state.undo;
  if (history.done == 0) return false;
  const EditStep& step = history.steps[history.done - 1];
  history.replaying = true;
  for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) {
    ReplaceBytes(frame, state, it->position, it->inserted.size(), Bytes(it->removed));
  }
  history.replaying = false;
  PutPlace(state, step.before);
  --history.done;
  AfterReplay(frame, state);
  return true;
}

bool Redo(Frame& frame, EditorState& state) {
  UndoHistory& history = state.undo;
  if (history.done >= history.steps.size()) return false;
  const EditStep& step = history.steps[history.done];
  history.replaying = true;
  for (const TextChange& change : step.changes) {
    ReplaceBytes(frame, state, change.position, change.removed.size(), Bytes(change.inserted));
  }
  history.replaying = false;
  PutPlace(state, step.after);
  ++history.done;
  AfterReplay(frame, state);
  return true;
}

void ResetUndo(EditorState& state) {
  state.undo.steps.clear();
  state.undo.done = 0;
  state.undo.open.changes.clear();
}

void MarkTextSaved(const Frame& frame, EditorState& state) {
  std::span<const uint8_t> text = FileText(frame, state);
  state.saved_text.assign(text.begin(), text.end());
  state.modified = false;
}

bool TextDiffersFromSaved(const Frame& frame, const EditorState& state) {
  std::span<const uint8_t> text = FileText(frame, state);
  return !std::equal(text.begin(), text.end(), state.saved_text.begin(), state.saved_text.end());
}

}  // namespace morva
