// The pick-list window: its frame, names and highlight, the clock in its last row, and
// its keys.
#include "files/pick_list_dialog.h"

#include <gtest/gtest.h>

#include "files_fixture.h"
#include "frame/key_codes.h"

namespace morva {
namespace {

class PickListTest : public ::testing::Test, public testing::FilesFixture {
 protected:
  int Open() { return PickListDialog(frame, 10, 3, names, chosen); }
  std::vector<std::string> names{"PROG.ASS", "REGS.INC", "NOTES.TXT"};
  std::string chosen;
};

TEST_F(PickListTest, EmptyListShowsNothing) {
  names.clear();
  FillScreen();
  const VideoMemory before = frame.video();
  // An empty list gives -1, the same result as Esc, and it has to do so before the dialog draws or
  // waits for a key.
  EXPECT_EQ(Open(), -1);
  EXPECT_EQ(frame.video().cells, before.cells);
  EXPECT_EQ(console.waits(), 0);
}

TEST_F(PickListTest, LayoutHighlightAndClock) {
  clock.SetTimeOfDay(9, 8, 7);
  frame.text_attribute = 0x1F;
  // No key is queued, so the wait runs into this limit and the expected runtime_error leaves Open
  // with the window still drawn, which lets its cells be read.
  console.SetIdleWaitLimit(2);
  EXPECT_THROW(Open(), std::runtime_error);
  EXPECT_EQ(Character(10, 3), 0xC9);
  EXPECT_EQ(Character(25, 9), 0xBC);  // 16 columns, n + 4 = 7 rows
  EXPECT_EQ(Attribute(10, 3), 0x71);
  EXPECT_EQ(Row(12, 4, 8), "PROG.ASS");
  EXPECT_EQ(Row(12, 6, 9), "NOTES.TXT");
  EXPECT_EQ(Attribute(12, 4), 0x17);
  EXPECT_EQ(Attribute(23, 4), 0x17);  // 12 highlighted cells
  EXPECT_EQ(Attribute(24, 4), 0x71);
  EXPECT_EQ(Attribute(12, 5), 0x71);
  EXPECT_EQ(Row(15, 8, 7), "09:08:0");  // the last row inside the frame
  EXPECT_EQ(Attribute(15, 8), 0x71);
}

TEST_F(PickListTest, KeysMoveAndChoose) {
  // The result is the number of names, 3 here, and not the index of the choice, which comes back
  // in chosen. Three Downs stop at the third name, and Up stays on the first.
  struct Case {
    std::vector<uint16_t> keys;
    int result;
    std::string chosen;
  } cases[] = {
      {{key::kEnter}, 3, "PROG.ASS"},
      {{key::kDown, key::kEnter}, 3, "REGS.INC"},
      {{key::kDown, key::kDown, key::kDown, key::kEnter}, 3, "NOTES.TXT"},
      {{key::kUp, key::kEnter}, 3, "PROG.ASS"},
      {{key::kDown, 'x', key::kF3, key::kEsc}, -1, ""},
  };
  for (const Case& c : cases) {
    // chosen is shared by the cases; without this the Esc case could still hold PROG.ASS from the
    // case before it.
    chosen.clear();
    for (uint16_t code : c.keys) console.AddKey(code);
    EXPECT_EQ(Open(), c.result);
    EXPECT_EQ(chosen, c.chosen);
  }
}

TEST_F(PickListTest, LongAndUtf8NamesAreShownDistinctInTheScreensCharacters) {
  names = {"projectfile1.ass", "projectfile2.ass",
           "\xC3\x9C"
           "bung.txt"};
  console.SetIdleWaitLimit(2);
  EXPECT_THROW(Open(), std::runtime_error);
  // Sixteen characters are shortened to twelve: six letters of the name, ~, a number that tells
  // the two files apart, and the extension.
  EXPECT_EQ(Row(12, 4, 12), "projec~1.ass");
  EXPECT_EQ(Row(12, 5, 12), "projec~2.ass");
  EXPECT_EQ(Row(12, 6, 9),
            "\x9A"
            "bung.txt");
  // The second window has to end through its keys, so the limit is raised out of its way.
  console.SetIdleWaitLimit(100);
  console.AddKey(key::kDown);
  console.AddKey(key::kEnter);
  EXPECT_EQ(Open(), 3);
  // The choice is the full name from the list, not the shortened text on the screen.
  EXPECT_EQ(chosen, "projectfile2.ass");
}

TEST_F(PickListTest, OneEntryStaysHighlightedOnDown) {
  names = {"ONLY.ASS"};
  console.AddKey(key::kDown);
  console.AddKey(key::kEnter);
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(chosen, "ONLY.ASS");
}

TEST_F(PickListTest, ScreenComesBackAfterEsc) {
  FillScreen();
  const VideoMemory before = frame.video();
  console.AddKey(key::kEsc);
  Open();
  EXPECT_EQ(frame.video().cells, before.cells);
}

}  // namespace
}  // namespace morva
