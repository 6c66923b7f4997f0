// The binding table: each key's effect on the text, the cursor and the block, and the
// continuation it leaves.
#include <cstring>

#include "editor_fixture.h"

namespace morva::testing {
namespace {

// Feeds single keys to Dispatch and checks what they do to the text, the line and column, the
// marked block and the returned Continuation. A table covers keys whose effect shows in one step
// from a given position; the separate tests cover sequences, the clipboard, length limits,
// layouts, run state and the mouse. They share the fixture's frame, state, assembler and hooks, so
// what one Dispatch leaves behind is the start of the next. Tests that place the cursor by hand
// must keep its position in step with the line and column where the key relies on both.
constexpr size_t kNone = static_cast<size_t>(-1);

// One row of the table. Rows are filled by position, so a new or moved field has to be matched in
// all of them. Lines and columns count from 1, block offsets from 0.
struct KeyCase {
  const char* name;
  const char* text;
  int line;
  int column;
  uint16_t key;
  uint8_t shift;
  const char* expected_text;
  int expected_line;
  int expected_column;
  size_t block_start;  // text offsets, kNone when not checked
  size_t block_end;
  // In the table the Backspace, Del, Enter and Ctrl+Y rows expect kRecount, even where Backspace
  // merely moves back. Typed characters and movements expect kNormal, and the two block mark keys
  // kDraw.
  Continuation continuation;
};

class KeyTableTest : public EditorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, Acts) {
  const KeyCase& c = GetParam();
  frame.layout = Layout::kEditor;
  state.window_width = 80;
  state.window_height = 23;
  SetText(c.text);
  state.line = static_cast<uint16_t>(c.line);
  // Row equal to line means that the window shows the text from its first line.
  state.screen_row = c.line;
  state.column = static_cast<uint16_t>(c.column);
  // As the loop does on every pass before a key is read.
  state.cursor = PositionAtColumn(frame, state, state.column, state.line, Pad::kNo);
  Continuation next = Dispatch(frame, state, assembler, hooks, c.key, c.shift);
  EXPECT_EQ(Text(), c.expected_text);
  EXPECT_EQ(state.line, c.expected_line);
  EXPECT_EQ(state.column, c.expected_column);
  // Offset 0 is a real expectation, as in the Ctrl+E row, so skipping the check needs a value that
  // no offset can have: the largest size_t.
  if (c.block_start != kNone) {
    EXPECT_EQ(state.block_start, At(c.block_start));
  }
  if (c.block_end != kNone) {
    EXPECT_EQ(state.block_end, At(c.block_end));
  }
  EXPECT_EQ(next, c.continuation);
}

constexpr uint8_t kShift = kShiftLeft;

// Columns follow tab stops of eight. In "\t  ab cd" the tab fills columns 1 to 8, so "a" is at 11
// and "c" at 14; Enter there repeats the tab and two spaces and leaves the cursor at 11. Typing at
// column 10 after "ab" fills the gap with a tab, reaching column 9, and one space. The name of
// each row becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        KeyCase{"BackspaceAtColumnOneDeletesUnderTheCursor", "ab\r\n\n", 1, 1, key::kBackspace, 0,
                "b\r\n\n", 1, 1, kNone, kNone, Continuation::kRecount},
        KeyCase{"BackspaceOnAnEmptyLineJoinsTheNextNotThePrevious", "x\r\n\r\ny\r\n\n", 2, 1,
                key::kBackspace, 0, "x\r\ny\r\n\n", 2, 1, kNone, kNone, Continuation::kRecount},
        KeyCase{"BackspaceDeletesTheCharacterBefore", "abc\r\n\n", 1, 3, key::kBackspace, 0,
                "ac\r\n\n", 1, 2, kNone, kNone, Continuation::kRecount},
        KeyCase{"BackspaceBeyondAnEmptyLineOnlyMovesBack", "x\r\n\r\ny\r\n\n", 2, 5,
                key::kBackspace, 0, "x\r\n\r\ny\r\n\n", 2, 4, kNone, kNone, Continuation::kRecount},
        KeyCase{"DelAtTheLineEndJoinsTheNextLine", "ab\r\ncd\r\n\n", 1, 3, key::kDel, 0,
                "abcd\r\n\n", 1, 3, kNone, kNone, Continuation::kRecount},
        KeyCase{"DelBeyondTheLineEndBringsTheColumnBack", "ab\r\ncd\r\n\n", 1, 7, key::kDel, 0,
                "abcd\r\n\n", 1, 3, kNone, kNone, Continuation::kRecount},
        KeyCase{"EnterCopiesTheIndent", "\t  ab cd\r\n\n", 1, 14, key::kEnter, 0,
                "\t  ab \r\n\t  cd\r\n\n", 2, 11, kNone, kNone, Continuation::kRecount},
        KeyCase{"EnterAtColumnOneOfAnUnindentedLine", "ab\r\n\n", 1, 1, key::kEnter, 0,
                "\r\nab\r\n\n", 2, 1, kNone, kNone, Continuation::kRecount},
        KeyCase{"RightAtTheLineEndMovesIntoSpace", "ab\r\n\n", 1, 3, key::kRight, 0, "ab\r\n\n", 1,
                4, kNone, kNone, Continuation::kNormal},
        KeyCase{"TypingBeyondTheLineEndFillsTheGap", "ab\r\n\n", 1, 10, 'x', 0, "ab\t x\r\n\n", 1,
                11, kNone, kNone, Continuation::kNormal},
        KeyCase{"TypingInsertsAtTheCursor", "ab\r\n\n", 1, 2, 'x', 0, "axb\r\n\n", 1, 3, kNone,
                kNone, Continuation::kNormal},
        KeyCase{"TypingATab", "ab\r\n\n", 1, 2, key::kTab, 0, "a\tb\r\n\n", 1, 9, kNone, kNone,
                Continuation::kNormal},
        KeyCase{"ShiftRightMarksOneCharacter", "abc\r\n\n", 1, 1, key::kRight, kShift, "abc\r\n\n",
                1, 2, 0, 1, Continuation::kNormal},
        KeyCase{"ShiftUpFromAnUnmarkedStateLeavesAnEmptyBlock", "ab\r\ncd\r\n\n", 2, 2, key::kUp,
                kShift, "ab\r\ncd\r\n\n", 1, 2, 5, 1, Continuation::kNormal},
        KeyCase{"ShiftDownMarksFromTheCursorToTheSameColumnBelow", "ab\r\ncd\r\n\n", 1, 2,
                key::kDown, kShift, "ab\r\ncd\r\n\n", 2, 2, 1, 5, Continuation::kNormal},
        KeyCase{"ShiftEndMarksToTheLineEnd", "abcd\r\n\n", 1, 2, key::kEnd, kShift, "abcd\r\n\n", 1,
                5, 1, 4, Continuation::kNormal},
        KeyCase{"EndGoesToTheLineEnd", "abcd\r\n\n", 1, 2, key::kEnd, 0, "abcd\r\n\n", 1, 5, kNone,
                kNone, Continuation::kNormal},
        KeyCase{"CtrlRightGoesToTheLineEnd", "ab\tc\r\n\n", 1, 1, key::kCtrlRightEditor, 0,
                "ab\tc\r\n\n", 1, 10, kNone, kNone, Continuation::kNormal},
        KeyCase{"AltMOnABlankLeavesTheBlockEmpty", "x  y\r\n\n", 1, 2, key::kAltM, 0, "x  y\r\n\n",
                1, 2, 2, 1, Continuation::kNormal},
        KeyCase{"AltMMarksAWholeWord", "x foo_1b y\r\n\n", 1, 4, key::kAltM, 0, "x foo_1b y\r\n\n",
                1, 4, 2, 8, Continuation::kNormal},
        KeyCase{"AltMOnALineEndDoesNothing", "ab\r\n\n", 1, 3, key::kAltM, 0, "ab\r\n\n", 1, 3, 0,
                0, Continuation::kPass},
        KeyCase{"CtrlYOnALastLineWithoutLineEnd", "ab\r\ncd", 2, 1, key::kCtrlY, 0, "ab\r\n", 2, 1,
                kNone, kNone, Continuation::kRecount},
        KeyCase{"CtrlYDeletesTheLine", "ab\r\ncd\r\nef\r\n\n", 2, 2, key::kCtrlY, 0,
                "ab\r\nef\r\n\n", 2, 2, kNone, kNone, Continuation::kRecount},
        KeyCase{"PgDnInAThreeLineTextLeavesLineOne", "a\r\nb\r\nc\r\n\n", 1, 1, key::kPgDn, 0,
                "a\r\nb\r\nc\r\n\n", 1, 1, kNone, kNone, Continuation::kNormal},
        KeyCase{"HomeGoesToColumnOne", "abc\r\n\n", 1, 3, key::kHome, 0, "abc\r\n\n", 1, 1, kNone,
                kNone, Continuation::kNormal},
        KeyCase{"CtrlBMarksTheStart", "abc\r\n\n", 1, 2, key::kCtrlB, 0, "abc\r\n\n", 1, 2, 1, 0,
                Continuation::kDraw},
        KeyCase{"CtrlEMarksTheEnd", "abc\r\n\n", 1, 3, key::kCtrlE, 0, "abc\r\n\n", 1, 3, 0, 2,
                Continuation::kDraw},
        KeyCase{"UnboundKeysDoNothing", "abc\r\n\n", 1, 2, key::kF3, 0, "abc\r\n\n", 1, 2, kNone,
                kNone, Continuation::kNormal}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

