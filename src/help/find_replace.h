// The replacement step of FIND/REPLACE: the view moves to each occurrence of the FIND
// text in turn, marks it, and a small box beside it asks whether it is replaced by the
// REPLACE text (an empty REPLACE text deletes it).
#pragma once

#include "editor/editor_state.h"
#include "frame/frame.h"
#include "frame/palette.h"
#include "help/find_dialog.h"

namespace morva {

// The confirmation box: as wide as the FIND/REPLACE window, in its colours.
constexpr int kConfirmBoxLeft = 20;
constexpr int kConfirmBoxColumns = 37;
constexpr int kConfirmBoxRows = 4;
// The occurrence is shown marked in the text in these colours.
constexpr uint8_t kOccurrenceAttribute = kWhiteOnRed;

// Returns the top row of the confirmation box for an occurrence on screen row `row`
// of a text window from `window_top`, `window_height` rows high: one row below the
// occurrence when it lies in the window's upper half, else one row above it.
int ConfirmBoxTop(int row, int window_top, int window_height);

// With the cursor on the first character of an occurrence of the FIND text, asks for
// each occurrence in turn, the view moved to it: Y (or J) replaces it, N skips it, A
// replaces it and every later one without asking, Esc stops. The search goes on from
// behind each replacement to the text's end and, with option W, from the text's start
// up to the first occurrence; option I lets letters match in either case. The cursor
// ends behind the last replacement, or on the occurrence where the user stopped or
// skipped last; the editor redraws its window afterwards. Nothing is asked when the
// FIND text is empty. The replacements are one step for undo. Returns the number of
// replacements made.
int ReplaceWithConfirmation(Frame& frame, EditorState& state, const FindState& find);

}  // namespace morva
