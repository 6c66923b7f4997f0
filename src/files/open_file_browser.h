// The " Open File " window: a column of extension patterns built from the files of the
// current directory and, beside it, the panel of names matching the highlighted one.
// Only files of the current directory can be chosen; opening one is the caller's job.
#pragma once

#include <string>
#include <vector>

#include "frame/frame.h"

namespace morva {

constexpr int kBrowserColumns = 56;
constexpr int kBrowserRows = 18;
constexpr size_t kPatternListMax = 16;
// Opening the browser with this pattern puts it at the head of the list: every file.
inline constexpr char kAllFilesPattern[] = "*.*";

// Returns the browser's pattern list for `directory`: "*" and the extension (from the
// last dot) of each ordinary file, one per extension (case ignored), without ".MS",
// ".OBJ" and ".EXE", in name order. When there are `limit` or more, `limit` of them
// sorted: the extension of `kept` (the pattern the browser opens with) and ".ASS"
// whenever such files exist, then the others in name order.
std::vector<std::string> BuildPatternList(const std::string& directory,
                                          const std::string& kept = {},
                                          size_t limit = kPatternListMax);

// Runs the browser with its top-left corner at (x, y). `pattern` picks the pattern
// highlighted first; on a choice it receives the highlighted pattern and `chosen` the
// whole name. Returns the number of names in the panel after a choice, -1 otherwise.
int OpenFileBrowser(Frame& frame, int x, int y, std::string& pattern, std::string& chosen);

// Finds the first ordinary file of the current directory matching the pattern (in
// name order); returns 1 with its name in `destination`, or 0 when there is none.
int FirstMatchingFile(const std::string& pattern, std::string& destination);

}  // namespace morva