using KeyBindingsTest = EditorTest;

TEST_F(KeyBindingsTest, CtrlF9InThePlainLayoutRedrawsTheMenuAndBottomLines) {
  frame.layout = Layout::kEditor;
  SetText("text\r\n");
  // The external assembler's notice (or its output) over the screen's edges.
  FillCells(video(), 1, 1, MakeCell('#', 0x4F), kScreenColumns);
  // Both edge rows are overwritten first, so the checks below can pass only if the key has drawn
  // them again.
  FillCells(video(), 1, 25, MakeCell('#', 0x4F), kScreenColumns);
  EXPECT_EQ(Dispatch(frame, state, assembler, hooks, key::kCtrlF9, 0), Continuation::kFullRedraw);
  // Samples both ends and the middle of the row. The images are read at their own row 1, also for
  // the line that stands on screen row 25.
  for (int column : {1, 40, 80}) {
    EXPECT_EQ(video().At(column, 1), MakeCell(ImageCharacter(frame.editor_menu_line, column, 1),
                                              ImageAttribute(frame.editor_menu_line, column, 1)));
    EXPECT_EQ(video().At(column, 25), MakeCell(ImageCharacter(EditorBottomLineImage(), column, 1),
                                               ImageAttribute(EditorBottomLineImage(), column, 1)));
  }
  // Text lines count from 1, so 0 stands for no line.
  EXPECT_EQ(state.last_drawn_line, 0);
}

