// Notices and INFO lines: the two places where the program tells the user what it did
// or could not do beside the assembler's own errors.
//
// A notice is one line of news about the link, a download or a refused step. It stands
// in one place until the next key or the next notice: in the debugger layout on the two
// hint rows right of the source (rows 17-18, columns 58-80, where "F5=DOS" and
// "F6=Read RAM" stand), word-wrapped over both; in the plain layout on the bottom line.
// It has the INFO box's colours.
//
// An INFO line reports a failure into the INFO box, below the assembler's error lines,
// and stays until the next assembly redraws the box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frame/frame.h"

namespace morva {

constexpr int kInfoFirstRow = 20;  // the INFO box's first inner row
constexpr int kInfoLastRow = 24;   // and its last

// Shows the notice (code page 437 text), replacing one that is shown.
void ShowNotice(Frame& frame, std::string_view text);
// Puts back what a notice covered; nothing happens when none is shown.
void ClearNotice(Frame& frame);

// An entry line in the notice's place and colours: the prompt (code page 437 text) on
// its first row, the field on the second (in the plain layout both on the bottom line),
// the cursor in the field. Printable characters up to `length_max`, Backspace, Del,
// Left, Right, Home and End edit it; Enter gives the text, Esc gives nothing. The place
// is put back afterwards either way.
std::optional<std::string> AskNoticeLine(Frame& frame, std::string_view prompt, size_t length_max);

// Writes the text into the INFO box's inside from `row` on, word-wrapped over as many
// rows as it needs up to the box's last; returns the row after it (past the last row
// when the box is full, and nothing more is written then).
int PutInfoLine(Frame& frame, int row, std::string_view text);

}  // namespace morva
