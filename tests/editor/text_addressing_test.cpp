// Line addressing, line count, display columns and the padding of positions beyond a
// line's end.
#include "editor_fixture.h"

namespace morva::testing {
namespace {

using TextAddressingTest = EditorTest;

TEST_F(TextAddressingTest, CrLfTextCountsTwoLinesAndEndsAfterTheLast) {
  SetText("A\r\nB\r\n");
  EXPECT_EQ(CountLines(frame, state), 2);
  EXPECT_EQ(LineStart(frame, state, 1), At(0));
  EXPECT_EQ(LineStart(frame, state, 2), At(3));  // B
  EXPECT_EQ(LineStart(frame, state, 3), At(6));  // the text end
  EXPECT_EQ(LineOf(frame, state, At(3)), 2u);
  EXPECT_EQ(LineOf(frame, state, At(1)), 1u);  // the CR after A belongs to line 1
}

struct CountCase {
  const char* text;
  int lines;
};

class CountLinesTest : public EditorTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountLinesTest, Counts) {
  SetText(GetParam().text);
  EXPECT_EQ(CountLines(frame, state), GetParam().lines) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, CountLinesTest,
                         ::testing::Values(CountCase{"", 1},           // empty text
                                           CountCase{"X\r\n", 1},      // nothing after the last
                                           CountCase{"X\r\nAB", 2},    // a last line without end
                                           CountCase{"X\r\nA", 2},     // of one byte too
                                           CountCase{"X\r\n\r\n", 2},  // an empty line
                                           CountCase{"A\nB\nC\n", 3},  // bare LFs
                                           CountCase{"a\n\nb\n", 3},   // an empty LF line
                                           CountCase{"one\n\ntwo\n\nthree\n\nfour\n\nfive\n", 9},
                                           CountCase{"a\r\n\nb\n\r\nc", 5}));  // mixed

TEST_F(TextAddressingTest, EmptyTextStartsAtTheTextStart) {
  SetText("");
  EXPECT_EQ(LineStart(frame, state, 1), state.text_start);
}

TEST_F(TextAddressingTest, ALineLongerThan256BytesCountsAsTwoForAddressing) {
  std::string text(300, 'x');
  text += "\r\n\n";
  SetText(text);
  EXPECT_EQ(LineStart(frame, state, 2), LineStart(frame, state, 1) + 256);
  EXPECT_EQ(LineOf(frame, state, At(299)), 2u);
}

TEST_F(TextAddressingTest, LineStartBeyondTheTextStaysInsideIt) {
  SetText("AB");
  EXPECT_LE(LineStart(frame, state, 500), state.text_end);
}

TEST_F(TextAddressingTest, CursorColumnExpandsTabs) {
  SetText("\tX\r\n\n");
  state.line = 1;
  state.cursor = At(1);
  EXPECT_EQ(CursorColumn(frame, state), 9);
  EXPECT_EQ(state.column, 9);
  state.cursor = At(0);
  EXPECT_EQ(CursorColumn(frame, state), 1);
}

TEST_F(TextAddressingTest, ColumnInsideATabGivesTheByteAfterIt) {
  SetText("\tX\r\n\n");
  EXPECT_EQ(PositionAtColumn(frame, state, 5, 1, Pad::kNo), At(1));
  EXPECT_EQ(Text(), "\tX\r\n\n");
}

TEST_F(TextAddressingTest, ColumnBeyondTheLineWithoutPadGivesTheLineEnd) {
  SetText("AB\r\n\n");
  EXPECT_EQ(PositionAtColumn(frame, state, 10, 1, Pad::kNo), At(2));
  EXPECT_EQ(Text(), "AB\r\n\n");
}

TEST_F(TextAddressingTest, PaddingFillsTheGapWithATabAndABlank) {
  SetText("AB\r\n\n");
  size_t position = PositionAtColumn(frame, state, 10, 1, Pad::kYes);
  EXPECT_EQ(Text(), "AB\t \r\n\n");
  EXPECT_EQ(position, At(4));  // the CR, now at column 10
  EXPECT_EQ(state.cursor, At(4));
  state.line = 1;
  EXPECT_EQ(CursorColumn(frame, state), 10);
}

// A character typed at the text end is the last line's; the line gets an added LF
// that a save never writes, so that it ends like the others.
TEST_F(TextAddressingTest, InsertingAtOrBeyondTheTextEndAddsALineEndThatIsNotWritten) {
  SetText("X\r\n");
  state.cursor = At(3);  // at the text end
  ASSERT_TRUE(InsertByte(frame, state, 'Y'));
  EXPECT_EQ(Text(), "X\r\nY\n");
  EXPECT_TRUE(state.added_line_end);
  EXPECT_EQ(state.cursor, At(4));
  EXPECT_EQ(std::string(FileText(frame, state).begin(), FileText(frame, state).end()), "X\r\nY");
  EXPECT_EQ(CountLines(frame, state), 2);

  SetText("X");
  state.added_line_end = false;
  state.cursor = At(3);  // two bytes beyond the text end: blanks fill the gap
  ASSERT_TRUE(InsertByte(frame, state, 'Z'));
  EXPECT_EQ(Text(), "X  Z\n");
  EXPECT_EQ(EndByte(), 0);
}

}  // namespace
}  // namespace morva::testing
