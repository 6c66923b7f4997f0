// Replacing with FIND/REPLACE: a confirmation per occurrence (Y/J replace, N skip, A all,
// Esc stop), the block following the edits, and the cases where nothing is asked.
#include "help/find_replace.h"

#include <gtest/gtest.h>

#include "frame/key_codes.h"
#include "help/find_dialog.h"
#include "help_fixture.h"

namespace morva {
namespace {

class ReplaceTest : public ::testing::Test, public testing::TextFixture {
 protected:
  FindState find;
  // Opens FIND/REPLACE, types the two texts and presses Enter, then the answers.
  int Run(const std::string& find_text, const std::string& replace_text,
          const std::string& answers) {
    console.AddKey('a');
    console.AddText(find_text);
    console.AddKey(key::kDown);
    for (size_t i = 0; i < find_text.size(); ++i) console.AddKey(key::kLeft);
    console.AddText(replace_text);
    console.AddKey(key::kEnter);
    for (char c : answers) console.AddKey(c == 'E' ? key::kEsc : static_cast<uint16_t>(c));
    return FindDialog(frame, state, find, 'Q');
  }
};

TEST_F(ReplaceTest, AnswersDecideOccurrenceByOccurrence) {
  struct Case {
    std::string answers;
    std::string text;
    size_t cursor;
  } cases[] = {
      {"yyy", "X1 X2\r\nX3\r\n", 8},  // each replaced; cursor behind the last
      {"jnj", "X1 B2\r\nX3\r\n", 8},
      {"nnn", "B1 B2\r\nB3\r\n", 7},  // nothing replaced; cursor on the last skipped
      {"yE", "X1 B2\r\nB3\r\n", 3},   // stopped on the second
      {"na", "B1 X2\r\nX3\r\n", 8},   // all from the second on
  };
  for (const Case& c : cases) {
    SetText("B1 B2\r\nB3\r\n", 0);
    state.modified = 0;
    Run("B", "X", c.answers);
    EXPECT_EQ(Text(), c.text) << c.answers;
    EXPECT_EQ(CursorOffset(), c.cursor) << c.answers;
    EXPECT_EQ(state.modified, c.text != "B1 B2\r\nB3\r\n" ? 1 : 0) << c.answers;
  }
}

TEST_F(ReplaceTest, LongerAndShorterReplacementsKeepTheRestAndTheBlock) {
  SetText("ab LOOP cd LOOP end\r\n", 0);
  MarkBlock(16, 19);  // "end"
  EXPECT_EQ(Run("LOOP", "L2", "a"), 1);
  EXPECT_EQ(Text(), "ab L2 cd L2 end\r\n");
  EXPECT_EQ(state.block_start - state.text_start, 12u);
  EXPECT_EQ(state.block_end - state.text_start, 15u);
  SetText("a.b.c\r\n", 0);
  Run(".", "---", "a");
  EXPECT_EQ(Text(), "a---b---c\r\n");  // a replacement is not searched again
}

TEST_F(ReplaceTest, ReportsTheCursorsLineAfterReplacingAll) {
  SetText("A;B;C\r\n", 0);
  EXPECT_EQ(Run(";", "X", "a"), 1);
  EXPECT_EQ(Text(), "AXBXC\r\n");
}

TEST_F(ReplaceTest, ConfirmationBoxShowsTheLineWithTheOccurrenceMarked) {
  SetText("one\r\n\tLDAA #1\r\n", 0);
  console.SetIdleWaitLimit(1);
  EXPECT_THROW(Run("LDAA", "LDAB", ""), std::runtime_error);
  EXPECT_EQ(CellCharacter(frame.video().At(kConfirmBoxLeft, kConfirmBoxTop)), 0xC9);
  EXPECT_EQ(Row(23, 8, 19), " REPLACE ?  LINE 2 ");
  EXPECT_EQ(Row(21, 9, 8), " LDAA #1");
  EXPECT_EQ(Attribute(22, 9), 0x71);  // the occurrence
  EXPECT_EQ(Attribute(26, 9), 0x70);
  EXPECT_EQ(Row(22, 10, 28), "Y=Yes  N=No  A=All  Esc=Exit");
  EXPECT_EQ(Attribute(22, 10), 0x74);
}

TEST_F(ReplaceTest, EmptyFindTextReplacesNothing) {
  SetText("abc\r\n", 1);
  console.AddKey('a');
  console.AddKey(key::kDown);
  console.AddText("X");
  console.AddKey(key::kEnter);
  EXPECT_EQ(FindDialog(frame, state, find, 'Q'), 1);
  EXPECT_EQ(Text(), "abc\r\n");
  EXPECT_EQ(CursorOffset(), 1u);
}

TEST_F(ReplaceTest, ScreenUnderTheWindowsComesBack) {
  SetText("B B\r\n", 0);
  FillScreen();
  const VideoMemory before = frame.video();
  Run("B", "C", "yy");
  EXPECT_EQ(frame.video().cells, before.cells);
}

}  // namespace
}  // namespace morva
