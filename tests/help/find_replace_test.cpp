// Replacing with FIND/REPLACE: fields that hold exactly what was typed, a confirmation
// per occurrence (Y/J replace, N skip, A all, Esc stop) with the view on the
// occurrence, the count at the end, deleting with an empty REPLACE text, the options,
// and the block following the edits.
#include "help/find_replace.h"

#include <gtest/gtest.h>

#include "editor/editor.h"
#include "frame/key_codes.h"
#include "help/find_dialog.h"
#include "help_fixture.h"

namespace morva {
namespace {

class ReplaceTest : public ::testing::Test, public testing::TextFixture {
 protected:
  FindState find;
  void Keys(const std::string& answers) {
    for (char c : answers) console.AddKey(c == 'E' ? key::kEsc : static_cast<uint16_t>(c));
  }
  // Opens FIND/REPLACE, types the texts (Enter moves from field to field, Enter in the
  // Option field starts), then the answers and a key for the count.
  int Run(const std::string& find_text, const std::string& replace_text, const std::string& answers,
          const std::string& option = "") {
    console.AddKey('a');
    console.AddText(find_text);
    console.AddKey(key::kEnter);
    console.AddText(replace_text);
    console.AddKey(key::kEnter);
    console.AddText(option);
    console.AddKey(key::kEnter);
    Keys(answers);
    console.AddKey(key::kEsc);  // the count
    const int line = FindDialog(frame, state, find, 'Q');
    EXPECT_EQ(console.PendingKeys(), 0u) << find_text << " " << answers;
    return line;
  }
};

TEST_F(ReplaceTest, LoopBecomesExactlyLp) {
  // Every way through the fields: Enter, Down, and a field left and entered again.
  const std::vector<std::vector<uint16_t>> ways = {
      {'L', 'O', 'O', 'P', key::kEnter, 'L', 'P', key::kEnter, key::kEnter},
      {'L', 'O', 'O', 'P', key::kDown, 'L', 'P', key::kDown, key::kEnter},
      {'L', 'O', 'O', 'P', key::kDown, 'L', key::kUp, key::kDown, 'P', key::kDown, key::kEnter},
  };
  for (const auto& way : ways) {
    SetText("LOOP\tBRA LOOP\r\n", 0);
    find = {};
    console.AddKey('a');
    for (uint16_t code : way) console.AddKey(code);
    Keys("aE");
    EXPECT_EQ(FindDialog(frame, state, find, 'Q'), 1);
    EXPECT_EQ(Text(), "LP\tBRA LP\r\n");
    EXPECT_EQ(find.replace_text, "LP");
    EXPECT_EQ(find.option_text, "");
    EXPECT_EQ(console.PendingKeys(), 0u);
  }
}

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
    find = {};
    Run("B", "X", c.answers);
    EXPECT_EQ(Text(), c.text) << c.answers;
    EXPECT_EQ(CursorOffset(), c.cursor) << c.answers;
    EXPECT_EQ(state.modified, c.text != "B1 B2\r\nB3\r\n" ? 1 : 0) << c.answers;
  }
}

TEST_F(ReplaceTest, TheWindowComesUpWithTheLastTexts) {
  SetText("B1 B2\r\n", 0);
  Run("B", "X", "yn", "");
  // Again with every field as it came up: Enter three times.
  SetText("B1 B2\r\n", 0);
  console.AddKey('a');
  for (int i = 0; i < 3; ++i) console.AddKey(key::kEnter);
  Keys("aE");
  FindDialog(frame, state, find, 'Q');
  EXPECT_EQ(Text(), "X1 X2\r\n");
}

TEST_F(ReplaceTest, EmptyReplaceTextDeletesTheOccurrences) {
  SetText("LOOP BRA LOOP\r\n", 0);
  Run("LOOP", "", "ny");
  EXPECT_EQ(Text(), "LOOP BRA \r\n");
  SetText("LOOP BRA LOOP\r\n", 0);
  Run("LOOP", "", "a");
  EXPECT_EQ(Text(), " BRA \r\n");
}

