// The pick list in the RecentFiles region: a header of three counters and twelve
// position slots, then the names, each followed by an LF. Every access is checked
// against the region, so a full list refuses new names instead of overwriting.
#include "files/pick_list.h"

#include <algorithm>
#include <cstring>

namespace morva {
namespace {

// Keeps a list of file names and the text position belonging to each as raw bytes inside the
// WorkArea, which holds all the state. Entries are numbered from 1, and 0 means no entry; the nth
// name belongs to the nth position slot. Readers clamp the stored counters before using them, and
// writers refuse what does not fit. ListCurrentDocument ties the parts together: it looks a name
// up, then renames or adds an entry as needed.
constexpr size_t kNamesLengthOffset = 0;
constexpr size_t kCurrentEntryOffset = 2;
constexpr size_t kEntryCountOffset = 4;
constexpr size_t kSlotsOffset = 6;
// Three 16-bit values: line, screen row and column. Entry 3 therefore starts at 6 + 6 * 2 = 18.
constexpr size_t kSlotSize = 6;

// Joins the bytes low one first, so the stored form does not depend on the machine's byte order or
// on alignment: 0x34, 0x12 gives 0x1234.
uint16_t Read16(const WorkArea& work_area, size_t offset) {
  const uint8_t* p = work_area.bytes.data() + kRecentFilesOffset + offset;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void Write16(WorkArea& work_area, size_t offset, uint16_t value) {
  uint8_t* p = work_area.bytes.data() + kRecentFilesOffset + offset;
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// The names area as far as it is in use (a damaged length is cut to the area).
std::string_view Names(const WorkArea& work_area) {
  size_t length = std::min<size_t>(Read16(work_area, kNamesLengthOffset), kPickNamesSize);
  return {
      reinterpret_cast<const char*>(work_area.bytes.data() + kRecentFilesOffset + kPickNamesOffset),
      length};
}

}  // namespace

int PickListCount(const WorkArea& work_area) {
  return std::min<int>(Read16(work_area, kEntryCountOffset), kPickListSlots);
}

int PickListCurrent(const WorkArea& work_area) {
  int current = Read16(work_area, kCurrentEntryOffset);
  return current <= PickListCount(work_area) ? current : 0;
}

// An entry outside the list is stored as 0, which leaves no entry current.
void SetPickListCurrent(WorkArea& work_area, int entry) {
  if (entry < 0 || entry > PickListCount(work_area)) entry = 0;
  Write16(work_area, kCurrentEntryOffset, static_cast<uint16_t>(entry));
}

std::vector<std::string> PickListNames(const WorkArea& work_area) {
  std::vector<std::string> names;
  std::string_view area = Names(work_area);
  size_t start = 0;
  // Ends at whichever runs out first, the names or the count, so the result can be shorter than
  // PickListCount.
  while (start < area.size() && static_cast<int>(names.size()) < PickListCount(work_area)) {
    size_t end = area.find('\n', start);
    if (end == std::string_view::npos) end = area.size();
    names.emplace_back(area.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Compares exactly, upper and lower case included.
int FindPickEntry(const WorkArea& work_area, std::string_view name) {
  std::vector<std::string> names = PickListNames(work_area);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Does not look for duplicates; ListCurrentDocument searches before it calls this. The new entry's
// position slot is left as it was.
int AddPickEntry(WorkArea& work_area, std::string_view name) {
  int count = PickListCount(work_area);
  size_t used = Names(work_area).size();
  // An LF inside a name would split it into two entries and shift every later name to the wrong
  // slot.
  if (name.empty() || name.find('\n') != std::string_view::npos) return 0;
  if (count >= kPickListSlots || used + name.size() + 1 > kPickNamesSize) return 0;
  uint8_t* area = work_area.bytes.data() + kRecentFilesOffset + kPickNamesOffset;
  std::memcpy(area + used, name.data(), name.size());
  area[used + name.size()] = '\n';
  Write16(work_area, kNamesLengthOffset, static_cast<uint16_t>(used + name.size() + 1));
  Write16(work_area, kEntryCountOffset, static_cast<uint16_t>(count + 1));
  return count + 1;
}

bool RenamePickEntry(WorkArea& work_area, int entry, std::string_view name) {
  std::vector<std::string> names = PickListNames(work_area);
  if (entry < 1 || entry > static_cast<int>(names.size())) return false;
  if (name.empty() || name.find('\n') != std::string_view::npos) return false;
  // This also refuses the name the entry already has.
  if (FindPickEntry(work_area, name) != 0) return false;
  names[static_cast<size_t>(entry - 1)] = name;
  // Names lie end to end, so a new length moves all that follow; the area is rebuilt and measured
  // before anything is overwritten. Count and slots stay, so the entry keeps its number and
  // position.
  std::string area;
  for (const std::string& listed : names) area += listed + '\n';
  if (area.size() > kPickNamesSize) return false;
  std::memcpy(work_area.bytes.data() + kRecentFilesOffset + kPickNamesOffset, area.data(),
              area.size());
  Write16(work_area, kNamesLengthOffset, static_cast<uint16_t>(area.size()));
  return true;
}

// With A and B listed and A current, B makes entry 2 current, while C replaces A in entry 1. With
// no current entry, C is appended as entry 3 and becomes current.
void ListCurrentDocument(WorkArea& work_area, std::string_view name) {
  if (name.empty()) return;
  const int current = PickListCurrent(work_area);
  if (const int listed = FindPickEntry(work_area, name); listed != 0) {
    SetPickListCurrent(work_area, listed);
    return;
  }
  if (current != 0) {
    RenamePickEntry(work_area, current, name);
    return;
  }
  if (const int added = AddPickEntry(work_area, name); added != 0) {
    SetPickListCurrent(work_area, added);
  }
}

PickPosition PickPositionOf(const WorkArea& work_area, int entry) {
  if (entry < 1 || entry > PickListCount(work_area)) return {};
  size_t slot = kSlotsOffset + kSlotSize * static_cast<size_t>(entry - 1);
  PickPosition position{Read16(work_area, slot), Read16(work_area, slot + 2),
                        Read16(work_area, slot + 4)};
  // A slot never written (or damaged) still gives a position inside the text.
  if (position.line == 0) position.line = 1;
  if (position.screen_row == 0) position.screen_row = 1;
  if (position.column == 0) position.column = 1;
  return position;
}

void StorePickPosition(WorkArea& work_area, int entry, PickPosition position) {
  if (entry < 1 || entry > PickListCount(work_area)) return;
  size_t slot = kSlotsOffset + kSlotSize * static_cast<size_t>(entry - 1);
  Write16(work_area, slot, position.line);
  Write16(work_area, slot + 2, position.screen_row);
  Write16(work_area, slot + 4, position.column);
}

}  // namespace morva
