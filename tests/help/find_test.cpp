// Find: the repeated search and its option L, the FIND window with its block pre-fill
// and field editing, FIND/REPLACE placing the cursor, and the windows' screen.
#include <gtest/gtest.h>

#include "frame/key_codes.h"
#include "help/find_dialog.h"
#include "help_fixture.h"

namespace morva {
namespace {

class FindTest : public ::testing::Test, public testing::TextFixture {
 protected:
  FindState find;
  void Type(const std::string& text) { console.AddText(text); }
};

TEST_F(FindTest, CtrlLBeforeAnySearchStaysOnTheCursorsLine) {
  SetText("one\r\ntwo\r\nthree\r\n", 7);
  state.line = 2;
  state.screen_row = 1;
  state.last_drawn_line = 2;
  EXPECT_EQ(FindDialog(frame, state, find, 'L'), 2);
  EXPECT_EQ(CursorOffset(), 7u);
  EXPECT_EQ(state.screen_row, 1);  // the view stays too
  EXPECT_EQ(state.last_drawn_line, 2);
}

TEST_F(FindTest, RepeatedCtrlLStepsThroughTheOccurrences) {
  SetText("LOOP\r\n BRA LOOP\r\n\r\n BNE LOOP\r\n", 0);
  find.find_text = "LOOP";
  EXPECT_EQ(FindNext(frame, state, find), 1);
  EXPECT_EQ(CursorOffset(), 4u);
  EXPECT_EQ(FindNext(frame, state, find), 2);
  EXPECT_EQ(FindNext(frame, state, find), 4);
  const size_t last = CursorOffset();
  EXPECT_EQ(FindNext(frame, state, find), 0);  // no wrap; the cursor stays
  EXPECT_EQ(CursorOffset(), last);
}

TEST_F(FindTest, OptionLSearchesFromTheBlockStartEveryTime) {
  SetText("xx AB yy AB\r\n", 0);
  find.find_text = "AB";
  for (const char* option : {"L", "l", "lx"}) {
    find.option_text = option;
    MarkBlock(1, 4);
    state.cursor = kSourceTextStart + 10;
    EXPECT_EQ(FindNext(frame, state, find), 1) << option;
    EXPECT_EQ(CursorOffset(), 5u) << option;
    EXPECT_EQ(FindNext(frame, state, find), 1) << option;
    EXPECT_EQ(CursorOffset(), 5u) << option;
  }
  MarkBlock(3, 3);  // no block
  EXPECT_EQ(FindNext(frame, state, find), 0);
}

TEST_F(FindTest, ComparisonIsExact) {
  SetText(" LDAA #1\r\n", 0);
  find.find_text = "ldaa";
  EXPECT_EQ(FindNext(frame, state, find), 0);
  EXPECT_EQ(CursorOffset(), 0u);
}

TEST_F(FindTest, CtrlIPrefillsTheFieldFromTheBlock) {
  SetText(" LDAA $40\r\n LDAA $41\r\n", 0);
  MarkBlock(1, 9);  // "LDAA $40"
  console.AddKey(key::kEnter);
  EXPECT_EQ(FindDialog(frame, state, find, 'I'), 1);
  EXPECT_EQ(find.find_text, "LDAA");
  EXPECT_EQ(CursorOffset(), 5u);  // the search starts at the cursor, not the block
}

TEST_F(FindTest, TypedTextWithoutTrailingBlanksFindsItBeforeATab) {
  SetText("START\tLDAA\r\nLOOP\tBRA LOOP\r\n", 0);
  Type("LOOP");
  console.AddKey(key::kEnter);
  EXPECT_EQ(FindDialog(frame, state, find, 'I'), 2);
  EXPECT_EQ(find.find_text, "LOOP");
  EXPECT_EQ(CursorOffset(), 16u);
}

TEST_F(FindTest, FieldEditingKeys) {
  SetText("ABD\r\n", 0);
  // Type "ABXD", go left twice onto X, delete it: "ABD".
  Type("ABXD");
  console.AddKey(key::kLeft);
  console.AddKey(key::kLeft);
  console.AddKey(key::kDel);
  console.AddKey(key::kEnter);
  EXPECT_EQ(FindDialog(frame, state, find, 'I'), 1);
  EXPECT_EQ(find.find_text, "ABD");
}

TEST_F(FindTest, TypingStopsAtFifteenCharacters) {
  SetText("x\r\n", 0);
  Type("ABCDEFGHIJKLMNOPQR");  // 18 characters: the last three find no room
  console.AddKey(key::kEnter);
  console.AddKey(key::kEsc);  // NOT FOUND
  FindDialog(frame, state, find, 'I');
  EXPECT_EQ(find.find_text, "ABCDEFGHIJKLMNO");
}

TEST_F(FindTest, EscLeavesEverythingAndRestoresTheScreen) {
  SetText("abc\r\n", 1);
  find.find_text = "old";
  FillScreen();
  const VideoMemory before = frame.video();
  Type("abc");
  console.AddKey(key::kEsc);
  EXPECT_EQ(FindDialog(frame, state, find, 'I'), 0);
  EXPECT_EQ(find.find_text, "old");
  EXPECT_EQ(CursorOffset(), 1u);
  EXPECT_EQ(frame.video().cells, before.cells);
}

TEST_F(FindTest, CtrlQMenuLeadsToTheWindowsOrOut) {
  SetText("abc abc\r\n", 0);
  console.AddKey('x');
  EXPECT_EQ(FindDialog(frame, state, find, 'Q'), 0);
  console.AddKey('f');
  Type("bc");
  console.AddKey(key::kEnter);
  EXPECT_EQ(FindDialog(frame, state, find, 'Q'), 1);
  EXPECT_EQ(CursorOffset(), 3u);
}

TEST_F(FindTest, WindowsAreDrawnAtTheirPlace) {
  SetText("abc\r\n", 0);
  console.SetIdleWaitLimit(1);
  EXPECT_THROW(FindDialog(frame, state, find, 'Q'), std::runtime_error);
  EXPECT_EQ(CellCharacter(frame.video().At(20, 3)), 0xC9);
  EXPECT_EQ(Attribute(21, 4), 0x74);  // the letter F
  EXPECT_EQ(frame.video().cursor_column, 30);
  EXPECT_EQ(frame.video().cursor_row, 4);
  console.AddKey('a');
  EXPECT_THROW(FindDialog(frame, state, find, 'Q'), std::runtime_error);
  EXPECT_EQ(Row(21, 5, 8), "REPLACE:");
  EXPECT_EQ(CellCharacter(frame.video().At(56, 7)), 0xBC);
}

TEST_F(FindTest, FindReplaceLeavesTheCursorOnTheOccurrence) {
  SetText("ab LOOP cd LOOP\r\n", 0);
  for (int round = 0; round < 2; ++round) {
    console.AddKey('a');
    if (round == 0) Type("LOOP");  // the second time the field comes up with it
    console.AddKey(key::kEnter);
    console.AddKey(key::kEnter);
    console.AddKey(key::kEnter);
    console.AddKey(key::kEsc);  // the one occurrence's question
    console.AddKey(key::kEsc);  // 0 REPLACED
    EXPECT_EQ(FindDialog(frame, state, find, 'Q'), 1);
    EXPECT_EQ(CursorOffset(), 3u);  // the same place again
  }
  EXPECT_EQ(FindDialog(frame, state, find, 'L'), 1);  // Ctrl-L moves on behind it
  EXPECT_EQ(CursorOffset(), 7u);
  EXPECT_EQ(Text(), "ab LOOP cd LOOP\r\n");  // Esc at the question: nothing replaced
}

TEST_F(FindTest, FindReplaceOptionFieldIsStoredForCtrlL) {
  SetText("AB AB\r\n", 0);
  console.AddKey('a');
  Type("AB");
  console.AddKey(key::kDown);
  console.AddKey(key::kDown);
  Type("l");
  console.AddKey(key::kEnter);
  console.AddKey(key::kEsc);  // NOT FOUND: option L and no block
  FindDialog(frame, state, find, 'Q');
  EXPECT_EQ(find.option_text, "l");
  MarkBlock(3, 5);
  EXPECT_EQ(FindNext(frame, state, find), 1);
  EXPECT_EQ(CursorOffset(), 5u);
}

TEST_F(FindTest, FailedSearchKeepsCursor) {
  SetText("abc\r\n", 2);
  console.AddKey('a');
  Type("zz");
  for (int i = 0; i < 3; ++i) console.AddKey(key::kEnter);
  console.AddKey(key::kEsc);  // NOT FOUND
  EXPECT_EQ(FindDialog(frame, state, find, 'Q'), 0);
  EXPECT_EQ(CursorOffset(), 2u);
  EXPECT_EQ(console.PendingKeys(), 0u);
}

TEST_F(FindTest, FieldsComeUpWithTheLastTextAndEditAsExpected) {
  struct Case {
    std::vector<uint16_t> keys;
    std::string text;
  } cases[] = {
      {{}, "LOOP"},
      {{'X'}, "X"},  // the first character typed replaces the offered text
      {{key::kLeft, 'X'}, "LOOXP"},
      {{key::kHome, key::kDel}, "OOP"},
      {{key::kHome, key::kRight, 'x'}, "LxOOP"},
      {{key::kEnd, key::kBackspace, key::kBackspace, 'Z'}, "LOZ"},
      {{key::kBackspace, 'Q'}, "Q"},
      {{key::kLeft, key::kLeft, key::kBackspace, key::kRight, key::kRight, key::kRight, 'E'},
       "LOPE"},
  };
  SetText("zzz\r\n", 0);
  for (const Case& c : cases) {
    find.find_text = "LOOP";
    for (uint16_t code : c.keys) console.AddKey(code);
    console.AddKey(key::kEnter);
    console.AddKey(key::kEsc);  // NOT FOUND
    EXPECT_EQ(FindDialog(frame, state, find, 'I'), 0);
    EXPECT_EQ(find.find_text, c.text);
    EXPECT_EQ(console.PendingKeys(), 0u) << c.text;
  }
}

TEST_F(FindTest, OptionFieldIsReachableInTheFindWindow) {
  SetText("xx LDAA #1\r\n", 0);
  Type("ldaa");
  console.AddKey(key::kDown);
  Type("i");
  console.AddKey(key::kEnter);
  EXPECT_EQ(FindDialog(frame, state, find, 'I'), 1);
  EXPECT_EQ(find.option_text, "i");
  EXPECT_EQ(CursorOffset(), 7u);
  // The window shows the option it comes up with.
  console.SetIdleWaitLimit(console.waits() + 1);
  EXPECT_THROW(FindDialog(frame, state, find, 'I'), std::runtime_error);
  EXPECT_EQ(Row(30, 5, 2), "i ");
  EXPECT_EQ(Attribute(30, 5), 0x1F);  // offered: typing replaces it
}

TEST_F(FindTest, OptionsIgnoreCaseAndWrapAround) {
  struct Case {
    std::string option;
    size_t cursor;
    int line;
    size_t after;
  } cases[] = {
      {"", 1, 0, 1},     // the only "ab" lies before the cursor
      {"I", 1, 1, 5},    // "AB" at 3
      {"", 7, 0, 7},     // nothing behind the cursor
      {"W", 7, 1, 2},    // around to the first
      {"iw", 7, 1, 2},   // both
      {" W ", 7, 1, 2},  // blanks between letters do not matter
  };
  for (const Case& c : cases) {
    SetText("ab AB xb\r\n", c.cursor);
    find.find_text = "ab";
    find.option_text = c.option;
    EXPECT_EQ(FindNext(frame, state, find), c.line) << c.option << " " << c.cursor;
    EXPECT_EQ(CursorOffset(), c.after) << c.option << " " << c.cursor;
  }
}

TEST_F(FindTest, NotFoundIsShownUntilAKey) {
  SetText("abc\r\n", 1);
  find.find_text = "zz";
  FillScreen();
  const VideoMemory before = frame.video();
  console.SetIdleWaitLimit(1);
  EXPECT_THROW(FindDialog(frame, state, find, 'L'), std::runtime_error);
  EXPECT_EQ(Row(23, 4, 9), kNotFoundMessage);
  EXPECT_EQ(Attribute(23, 4), 0x70);
  EXPECT_EQ(CellCharacter(frame.video().At(20, 3)), 0xC9);
  console.SetIdleWaitLimit(50);
  frame.video() = before;
  console.AddKey('x');
  EXPECT_EQ(FindDialog(frame, state, find, 'L'), 0);
  EXPECT_EQ(frame.video().cells, before.cells);
  EXPECT_EQ(CursorOffset(), 1u);
  EXPECT_EQ(console.PendingKeys(), 0u);  // the key only took the message away
}

TEST_F(FindTest, TheFoundLineIsShownWithContext) {
  std::string text;
  for (int line = 1; line <= 60; ++line) text += line == 40 ? "LOOP\r\n" : "x\r\n";
  text += " LOOP\r\n";  // line 61
  SetText(text, 0);
  state.window_height = 18;
  find.find_text = "LOOP";
  EXPECT_EQ(FindDialog(frame, state, find, 'L'), 40);
  EXPECT_EQ(state.screen_row, 7);  // six lines above it, eleven below
  EXPECT_EQ(state.last_drawn_line, 0);
  state.line = 40;
  // A line already well inside the window keeps the view where it is.
  state.screen_row = 2;  // lines 39..56 shown
  EXPECT_EQ(FindDialog(frame, state, find, 'L'), 61);
  EXPECT_EQ(state.screen_row, 7);  // 61 was below the window
  state.line = 61;
  state.screen_row = 15;
  ShowLineWithContext(state, 55);
  EXPECT_EQ(state.screen_row, 9);
}

}  // namespace
}  // namespace morva
