// The pick-list window (Alt-F3): the files opened since the last assembler source, one
// per row, the highlighted one chosen with Enter.
#pragma once

#include <string>
#include <vector>

#include "frame/frame.h"

namespace morva {

constexpr int kPickWindowColumns = 16;

// Shows the names in a window with its top-left corner at (x, y) and lets the user
// choose one. Returns the number of entries with the chosen name in `chosen`, or -1
// after Esc or when the list is empty (nothing is shown then).
int PickListDialog(Frame& frame, int x, int y, const std::vector<std::string>& names,
                   std::string& chosen);

}  // namespace morva
