// The replacement step of FIND/REPLACE: each occurrence of the FIND text from the cursor
// on is shown in a small box under the window and replaced by the REPLACE text when the
// user confirms it.
#pragma once

#include "editor/editor_state.h"
#include "frame/frame.h"
#include "help/find_dialog.h"

namespace morva {

// Where the confirmation box stands: under the FIND/REPLACE window, in its colours.
constexpr int kConfirmBoxLeft = 20;
constexpr int kConfirmBoxTop = 8;
constexpr int kConfirmBoxColumns = 37;
constexpr int kConfirmBoxRows = 4;

// With the cursor on the first character of an occurrence of the FIND text, asks for
// each occurrence in turn: Y (or J) replaces it, N skips it, A replaces it and every
// later one without asking, Esc stops. The cursor ends behind the last replacement, or
// on the occurrence where the user stopped or skipped last. Nothing is asked when the
// FIND or the REPLACE text is empty. Returns the number of replacements made.
int ReplaceWithConfirmation(Frame& frame, EditorState& state, const FindState& find);

}  // namespace morva
