// Which help topic each caption of the debugger screen's panels has: a click on one
// opens the help window there.
#pragma once

#include <string_view>

namespace morva {

// Returns the help topic of the caption at (column, row) of the debugger screen: "PC"
// and "SP" (caption and value), "CYCLES" (its caption), "REGISTER" (the flag legend's
// letters and the F4 caption), "MEMORY" (the memory panel's column heads and bottom
// edge), or "" anywhere else: the values stay clicks that do nothing.
std::string_view PanelHelpTopic(int column, int row);

}  // namespace morva
