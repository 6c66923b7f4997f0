// Find and replace: the Ctrl-Q menu, the FIND and FIND/REPLACE windows and the repeated
// search of Ctrl-L, working on the current document's text. The three texts typed into
// the windows are kept in FindState for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor_state.h"
#include "frame/frame.h"

namespace morva {

constexpr size_t kFindFieldWidth = 15;

// The texts of the find windows; empty at start-up, changed only by Enter in a window
// (and the FIND text by the block pre-fill).
struct FindState {
  std::string find_text;
  std::string replace_text;
  std::string option_text;  // only its first character counts: L searches from the block start
};

// Runs the find command of an entry letter: 'Q' the Ctrl-Q menu, 'I' the FIND window,
// 'L' the repeated search. Returns the number of the line the cursor now stands on, or
// 0 when nothing was found or the window was left.
int FindDialog(Frame& frame, EditorState& state, FindState& find, char entry_letter);

// Searches the stored FIND text (from the block start with option L, else from the
// cursor); on success leaves the cursor behind the occurrence and returns its line,
// otherwise returns 0 with the cursor unchanged.
int FindNext(Frame& frame, EditorState& state, const FindState& find);

// Returns the offset of the first occurrence of `needle` in the current text at or
// after `from` (an empty needle occurs at `from`), comparing bytes exactly, or nothing.
std::optional<size_t> FindOccurrence(const Frame& frame, const EditorState& state, size_t from,
                                     std::string_view needle);

// Returns the number (from 1) of the line holding `position`: one more than the LFs
// between the text start and the position.
int LineOfPosition(const Frame& frame, const EditorState& state, size_t position);

}  // namespace morva