TEST_F(KeyBindingsTest, ShiftLeftAfterShiftRightShrinksTheBlockAgain) {
  SetText("abc\r\n\n");
  state.cursor = At(0);
  Dispatch(frame, state, assembler, hooks, key::kRight, kShiftLeft);
  EXPECT_EQ(state.block_end, At(1));
  // The block's end follows the cursor back from 1 to 0 while the start stays, so the block is
  // empty again and not reversed.
  Dispatch(frame, state, assembler, hooks, key::kLeft, kShiftLeft);
  EXPECT_EQ(state.block_start, At(0));
  EXPECT_EQ(state.block_end, At(0));
}

TEST_F(KeyBindingsTest, PastingTwiceMarksTheSecondCopy) {
  SetText("ab\r\n\n");
  state.block_start = At(0);
  state.block_end = At(2);
  // The clipboard is filled through a key as well, so the test covers the way from block to
  // clipboard and back to text.
  Dispatch(frame, state, assembler, hooks, 19, 0);  // the break key copies the block
  // Column 3 is offset 2, directly behind "ab".
  state.column = 3;
  Dispatch(frame, state, assembler, hooks, key::kCtrlV, 0);
  EXPECT_EQ(Text(), "abab\r\n\n");
  EXPECT_EQ(Dispatch(frame, state, assembler, hooks, key::kCtrlV, 0), Continuation::kRecount);
  EXPECT_EQ(Text(), "ababab\r\n\n");
  // The second copy goes in at offset 2 again, before the first one, which moves to 4. The cursor
  // stays at the start of the new copy, so pasting does not carry it forward.
  EXPECT_EQ(state.block_start, At(2));
  EXPECT_EQ(state.block_end, At(4));
  EXPECT_EQ(state.cursor, At(2));
  EXPECT_EQ(state.modified, 1);
}

