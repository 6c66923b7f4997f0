// The pick list: entries in the order first opened, positions restored on return, and
// a full list that refuses new names without overwriting anything.
#include <filesystem>
#include <fstream>

#include "editor/editor_fixture.h"

namespace morva::testing {
namespace {

using PickListEntriesTest = EditorTest;

TEST_F(PickListEntriesTest, ReturningToAFileRestoresItsPosition) {
  char pattern[] = "/tmp/morva_pick_XXXXXX";
  std::string directory = mkdtemp(pattern);
  for (const char* name : {"X.ASS", "A.INC", "B.INC"}) {
    std::ofstream(directory + "/" + name, std::ios::binary) << "line\r\nline\r\nline\r\n";
  }
  auto path = [&](const char* name) { return directory + "/" + name; };
  EXPECT_EQ(LoadFile(frame, state, path("X.ASS")), LoadResult::kNewEntry);
  EXPECT_EQ(LoadFile(frame, state, path("A.INC")), LoadResult::kNewEntry);
  state.line = 3;
  state.screen_row = 2;
  state.column = 5;
  EXPECT_EQ(LoadFile(frame, state, path("B.INC")), LoadResult::kNewEntry);
  EXPECT_EQ(state.line, 1);
  EXPECT_EQ(LoadFile(frame, state, path("A.INC")), LoadResult::kKnownEntry);
  EXPECT_EQ(state.line, 3);
  EXPECT_EQ(state.screen_row, 2);
  EXPECT_EQ(state.column, 5);
  EXPECT_EQ(PickListNames(frame.work_area),
            (std::vector<std::string>{path("X.ASS"), path("A.INC"), path("B.INC")}));
  EXPECT_EQ(PickListCurrent(frame.work_area), 2);
  std::filesystem::remove_all(directory);
}

// Names length, current entry and count start at offsets 0, 2 and 4. Position records of six bytes
// follow from offset 6, so entry 2 begins at 12. The names start at offset 100, with a newline
// after both: 6 + 6 = 12 bytes.
TEST_F(PickListEntriesTest, ThePickListLayoutInTheWorkArea) {
  AddPickEntry(frame.work_area, "X.ASS");
  AddPickEntry(frame.work_area, "A.INC");
  StorePickPosition(frame.work_area, 2, {7, 3, 12});
  SetPickListCurrent(frame.work_area, 2);
  const uint8_t* region = frame.work_area.RecentFiles();
  EXPECT_EQ(region[0], 12);  // names length
  EXPECT_EQ(region[2], 2);   // current entry
  EXPECT_EQ(region[4], 2);   // entry count
  EXPECT_EQ(region[6 + 6], 7);
  EXPECT_EQ(region[6 + 8], 3);
  EXPECT_EQ(region[6 + 10], 12);
  EXPECT_EQ(std::string(region + 100, region + 112), "X.ASS\nA.INC\n");
}

TEST_F(PickListEntriesTest, APartOfALongerNameIsANewEntry) {
  AddPickEntry(frame.work_area, "MYPROG.INC");
  // The whole name has to match; a plain substring search would find PROG.INC inside MYPROG.INC. 0
  // means not listed.
  EXPECT_EQ(FindPickEntry(frame.work_area, "PROG.INC"), 0);
  EXPECT_EQ(FindPickEntry(frame.work_area, "MYPROG.INC"), 1);
  EXPECT_EQ(AddPickEntry(frame.work_area, "PROG.INC"), 2);
}

TEST_F(PickListEntriesTest, AThirteenthEntryIsRefusedWithoutOverwriting) {
  for (int i = 1; i <= kPickListSlots; ++i) {
    EXPECT_EQ(AddPickEntry(frame.work_area, "F" + std::to_string(i) + ".INC"), i);
    StorePickPosition(frame.work_area, i, {static_cast<uint16_t>(i), 1, 1});
  }
  // The copy covers the whole work area, so a refused name that spilled into a neighbouring region
  // would show up too.
  std::vector<uint8_t> before = frame.work_area.bytes;
  EXPECT_EQ(AddPickEntry(frame.work_area, "F13.INC"), 0);
  EXPECT_EQ(frame.work_area.bytes, before);
  EXPECT_EQ(PickPositionOf(frame.work_area, 12).line, 12);
}

TEST_F(PickListEntriesTest, AFullNamesAreaIsRefusedWithoutOverwriting) {
  std::string long_name(440, 'n');
  // Two names of 441 characters plus a newline take 2 * 442 = 884 bytes, which leaves 16 of 900.
  // Sixteen letters and their newline need 17 and are refused; fifteen fit.
  EXPECT_EQ(AddPickEntry(frame.work_area, long_name + "1"), 1);
  EXPECT_EQ(AddPickEntry(frame.work_area, long_name + "2"), 2);  // 884 bytes in use
  std::vector<uint8_t> before = frame.work_area.bytes;
  EXPECT_EQ(AddPickEntry(frame.work_area, "ABCDEFGHIJKLMNOP"), 0);
  EXPECT_EQ(frame.work_area.bytes, before);
  EXPECT_EQ(AddPickEntry(frame.work_area, "ABCDEFGHIJKLMNO"), 3);  // exactly fills 900
  // The last newline now sits at the end of the list's region, and the byte behind it has to stay
  // untouched.
  EXPECT_EQ(frame.work_area.bytes[kIncludeCacheSize + kRecentFilesSize], 0);
}

TEST_F(PickListEntriesTest, AFileLoadsWhenTheListIsFull) {
  for (int i = 1; i <= kPickListSlots; ++i) AddPickEntry(frame.work_area, "F" + std::to_string(i));
  char pattern[] = "/tmp/morva_pick_XXXXXX";
  std::string directory = mkdtemp(pattern);
  std::ofstream(directory + "/N.TXT", std::ios::binary) << "text";
  EXPECT_EQ(LoadFile(frame, state, directory + "/N.TXT"), LoadResult::kNewEntry);
  EXPECT_EQ(Text(), "text\n");
  // A full list does not stop the load: the result is still kNewEntry, but with no entry to point
  // to, the current one becomes 0.
  EXPECT_EQ(PickListCurrent(frame.work_area), 0);
  EXPECT_EQ(PickListCount(frame.work_area), kPickListSlots);
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace morva::testing
