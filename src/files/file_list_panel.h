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
constexpr size_t kPanelNamesMax = 51;
constexpr int kPanelColumnSpacing = 15;
constexpr int kNameCells = 12;

// Returns the names of the ordinary files of `directory` that match the DOS pattern
// (case ignored), sorted in ascending byte order, at most 51.
std::vector<std::string> CollectPanelNames(const std::string& directory,
                                           const std::string& pattern);

// The name as a 12-cell field shows it: whole when it fits, else its first 11
// characters and a "~".
std::string NameForField(const std::string& name);

// Draws the panel frame at (column, row) with the names, the name rows from
// `first_row` (0 = the first three names) on; rows that do not fit are not drawn, and
// an arrow in the top or bottom edge shows that names lie beyond it.
void DrawFileListPanel(Frame& frame, int column, int row, const std::vector<std::string>& names,
                       int first_row);

// Draws the panel for the pattern's names of the current directory; returns their
// number, or -1 when none matches.
int FileListPanel(Frame& frame, int column, int row, int name_columns, const std::string& pattern);

}  // namespace morva