TEST_F(KeyBindingsTest, CutMovesTheBlockToTheClipboard) {
  SetText("abcdef\r\n\n");
  state.block_start = At(1);
  state.block_end = At(3);
  Dispatch(frame, state, assembler, hooks, key::kCtrlX, 0);
  EXPECT_EQ(Text(), "adef\r\n\n");
  // Cutting leaves no marked block; the exact positions are left open.
  EXPECT_FALSE(state.block_start < state.block_end);
  // clipboard_end is an offset in the work area and not a length, so the start of the clipboard
  // area has to be subtracted. Here that gives 2, for "bc".
  EXPECT_EQ(std::string(frame.work_area.ClipboardArea(),
                        frame.work_area.ClipboardArea() +
                            (frame.work_area.clipboard_end - kClipboardAreaOffset)),
            "bc");
}

TEST_F(KeyBindingsTest, ShiftDelCopiesAndDeletesTheBlock) {
  SetText("abcdef\r\n\n");
  state.block_start = At(2);
  state.block_end = At(5);
  // The right Shift key is used here and the left one in the test of an oversized block, so both
  // are covered.
  EXPECT_EQ(Dispatch(frame, state, assembler, hooks, key::kDel, kShiftRight),
            Continuation::kRecount);
  EXPECT_EQ(Text(), "abf\r\n\n");
  EXPECT_EQ(state.block_end, state.block_start);
  // Offsets 2 to 5 hold "cde", which makes three bytes.
  EXPECT_EQ(frame.work_area.clipboard_end - kClipboardAreaOffset, 3u);
}

TEST_F(KeyBindingsTest, ABlockLargerThanTheClipboardIsNeitherCopiedNorCut) {
  std::string text(kClipboardAreaSize + 10, 'x');
  // The block is enlarged before SetText, so that there is room for a text longer than the
  // clipboard.
  CurrentBuffer(frame, state).block.resize(kClipboardAreaSize + 100, 0);
  SetText(text);
  frame.work_area.clipboard_end = kClipboardAreaOffset + 1;  // old content stays
  state.block_start = At(0);
  // One byte more than the clipboard holds, the smallest block that must be refused.
  state.block_end = At(kClipboardAreaSize + 1);
  Dispatch(frame, state, assembler, hooks, key::kCtrlX, 0);
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(frame.work_area.clipboard_end, kClipboardAreaOffset + 1);
  // Shift+Del must not delete what it could not copy, or the text would be lost. Each of the two
  // refusals beeps once.
  Dispatch(frame, state, assembler, hooks, key::kDel, kShiftLeft);
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(frame.limit_beep_count, 2);
}

// What the editor saves must load again: the text never passes the load's limit, and
// a refused insertion says so.
TEST_F(KeyBindingsTest, APasteThatDoesNotFitIsRefusedWithANotice) {
  // 50 bytes are left below the limit and the clipboard holds 100, so the paste would end 50 bytes
  // too far.
  std::string text(kTextLengthMax - 50, 'y');
  CurrentBuffer(frame, state).block.resize(kSourceBlockMax, 0);
  SetText(text);
  std::memset(frame.work_area.ClipboardArea(), 'c', 100);
  // Filling the area is not enough: the length of the clipboard comes from this offset.
  frame.work_area.clipboard_end = kClipboardAreaOffset + 100;
  state.column = 3;
  Dispatch(frame, state, assembler, hooks, key::kCtrlV, 0);
  // A paste is taken whole or not at all; the 50 bytes that would have fitted are not inserted
  // either.
  EXPECT_EQ(Text(), text);
  EXPECT_TRUE(frame.notice_shown);
  EXPECT_EQ(RowText(1, 25, 9), "TEXT FULL");
}