TEST_F(ReplaceTest, OptionsIgnoreCaseWrapAndBlockStart) {
  struct Case {
    std::string option;
    size_t cursor;
    std::string text;
  } cases[] = {
      {"", 3, "B1 X2 X3 b4\r\n"},
      {"w", 3, "X1 X2 X3 b4\r\n"},   // on from the start up to where it began
      {"i", 3, "B1 X2 X3 X4\r\n"},   // b matches too
      {"IW", 3, "X1 X2 X3 X4\r\n"},  //
      {"L", 9, "B1 B2 X3 b4\r\n"},   // from the block start (6), whatever the cursor
  };
  for (const Case& c : cases) {
    SetText("B1 B2 B3 b4\r\n", c.cursor);
    MarkBlock(6, 8);
    find = {};
    Run("B", "X", "a", c.option);
    EXPECT_EQ(Text(), c.text) << c.option;
  }
}

TEST_F(ReplaceTest, WrappingStopsAtTheFirstOccurrenceAlsoWhenTheTextGrows) {
  SetText("ab ab ab\r\n", 3);
  Run("ab", "abab", "a", "W");
  EXPECT_EQ(Text(), "abab abab abab\r\n");  // each once, none replaced twice
}

TEST_F(ReplaceTest, ReplaceAllIsOneUndoStep) {
  SetText("B1 B2\r\nB3 B4\r\n", 0);
  Run("B", "LONGER", "ya");
  ASSERT_EQ(Text(), "LONGER1 LONGER2\r\nLONGER3 LONGER4\r\n");
  EXPECT_TRUE(Undo(frame, state));
  EXPECT_EQ(Text(), "B1 B2\r\nB3 B4\r\n");
  EXPECT_EQ(CursorOffset(), 0u);
  EXPECT_FALSE(Undo(frame, state));  // nothing before it
  EXPECT_TRUE(Redo(frame, state));
  EXPECT_EQ(Text(), "LONGER1 LONGER2\r\nLONGER3 LONGER4\r\n");
}

TEST_F(ReplaceTest, LongerAndShorterReplacementsKeepTheRestAndTheBlock) {
  SetText("ab LOOP cd LOOP end\r\n", 0);
  MarkBlock(16, 19);  // "end"
  EXPECT_EQ(Run("LOOP", "L2", "a"), 1);
  EXPECT_EQ(Text(), "ab L2 cd L2 end\r\n");
  EXPECT_EQ(state.block_start - state.text_start, 12u);
  EXPECT_EQ(state.block_end - state.text_start, 15u);
  SetText("a.b.c\r\n", 0);
  find = {};
  Run(".", "---", "a");
  EXPECT_EQ(Text(), "a---b---c\r\n");  // a replacement is not searched again
}

TEST_F(ReplaceTest, ReportsTheCursorsLineAfterReplacingAll) {
  SetText("A;B;C\r\nD\r\n", 0);
  EXPECT_EQ(Run(";", "X", "a"), 1);
  EXPECT_EQ(Text(), "AXBXC\r\nD\r\n");
}

TEST_F(ReplaceTest, TheViewMovesToEachOccurrenceAndMarksIt) {
  std::string text;
  for (int line = 1; line <= 40; ++line) text += line == 35 ? "\tLDAA #1\r\n" : "x\r\n";
  SetText("LDAA first\r\n" + text, 0);
  // Stop while the second occurrence is asked about.
  console.AddKey('a');
  console.AddText("LDAA");
  console.AddKey(key::kEnter);
  console.AddText("LDAB");
  console.AddKey(key::kEnter);
  console.AddKey(key::kEnter);
  console.AddKey('y');
  console.SetIdleWaitLimit(console.waits() + 7);
  EXPECT_THROW(FindDialog(frame, state, find, 'Q'), std::runtime_error);
  EXPECT_EQ(Text().substr(0, 10), "LDAB first");
  EXPECT_EQ(state.line, 36);
  const int row = state.window_top + state.screen_row - 1;
  EXPECT_EQ(state.screen_row, 8);  // with lines above and below it
  EXPECT_EQ(Row(1, row, 16), "        LDAA #1 ");
  EXPECT_EQ(Attribute(9, row), kOccurrenceAttribute);
  EXPECT_EQ(Attribute(13, row), 0x1F);
  EXPECT_EQ(Row(1, row - 1, 2), "x ");  // the text behind the box is drawn
  EXPECT_EQ(Row(61, 1, 8), "LINE: 36");
  // The box stands below the occurrence, the line repeated in it.
  const int top = ConfirmBoxTop(row, state.window_top, state.window_height);
  EXPECT_EQ(top, row + 2);
  EXPECT_EQ(CellCharacter(frame.video().At(kConfirmBoxLeft, top)), 0xC9);
  EXPECT_EQ(Row(23, top, 20), " REPLACE ?  LINE 36 ");
  EXPECT_EQ(Row(21, top + 1, 8), " LDAA #1");
  EXPECT_EQ(Attribute(22, top + 1), 0x71);
  EXPECT_EQ(Attribute(26, top + 1), 0x70);
  EXPECT_EQ(Row(22, top + 2, 28), "Y=Yes  N=No  A=All  Esc=Exit");
  EXPECT_EQ(Attribute(22, top + 2), 0x74);
}

