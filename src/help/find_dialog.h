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

// Texts the find windows show (kept together so that they can move into a table).
inline constexpr char kNotFoundMessage[] = "NOT FOUND";
inline constexpr char kReplacedMessage[] = "%d REPLACED";

// The texts of the find windows; empty at start-up, changed only by Enter in a window
// (and the FIND text by the block pre-fill).
struct FindState {
  std::string find_text;
  std::string replace_text;
  // Letters, in either case: L searches from the block start, I ignores case, W wraps
  // around at the text's end to its start.
  std::string option_text;
};

// The options of an option text.
struct FindOptions {
  bool from_block{false};
  bool ignore_case{false};
  bool wrap{false};
};
FindOptions ParseFindOptions(std::string_view option_text);

// Runs the find command of an entry letter: 'Q' the Ctrl-Q menu, 'I' the FIND window,
// 'L' the repeated search. Returns the number of the line the cursor now stands on, or
// 0 when nothing was found or the window was left.
int FindDialog(Frame& frame, EditorState& state, FindState& find, char entry_letter);

// Searches the stored FIND text (from the block start with option L, else from the
// cursor); on success leaves the cursor behind the occurrence and returns its line,
// otherwise returns 0 with the cursor unchanged. No message is shown.
int FindNext(Frame& frame, EditorState& state, const FindState& find);

// Returns the offset of the first occurrence of `needle` in the current text at or
// after `from` (an empty needle occurs at `from`), comparing bytes exactly (or letters
// in either case), or nothing.
std::optional<size_t> FindOccurrence(const Frame& frame, const EditorState& state, size_t from,
                                     std::string_view needle, bool ignore_case = false);

// Returns where the search for the FIND text with the options starts (the block start
// with L, else the cursor), or nothing with L and no marked block.
std::optional<size_t> SearchStart(const EditorState& state, const FindOptions& options);

// Returns the first occurrence at or after `from`; with wrapping, also one that begins
// before `from`, from the text start on.
std::optional<size_t> FindWithOptions(const Frame& frame, const EditorState& state, size_t from,
                                      std::string_view needle, const FindOptions& options);

// Sets the editor's line to `line` and, unless the line is well inside the window
// already, the screen row so that lines above and below it show too; forces a redraw.
void ShowLineWithContext(EditorState& state, int line);

// Shows a one-line message in a small box where the find windows stand, in their
// colours, until a key is pressed (the key is taken); the cells come back afterwards.
void ShowFindMessage(Frame& frame, const std::string& message);

// Returns the number (from 1) of the line holding `position`: one more than the LFs
// between the text start and the position.
int LineOfPosition(const Frame& frame, const EditorState& state, size_t position);

}  // namespace morva