TEST_F(KeyBindingsTest, TypingStopsAtTheLongestLoadableTextWithANotice) {
  // One byte below the limit: "a" brings the text exactly to the maximum and is accepted without a
  // notice, while "b" is refused. The limit itself is therefore an allowed length.
  std::string text(kTextLengthMax - 1, 'y');
  CurrentBuffer(frame, state).block.resize(kSourceBlockMax, 0);
  SetText(text);
  state.cursor = state.text_end;
  Dispatch(frame, state, assembler, hooks, 'a', 0);
  EXPECT_EQ(FileText(frame, state).size(), kTextLengthMax);
  EXPECT_FALSE(frame.notice_shown);
  Dispatch(frame, state, assembler, hooks, 'b', 0);
  EXPECT_EQ(FileText(frame, state).size(), kTextLengthMax);
  EXPECT_TRUE(frame.notice_shown);
}

TEST_F(KeyBindingsTest, TypingAtTheLastColumnReplacesAndBeeps) {
  frame.layout = Layout::kAssembler;
  state.window_width = 45;
  std::string line(50, 'a');
  SetText(line + "\r\n\n");
  // In a window 45 wide, column 44 is the last one for typing. It corresponds to offset 43, where
  // the "Z" is expected.
  state.column = 44;
  state.cursor = PositionAtColumn(frame, state, 44, 1, Pad::kNo);
  EXPECT_EQ(Dispatch(frame, state, assembler, hooks, 'Z', 0), Continuation::kPass);
  EXPECT_EQ(Text()[43], 'Z');
  // The length is unchanged, 50 characters and the three bytes behind them: the character was
  // replaced although insert mode is on.
  EXPECT_EQ(Text().size(), line.size() + 3);
  ASSERT_EQ(console.tones.size(), 2u);
  EXPECT_EQ(console.tones[0].frequency_hz, 750);
  EXPECT_EQ(console.tones[0].duration_ms, 20);
  EXPECT_EQ(console.tones[1].frequency_hz, 400);
  EXPECT_EQ(console.tones[1].duration_ms, 10);
}

TEST_F(KeyBindingsTest, TypingAtTheLastColumnNeverOverwritesALineEnd) {
  frame.layout = Layout::kAssembler;
  state.window_width = 45;
  SetText("ab\r\ncd\r\n\n");
  // Far beyond the end of "ab", so there is no character to replace. Taking the next byte instead
  // would destroy the line end and join "cd" to the line.
  state.column = 44;
  Dispatch(frame, state, assembler, hooks, 'Z', 0);
  std::string text = Text();
  // Only the last seven bytes are compared, from the first line end on, so padding added behind
  // "ab" would not fail the test.
  EXPECT_EQ(text.substr(text.size() - 7), "\r\ncd\r\n\n");
  EXPECT_EQ(text.find('Z'), std::string::npos);
}

TEST_F(KeyBindingsTest, OverwriteReplacesEvenTheLineEnd) {
  SetText("ab\r\ncd\r\n\n");
  state.insert_mode = 0;
  state.column = 2;
  state.cursor = At(1);
  EXPECT_EQ(Dispatch(frame, state, assembler, hooks, 'X', 0), Continuation::kPass);
  // "X" replaced the "b"; "Y" now replaces the "\r" and "Z" the "\n". The length stays the same
  // but line one has absorbed line two, and a recount is asked for from the "\r" on.
  EXPECT_EQ(Dispatch(frame, state, assembler, hooks, 'Y', 0), Continuation::kRecount);
  EXPECT_EQ(Dispatch(frame, state, assembler, hooks, 'Z', 0), Continuation::kRecount);
  EXPECT_EQ(Text(), "aXYZcd\r\n\n");
}

