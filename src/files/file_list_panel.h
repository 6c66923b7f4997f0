// The file panel of the open-file browser: the names of the current directory's
// ordinary files that match a pattern, three to a row inside a double-line frame.
#pragma once

#include <string>
#include <vector>

#include "frame/frame.h"

namespace morva {

constexpr int kPanelColumns = 46;
constexpr int kPanelRows = 12;
constexpr int kPanelNameColumns = 3;
constexpr int kPanelVisibleRows = 10;  // name rows inside the frame
constexpr int kPanelColumnSpacing = 15;
constexpr int kNameCells = 12;

// Returns the names of the ordinary files of `directory` that match the DOS pattern
// (case ignored), sorted in ascending byte order; all of them, the panel scrolls.
std::vector<std::string> CollectPanelNames(const std::string& directory,
                                           const std::string& pattern);

// The names as fields of `cells` cells show them, in the screen's characters. A name
// that fits is shown whole; a longer one keeps its beginning, a "~" and its end with
// the extension ("projec~1.ass" for projectfile1.ass), taking more of the end where
// that tells two names of the list apart, and a number after the "~" where even that
// does not. Distinct names therefore never look the same.
std::vector<std::string> NamesForFields(const std::vector<std::string>& names, size_t cells);

// Draws the panel frame at (column, row) with the names, the name rows from
// `first_row` (0 = the first three names) on; rows that do not fit are not drawn, and
// an arrow in the top or bottom edge shows that names lie beyond it.
void DrawFileListPanel(Frame& frame, int column, int row, const std::vector<std::string>& names,
                       int first_row);

// Draws the panel for the pattern's names of the current directory; returns their
// number, or -1 when none matches.
int FileListPanel(Frame& frame, int column, int row, int name_columns, const std::string& pattern);

}  // namespace morva
