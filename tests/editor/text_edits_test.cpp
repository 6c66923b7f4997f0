// The edit primitives and how the marked block follows them; insertions that do not
// fit the buffer.
#include "editor_fixture.h"

namespace morva::testing {
namespace {

using TextEditsTest = EditorTest;

// Checks single edits at chosen offsets, then the limits of the block that holds the text. Each
// test loads a text, places the cursor and sometimes the marks, calls one primitive and compares
// text and positions. At turns a text offset into a block index, and the marked block runs from
// block_start up to but not including block_end. Here the start mark sits at the cursor and moves
// along, so the block still holds "cd", now at offsets 3 to 5.
TEST_F(TextEditsTest, InsertAtTheBlockStartMovesTheWholeBlock) {
  SetText("abcdef\r\n\n");
  state.block_start = At(2);
  state.block_end = At(4);
  state.cursor = At(2);
  ASSERT_TRUE(InsertByte(frame, state, 'X'));
  EXPECT_EQ(Text(), "abXcdef\r\n\n");
  EXPECT_EQ(state.block_start, At(3));
  EXPECT_EQ(state.block_end, At(5));
  EXPECT_EQ(state.cursor, At(3));
}

TEST_F(TextEditsTest, InsertAtTheBlockEndDoesNotExtendIt) {
  SetText("abcdef\r\n\n");
  state.block_start = At(2);
  state.block_end = At(4);
  // The end mark equals the cursor, and unlike a start mark in that place it stays, so X lands
  // just outside the block.
  state.cursor = At(4);
  ASSERT_TRUE(InsertByte(frame, state, 'X'));
  EXPECT_EQ(state.block_start, At(2));
  EXPECT_EQ(state.block_end, At(4));
}

TEST_F(TextEditsTest, DeleteAtAnEmptyBlockAtTheCursorKeepsItEmpty) {
  SetText("abcdef\r\n\n");
  state.block_start = state.block_end = state.cursor = At(2);
  DeleteByte(frame, state);
  EXPECT_EQ(Text(), "abdef\r\n\n");
  EXPECT_EQ(state.block_start, At(2));
  EXPECT_EQ(state.block_end, At(1));
  // A block counts as empty when its start is not below its end. The crossed marks 2 and 1
  // therefore still mean no marked text, and code that tests only for equality would miss this
  // case.
  EXPECT_FALSE(state.block_start < state.block_end);
}

TEST_F(TextEditsTest, DeleteBeforeTheBlockMovesBothMarks) {
  SetText("abcdef\r\n\n");
  state.block_start = At(3);
  state.block_end = At(5);
  state.cursor = At(1);
  DeleteByte(frame, state);
  EXPECT_EQ(state.block_start, At(2));
  EXPECT_EQ(state.block_end, At(4));
}

TEST_F(TextEditsTest, DeleteOnTheEndOfFileMarkOrAtTheTextEndChangesNothing) {
  SetText("ab\x1a");
  // Offset 2 lies inside the three-byte text, so the mark is refused for its value and not for its
  // position.
  state.cursor = At(2);
  DeleteByte(frame, state);
  EXPECT_EQ(Text(), "ab\x1a");
  state.cursor = state.text_end;
  DeleteByte(frame, state);
  EXPECT_EQ(Text(), "ab\x1a");
}

TEST_F(TextEditsTest, DeleteRangeStopsAtTheTextEndAndLeavesNoOldTextBehind) {
  SetText("abcdef\n");
  // The end is cut from 100 to the text's length of 7, so "def" and the LF go, four bytes. The LF
  // added afterwards is not part of the returned count.
  EXPECT_EQ(DeleteRange(frame, state, At(3), At(100)), 4u);
  EXPECT_EQ(Text(), "abc\n");  // the last line gets a line end that a save does not write
  EXPECT_TRUE(state.added_line_end);
  EXPECT_EQ(EndByte(), 0);
  const SourceBuffer& buffer = CurrentBuffer(frame, state);
  for (size_t k = state.text_end; k < state.text_end + 10; ++k) EXPECT_EQ(buffer.block[k], 0) << k;
  // A range whose end lies before its start removes nothing, where an unsigned subtraction would
  // wrap.
  EXPECT_EQ(DeleteRange(frame, state, At(2), At(1)), 0u);
}

TEST_F(TextEditsTest, AFullBufferGrowsAndStopsAtItsLargestBlock) {
  // The three bytes held back are the two before the text and the end byte, so the text fills the
  // block exactly and one more byte forces it to grow.
  std::string text(kSourceBufferSize - 3, 'x');  // the end byte takes the block's last byte
  SetText(text);
  state.cursor = At(0);
  ASSERT_TRUE(InsertByte(frame, state, 'A'));
  EXPECT_EQ(CurrentBuffer(frame, state).block.size(), kSourceBufferSize + kSourceBlockGrowth);
  EXPECT_EQ(Text().size(), text.size() + 1);

  // The block is enlarged before SetText so that the larger text fits. At this size an insertion
  // has to fail and leave the text as it was.
  CurrentBuffer(frame, state).block.resize(kSourceBlockMax, 0);
  std::string full(kSourceBlockMax - 3, 'y');
  SetText(full);
  state.cursor = At(5);
  EXPECT_FALSE(InsertByte(frame, state, 'B'));
  EXPECT_EQ(Text(), full);
  EXPECT_EQ(CurrentBuffer(frame, state).block.size(), kSourceBlockMax);
}

TEST_F(TextEditsTest, PaddingStopsWhenTheBufferIsFull) {
  CurrentBuffer(frame, state).block.resize(kSourceBlockMax, 0);
  // Six bytes are held back: three for the line ends appended next, two before the text and one
  // for the end byte.
  std::string full(kSourceBlockMax - 6, 'y');
  full += "\r\n\n";
  SetText(full);
  state.line = 1;
  state.line_count = CountLines(frame, state);
  unsigned last = state.line_count;
  PositionAtColumn(frame, state, 70, last, Pad::kYes);
  EXPECT_LT(state.text_end, kSourceBlockMax);
}

}  // namespace
}  // namespace morva::testing