TEST_F(KeyBindingsTest, InsTogglesTheIndicatorWithoutWaitingForTypedAheadKeys) {
  console.AddKey(key::kIns);  // the key's own auto-repeat already waiting
  Dispatch(frame, state, assembler, hooks, key::kIns, 0);
  EXPECT_EQ(state.insert_mode, 0);
  EXPECT_EQ(RowText(60, 1, 3), "   ");
  EXPECT_EQ(AttributeAt(60, 1), 0x70);
  Dispatch(frame, state, assembler, hooks, key::kIns, 0);
  EXPECT_EQ(state.insert_mode, 1);
  EXPECT_EQ(RowText(60, 1, 3), "INS");
  // The waiting key is still in the queue, so neither Dispatch call has read from the console.
  EXPECT_EQ(console.PendingKeys(), 1u);
}

TEST_F(KeyBindingsTest, DebuggerKeysDoNothingInThePlainLayout) {
  frame.layout = Layout::kEditor;
  // Values that F11 would change in the assembler layout, so a toggle that ignored the layout
  // would show here.
  state.listing_width = 11;
  state.window_width = 80;
  for (uint16_t code : {key::kF4, key::kF10, key::kF11}) {
    EXPECT_EQ(Dispatch(frame, state, assembler, hooks, code, 0), Continuation::kNormal);
  }
  EXPECT_TRUE(hooks.calls.empty());
  EXPECT_EQ(state.listing_width, 11);
  EXPECT_EQ(state.window_width, 80);
}

TEST_F(KeyBindingsTest, F11HidesAndShowsTheListingWindow) {
  frame.layout = Layout::kAssembler;
  state.listing_width = 11;
  EXPECT_EQ(Dispatch(frame, state, assembler, hooks, key::kF11, 0), Continuation::kFullRedraw);
  EXPECT_EQ(state.listing_width, 0);
  EXPECT_EQ(state.window_left, 1);
  // Hiding gives the source window the listing's 11 columns and one more: the left edge goes from
  // 13 to 1 and the width from 45 to 57. The right edge stays put, as 1 + 57 and 13 + 45 are both
  // 58.
  EXPECT_EQ(state.window_width, 57);
  Dispatch(frame, state, assembler, hooks, key::kF11, 0);
  EXPECT_EQ(state.window_left, 13);
  EXPECT_EQ(state.window_width, 45);
  EXPECT_EQ(state.text_changed, 1);
}

TEST_F(KeyBindingsTest, MovementLimitsBeepAndChangeNothing) {
  SetText("ab\r\n\n");
  // With a single line both Up and Down are at their limit. Left fails at column 1 and Right at
  // column 80, which adds up to four beeps.
  state.line_count = 1;
  Dispatch(frame, state, assembler, hooks, key::kUp, 0);
  Dispatch(frame, state, assembler, hooks, key::kDown, 0);
  Dispatch(frame, state, assembler, hooks, key::kLeft, 0);
  state.column = 80;
  Dispatch(frame, state, assembler, hooks, key::kRight, 0);
  EXPECT_EQ(frame.limit_beep_count, 4);
  EXPECT_EQ(state.line, 1);
  EXPECT_EQ(state.column, 80);
}

TEST_F(KeyBindingsTest, RunStateKeys) {
  Dispatch(frame, state, assembler, hooks, key::kF7, 0);
  EXPECT_EQ(frame.run_state, RunState::kSingleStep);
  // Set back by hand, so that F9 starts from editing and not from the single step.
  frame.run_state = RunState::kEditing;
  Dispatch(frame, state, assembler, hooks, key::kF9, 0);
  EXPECT_EQ(frame.run_state, RunState::kRunning);
  Dispatch(frame, state, assembler, hooks, key::kF9, 0);
  EXPECT_EQ(frame.run_state, RunState::kEditing);
  frame.run_state = RunState::kRunning;
  SetText("a\r\nb\r\n\n");
  state.line = 2;
  Dispatch(frame, state, assembler, hooks, key::kUp, 0);
  EXPECT_EQ(frame.run_state, RunState::kEditing);
}

