// The file panel: collected from the directory afresh for every pattern shown.
#include "files/file_list_panel.h"

#include <algorithm>
#include <map>
#include <set>

#include "frame/palette.h"
#include "frame/screen.h"
#include "platform/cp437.h"
#include "platform/directory_search.h"

namespace morva {
namespace {

constexpr uint8_t kMoreAbove = 0x18;  // code page 437 arrows, set into the frame's right end
constexpr uint8_t kMoreBelow = 0x19;

}  // namespace

std::vector<std::string> CollectPanelNames(const std::string& directory,
                                           const std::string& pattern) {
  // Linux gives names in no particular order, so the panel sorts them.
  std::vector<std::string> names = ListMatchingFiles(directory, pattern);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// One name on its way into a field: its screen characters and how much of its end the
// shortened form keeps.
struct FieldName {
  std::string screen;
  size_t tail{0};  // 0: the name fits and is shown whole
  std::string shown;
};

// The shortened form: the beginning, "~", and the last `tail` characters.
std::string Shortened(const std::string& screen, size_t tail, size_t cells) {
  return screen.substr(0, cells - 1 - tail) + "~" + screen.substr(screen.size() - tail);
}

// Length of the extension with its dot, when the name has one short enough to keep.
size_t KeptExtension(const std::string& screen, size_t cells) {
  const size_t dot = screen.rfind('.');
  if (dot == std::string::npos || dot == 0 || screen.size() - dot > cells - 3) return 0;
  return screen.size() - dot;
}

// The indices of the entries whose shown forms are equal to another entry's.
std::vector<std::vector<size_t>> Collisions(const std::vector<FieldName>& fields) {
  std::map<std::string, std::vector<size_t>> by_shown;
  for (size_t i = 0; i < fields.size(); ++i) by_shown[fields[i].shown].push_back(i);
  std::vector<std::vector<size_t>> groups;
  for (auto& [shown, indices] : by_shown) {
    if (indices.size() > 1) groups.push_back(std::move(indices));
  }
  return groups;
}

}  // namespace

std::vector<std::string> NamesForFields(const std::vector<std::string>& names, size_t cells) {
  std::vector<FieldName> fields(names.size());
  const size_t most_tail = cells >= 3 ? cells - 2 : 0;  // at least one character in front
  for (size_t i = 0; i < names.size(); ++i) {
    FieldName& field = fields[i];
    field.screen = NameForScreen(names[i]);
    if (field.screen.size() <= cells || cells < 3) {
      field.shown = field.screen.substr(0, cells);
      continue;
    }
    // One character of the name before the extension: projectfile1.ass -> projec~1.ass.
    const size_t extension = KeptExtension(field.screen, cells);
    field.tail = std::min(extension != 0 ? extension + 1 : cells / 2, most_tail);
    field.shown = Shortened(field.screen, field.tail, cells);
  }
  // Names that look alike keep more of their end, by as few characters as tells them
  // apart (the beginning shrinks as the end grows, so more is not always better).
  for (int round = 0; round < 3; ++round) {
    const std::vector<std::vector<size_t>> groups = Collisions(fields);
    if (groups.empty()) break;
    for (const std::vector<size_t>& group : groups) {
      std::vector<size_t> first_tail(group.size());
      for (size_t k = 0; k < group.size(); ++k) first_tail[k] = fields[group[k]].tail;
      for (size_t more = 1; more < cells; ++more) {
        std::set<std::string> seen;
        for (size_t k = 0; k < group.size(); ++k) {
          FieldName& field = fields[group[k]];
          if (field.tail != 0) {
            field.tail = std::min(first_tail[k] + more, most_tail);
            field.shown = Shortened(field.screen, field.tail, cells);
          }
          seen.insert(field.shown);
        }
        if (seen.size() == group.size()) break;
        if (more + 1 == cells) {  // no length helps: back to the first form
          for (size_t k = 0; k < group.size(); ++k) {
            FieldName& field = fields[group[k]];
            if (field.tail == 0) continue;
            field.tail = first_tail[k];
            field.shown = Shortened(field.screen, field.tail, cells);
          }
        }
      }
    }
  }
  // Names that differ only in the middle: the second and later get a number.
  std::set<std::string> taken;
  for (const FieldName& field : fields) taken.insert(field.shown);
  for (const std::vector<size_t>& group : Collisions(fields)) {
    for (size_t k = 1; k < group.size(); ++k) {
      FieldName& field = fields[group[k]];
      const std::string extension =
          field.screen.substr(field.screen.size() - KeptExtension(field.screen, cells));
      for (int number = 1;; ++number) {
        const std::string end = "~" + std::to_string(number) + extension;
        if (end.size() >= cells) {
          field.shown = end.substr(end.size() - cells);
        } else {
          field.shown = field.screen.substr(0, cells - end.size()) + end;
        }
        if (taken.insert(field.shown).second) break;
      }
    }
  }
  std::vector<std::string> shown;
  shown.reserve(fields.size());
  for (FieldName& field : fields) shown.push_back(std::move(field.shown));
  return shown;
}

void DrawFileListPanel(Frame& frame, int column, int row, const std::vector<std::string>& names,
                       int first_row) {
  VideoMemory& video = frame.video();
  std::vector<uint8_t> box(2 * kPanelColumns * kPanelRows);
  BuildBox(kPanelColumns - 1, kPanelRows - 2, kBlackOnGrey, box.data());
  RestoreRectangle(video, column, row, column + kPanelColumns - 1, row + kPanelRows - 1,
                   box.data());
  const std::vector<std::string> shown = NamesForFields(names, kNameCells);
  for (size_t i = 0; i < names.size(); ++i) {
    const int name_row = static_cast<int>(i) / kPanelNameColumns - first_row;
    if (name_row < 0 || name_row >= kPanelVisibleRows) continue;
    PutText(video, column + 2 + kPanelColumnSpacing * (static_cast<int>(i) % kPanelNameColumns),
            row + 1 + name_row, kBlackOnGrey, shown[i]);
  }
  // Arrows in the frame tell that names lie above or below the rows shown.
  const int rows_of_names =
      (static_cast<int>(names.size()) + kPanelNameColumns - 1) / kPanelNameColumns;
  if (first_row > 0) video.At(column + kPanelColumns - 3, row) = MakeCell(kMoreAbove, kBlackOnGrey);
  if (rows_of_names > first_row + kPanelVisibleRows) {
    video.At(column + kPanelColumns - 3, row + kPanelRows - 1) = MakeCell(kMoreBelow, kBlackOnGrey);
  }
}

int FileListPanel(Frame& frame, int column, int row, int name_columns, const std::string& pattern) {
  (void)name_columns;  // the panel always shows three columns
  std::vector<std::string> names = CollectPanelNames(".", pattern);
  DrawFileListPanel(frame, column, row, names, 0);
  return names.empty() ? -1 : static_cast<int>(names.size());
}

}  // namespace morva
