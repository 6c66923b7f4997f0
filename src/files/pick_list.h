// The pick list: the files opened since the last assembler source, each with the
// cursor position it had when it was left. It lives in the RecentFiles region of the
// work area: three 16-bit counters (names length, current entry, entry count), twelve
// position slots (line, screen row, column) and, from byte 100, the names, each
// followed by one LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/buffers.h"

namespace morva {

constexpr int kPickListSlots = 12;
constexpr size_t kPickNamesOffset = 100;
constexpr size_t kPickNamesSize = kRecentFilesSize - kPickNamesOffset;  // 900

// Cursor position of a document as its slot stores it.
struct PickPosition {
  uint16_t line{1};
  uint16_t screen_row{1};
  uint16_t column{1};
};

// Number of entries listed.
int PickListCount(const WorkArea& work_area);
// Number (from 1) of the current document's entry; 0 when none.
int PickListCurrent(const WorkArea& work_area);
void SetPickListCurrent(WorkArea& work_area, int entry);
// The names in the order they were first opened, without their LFs.
std::vector<std::string> PickListNames(const WorkArea& work_area);
// Number (from 1) of the entry whose whole name equals `name`; 0 when none.
int FindPickEntry(const WorkArea& work_area, std::string_view name);
// Appends `name` as a new entry; returns its number, or 0 when the twelve slots or the
// names area are full, or the name is empty or holds an LF (nothing is changed then).
int AddPickEntry(WorkArea& work_area, std::string_view name);
// The position stored in entry `entry`'s slot (1..12); line 1, row 1, column 1 otherwise.
// Gives entry `entry` a new name; false (nothing changed) when the entry does not exist,
// the name is empty or holds an LF, another entry has it, or the names area is too full.
bool RenamePickEntry(WorkArea& work_area, int entry, std::string_view name);
// Lists the current document under the name it has now, so that a document renamed by
// Save with Name, or made anew as NONAME.ASS in place of a file that could not be read,
// is in the list and keeps its position: the current entry takes the name (or the entry
// that already has it becomes current), and with no current entry the name is added.
void ListCurrentDocument(WorkArea& work_area, std::string_view name);
PickPosition PickPositionOf(const WorkArea& work_area, int entry);
void StorePickPosition(WorkArea& work_area, int entry, PickPosition position);

}  // namespace morva