TEST_F(KeyBindingsTest, FindResultBecomesTheLine) {
  SetText("a\r\nb\r\nc\r\n\n");
  hooks.find_result = 3;
  Dispatch(frame, state, assembler, hooks, key::kCtrlQ, 0);
  EXPECT_EQ(state.line, 3);
  // 0 stands for no result, so the line found before must stay.
  hooks.find_result = 0;
  Dispatch(frame, state, assembler, hooks, key::kCtrlL, 0);
  EXPECT_EQ(state.line, 3);
  // The two keys open the same dialog and differ in the letter they pass to it.
  EXPECT_EQ(hooks.Count("FindDialog Q"), 1);
  EXPECT_EQ(hooks.Count("FindDialog L"), 1);
}

TEST_F(KeyBindingsTest, CtrlPageKeys) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "x\r\n";
  SetText(text);
  state.window_height = 18;
  EXPECT_EQ(Dispatch(frame, state, assembler, hooks, key::kCtrlPgDnEditor, 0), Continuation::kPass);
  EXPECT_EQ(state.line, 40);
  EXPECT_EQ(state.screen_row, 10);
  Dispatch(frame, state, assembler, hooks, key::kCtrlPgUpEditor, 0);
  EXPECT_EQ(state.line, 1);
  EXPECT_EQ(state.screen_row, 1);
}

// The mouse in the plain layout (source window from row 2, 23 rows, full width).
struct MouseCase {
  const char* name;
  int line;
  // Counted within the window, whereas mouse_row counts from the top of the screen. With the
  // window starting at row 2, the two differ by one.
  int screen_row;
  uint16_t key;
  int mouse_column;
  int mouse_row;
  int expected_line;
  int expected_screen_row;
  int expected_column;
};

TEST_F(KeyBindingsTest, AClickPlacesTheCursorAndTheWheelScrolls) {
  const MouseCase cases[] = {
      // Line 10 on window row 5: row 2 of the screen shows line 6.
      {"click on a line above", 10, 5, key::kMouseClick, 5, 4, 8, 3, 5},
      {"click on the window's last row", 10, 5, key::kMouseClick, 80, 24, 28, 23, 80},
      {"click below the text goes to the last line", 38, 20, key::kMouseClick, 1, 24, 40, 22, 1},
      {"click on the menu line does nothing", 10, 5, key::kMouseClick, 30, 1, 10, 5, 7},
      {"click on the bottom line does nothing", 10, 5, key::kMouseClick, 30, 25, 10, 5, 7},
      {"wheel down", 10, 5, key::kMouseWheelDown, 30, 9, 13, 5, 7},
      {"wheel up", 10, 5, key::kMouseWheelUp, 30, 9, 7, 5, 7},
      {"wheel up at the top", 2, 2, key::kMouseWheelUp, 30, 9, 1, 2, 7},
      {"wheel down at the end", 39, 5, key::kMouseWheelDown, 30, 9, 40, 5, 7},
  };
  std::string text;
  for (int line = 1; line <= 40; ++line) text += "line " + std::to_string(line) + "\r\n";
  // The cases share one fixture, so layout, window, text and position are set again for each of
  // them.
  for (const MouseCase& c : cases) {
    frame.layout = Layout::kEditor;
    state.window_left = 1;
    state.window_top = 2;
    state.window_width = 80;
    state.window_height = 23;
    SetText(text);  // as loaded: nothing follows the last line end
    // Clicks and the wheel stop at the last line, so the count has to match the text just set.
    state.line_count = CountLines(frame, state);
    state.line = static_cast<uint16_t>(c.line);
    state.screen_row = c.screen_row;
    // No case clicks on column 7, so finding it afterwards shows that the key left the column
    // alone.
    state.column = 7;
    state.mouse_column = c.mouse_column;
    state.mouse_row = c.mouse_row;
    EXPECT_EQ(Dispatch(frame, state, assembler, hooks, c.key, 0), Continuation::kNormal) << c.name;
    EXPECT_EQ(state.line, c.expected_line) << c.name;
    EXPECT_EQ(state.screen_row, c.expected_screen_row) << c.name;
    EXPECT_EQ(state.column, c.expected_column) << c.name;
    EXPECT_EQ(Text(), text) << c.name;
  }
}

}  // namespace
}  // namespace morva::testing