TEST_F(ReplaceTest, NoBoxIsLeftOnceTheEditorHasRedrawn) {
  std::string text;
  for (int line = 1; line <= 30; ++line) text += line % 7 == 0 ? "B here\r\n" : "text\r\n";
  SetText(text, 0);
  FillScreen();
  Run("B", "C", "ynyn");
  // The editor redraws after the command, as it does after every key.
  ASSERT_EQ(state.last_drawn_line, 0);
  RefreshView(frame, state);
  const VideoMemory after = frame.video();
  FillScreen();
  state.last_drawn_line = 0;
  RefreshView(frame, state);
  for (int row = state.window_top; row < state.window_top + state.window_height; ++row) {
    EXPECT_EQ(Row(1, row, 80), [&] {
      std::string cells;
      for (int column = 1; column <= 80; ++column) {
        cells.push_back(static_cast<char>(CellCharacter(after.At(column, row))));
      }
      return cells;
    }()) << row;
  }
}

TEST_F(ReplaceTest, ConfirmationBoxKeepsClearOfTheOccurrence) {
  struct Case {
    int row, window_top, window_height, top;
  } cases[] = {
      {2, 2, 23, 4},    // below
      {13, 2, 23, 15},  // the upper half: below
      {14, 2, 23, 9},   // the lower half: above
      {24, 2, 23, 19}, {19, 2, 18, 14},
  };
  for (const Case& c : cases) {
    const int top = ConfirmBoxTop(c.row, c.window_top, c.window_height);
    EXPECT_EQ(top, c.top) << c.row;
    EXPECT_TRUE(c.row < top || c.row >= top + kConfirmBoxRows) << c.row;
  }
}

TEST_F(ReplaceTest, TheCountIsShownAtTheEnd) {
  SetText("B B B\r\n", 0);
  console.AddKey('a');
  console.AddText("B");
  console.AddKey(key::kEnter);
  console.AddText("C");
  console.AddKey(key::kEnter);
  console.AddKey(key::kEnter);
  Keys("yna");
  console.SetIdleWaitLimit(console.waits() + 1);
  EXPECT_THROW(FindDialog(frame, state, find, 'Q'), std::runtime_error);
  EXPECT_EQ(Row(23, 4, 10), "2 REPLACED");
  EXPECT_EQ(Attribute(23, 4), 0x70);
  EXPECT_EQ(Text(), "C B C\r\n");
}

TEST_F(ReplaceTest, NotFoundAndEmptyFindTextReplaceNothing) {
  SetText("abc\r\n", 1);
  Run("zz", "X", "");  // NOT FOUND takes the last key
  EXPECT_EQ(Text(), "abc\r\n");
  EXPECT_EQ(CursorOffset(), 1u);
  find = {};
  console.AddKey('a');
  console.AddKey(key::kEnter);
  console.AddText("X");
  console.AddKey(key::kEnter);
  console.AddKey(key::kEnter);
  EXPECT_EQ(FindDialog(frame, state, find, 'Q'), 0);
  EXPECT_EQ(Text(), "abc\r\n");
  EXPECT_EQ(CursorOffset(), 1u);
  EXPECT_EQ(console.PendingKeys(), 0u);
}

}  // namespace
}  // namespace morva
