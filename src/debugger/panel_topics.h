// Which help topic each part of the debugger screen's panels has: a click on a caption
// or a field of the register or memory panel opens the help window there.
#pragma once

#include <string_view>

namespace morva {

// Returns the help topic of the panel cell at (column, row) of the debugger screen:
// "PC", "SP", "CYCLES" or "REGISTER" in the register panel, "MEMORY" in the memory
// panel, or "" outside them (and on the line status in the register panel's bottom
// edge, which belongs to the editor).
std::string_view PanelHelpTopic(int column, int row);

}  // namespace morva
