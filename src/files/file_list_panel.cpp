// The file panel: collected from the directory afresh for every pattern shown.
#include "files/file_list_panel.h"

#include <algorithm>

#include "frame/screen.h"
#include "platform/directory_search.h"

namespace morva {
namespace {

constexpr uint8_t kPanelAttribute = 0x70;
constexpr uint8_t kMoreAbove = 0x18;  // code page 437 arrows, set into the frame's right end
constexpr uint8_t kMoreBelow = 0x19;

}  // namespace

std::vector<std::string> CollectPanelNames(const std::string& directory,
                                           const std::string& pattern) {
  // Linux gives names in no particular order, so all matches are sorted first and the
  // 51 kept are always the same ones.
  std::vector<std::string> names = ListMatchingFiles(directory, pattern);
  std::sort(names.begin(), names.end());
  if (names.size() > kPanelNamesMax) names.resize(kPanelNamesMax);
  return names;
}

std::string NameForField(const std::string& name) {
  if (name.size() <= static_cast<size_t>(kNameCells)) return name;
  return name.substr(0, kNameCells - 1) + "~";
}

void DrawFileListPanel(Frame& frame, int column, int row, const std::vector<std::string>& names,
                       int first_row) {
  VideoMemory& video = frame.video();
  std::vector<uint8_t> box(2 * kPanelColumns * kPanelRows);
  BuildBox(kPanelColumns - 1, kPanelRows - 2, kPanelAttribute, box.data());
  RestoreRectangle(video, column, row, column + kPanelColumns - 1, row + kPanelRows - 1,
                   box.data());
  for (size_t i = 0; i < names.size(); ++i) {
    const int name_row = static_cast<int>(i) / kPanelNameColumns - first_row;
    if (name_row < 0 || name_row >= kPanelVisibleRows) continue;
    PutText(video, column + 2 + kPanelColumnSpacing * (static_cast<int>(i) % kPanelNameColumns),
            row + 1 + name_row, kPanelAttribute, NameForField(names[i]));
  }
  // Arrows in the frame tell that names lie above or below the rows shown.
  const int rows_of_names =
      (static_cast<int>(names.size()) + kPanelNameColumns - 1) / kPanelNameColumns;
  if (first_row > 0)
    video.At(column + kPanelColumns - 3, row) = MakeCell(kMoreAbove, kPanelAttribute);
  if (rows_of_names > first_row + kPanelVisibleRows) {
    video.At(column + kPanelColumns - 3, row + kPanelRows - 1) =
        MakeCell(kMoreBelow, kPanelAttribute);
  }
}

int FileListPanel(Frame& frame, int column, int row, int name_columns, const std::string& pattern) {
  (void)name_columns;  // the panel always shows three columns
  std::vector<std::string> names = CollectPanelNames(".", pattern);
  DrawFileListPanel(frame, column, row, names, 0);
  return names.empty() ? -1 : static_cast<int>(names.size());
}

}  // namespace morva
