// The source and listing windows as cells and attributes on the video memory.
#include "editor_fixture.h"

namespace morva::testing {
namespace {

// Draws texts through RefreshView and reads the characters and attributes back from video memory.
// A test picks a layout, sets the text and then refreshes, in that order, because drawing depends
// on the window geometry held in the shared state. Columns and rows count from 1.
class ViewTest : public EditorTest {
 protected:
  // The window covers columns 1 to 80 and rows 2 to 24, which leaves rows 1 and 25 outside it.
  void PlainLayout() {
    frame.layout = Layout::kEditor;
    state.window_left = 1;
    state.window_top = 2;
    state.window_width = 80;
    state.window_height = 23;
  }
  // The source window covers columns 13 to 57 and rows 2 to 19, with the listing in columns 1 to
  // 11 and column 12 between them.
  void AssemblerLayout() {
    frame.layout = Layout::kAssembler;
    state.listing_width = 11;
    state.window_left = 13;
    state.window_top = 2;
    state.window_width = 45;
    state.window_height = 18;
  }
  // Clearing last_drawn_line forces a full redraw, which RefreshView would otherwise skip for an
  // unchanged line and scroll. The result is the cursor's row on the screen: screen_row 2 in a
  // window that starts at row 2 gives 3.
  int Refresh() {
    state.line_count = CountLines(frame, state);
    state.last_drawn_line = 0;
    return RefreshView(frame, state);
  }
};

TEST_F(ViewTest, RowsBelowAShortTextStayBlank) {
  PlainLayout();
  SetText("AB\r\nCD\r\n\n");
  // Filling the screen with a visible character first proves that the blanks below come from the
  // redraw and that row 25 is left alone.
  for (int row = 1; row <= 25; ++row) FillCells(video(), 1, row, MakeCell('#', 0x07), 80);
  EXPECT_EQ(Refresh(), 2);
  EXPECT_EQ(RowText(1, 2, 4), "AB  ");
  EXPECT_EQ(RowText(1, 3, 3), "CD ");
  EXPECT_EQ(RowText(1, 4, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(1, 24, 80), std::string(80, ' '));
  EXPECT_EQ(AttributeAt(1, 2), 0x1F);
  EXPECT_EQ(AttributeAt(80, 24), 0x1F);
  EXPECT_EQ(RowText(1, 25, 1), "#");  // the bottom line is not the window's
}

TEST_F(ViewTest, ATabAtColumnSevenCoversSevenAndEight) {
  PlainLayout();
  SetText("abcdef\tX\r\n\n");
  Refresh();
  EXPECT_EQ(RowText(1, 2, 10), "abcdef  X ");
}

TEST_F(ViewTest, ALongLineIsCutAtTheRightEdgeAndTheColumnStopsAt80) {
  PlainLayout();
  SetText(std::string(100, 'x') + "\r\n\n");
  // The line has 100 characters, so it is the 80-column limit and not the line's end that pulls
  // the column back.
  state.column = 95;
  Refresh();
  EXPECT_EQ(state.column, 80);
  EXPECT_EQ(state.horizontal_scroll, 1);
  EXPECT_EQ(RowText(1, 2, 80), std::string(80, 'x'));
}

TEST_F(ViewTest, ColumnFiftyScrollsSourceAndListingTogether) {
  AssemblerLayout();
  SetText("0123456789abcdefghij\r\n\n");
  std::string listing = "F800 86 01\n";
  std::copy(listing.begin(), listing.end(), frame.work_area.ListingArea());
  state.column = 50;
  Refresh();
  // The scroll is the first text column shown: 50 - 45 + 1 = 6. That puts the cursor on the
  // window's last column, 13 + 50 - 6 = 57, and drops the first five characters of the listing
  // line, "F800 ".
  EXPECT_EQ(state.horizontal_scroll, 6);
  EXPECT_EQ(RowText(13, 2, 6), "56789a");
  EXPECT_EQ(state.window_left + state.column - state.horizontal_scroll, 57);
  EXPECT_EQ(RowText(1, 2, 11), "86 01      ");
}

TEST_F(ViewTest, ATabAcrossTheScrolledLeftEdgeKeepsWhatIsLeftOfIt) {
  AssemblerLayout();
  state.listing_width = 0;
  SetText("\tX\r\n\n");
  state.column = 50;  // scroll 6: columns 1-5 of the TAB's 1-8 are scrolled away
  Refresh();
  EXPECT_EQ(state.horizontal_scroll, 6);
  // The TAB's columns 6 to 8 remain as three blanks, and X keeps its text column 9.
  EXPECT_EQ(RowText(13, 2, 5), "   X ");
}

TEST_F(ViewTest, ABlockOverALineEndIsMarkedToTheRightEdge) {
  PlainLayout();
  SetText("abc\r\ndef\r\n\n");
  state.block_start = At(1);
  state.block_end = At(6);  // b, c, CR, LF, d
  state.line = 2;
  state.screen_row = 2;
  Refresh();
  EXPECT_EQ(AttributeAt(1, 2), 0x1F);
  EXPECT_EQ(AttributeAt(2, 2), 0x71);
  EXPECT_EQ(AttributeAt(3, 2), 0x71);
  // The line end itself is marked, so the marking runs on over the blank cells up to column 80.
  EXPECT_EQ(AttributeAt(80, 2), 0x71);
  EXPECT_EQ(AttributeAt(1, 3), 0x71);
  EXPECT_EQ(AttributeAt(2, 3), 0x1F);
}

TEST_F(ViewTest, ControlCharactersAreShownAsGlyphs) {
  PlainLayout();
  SetText("A\tB\r\n");
  state.show_control_characters = true;
  Refresh();
  // The TAB's glyph takes only its first cell and six blanks fill the rest up to column 8, so B
  // stays in column 9. CR and LF get a cell each.
  std::string expected = "A\x1a      B\x01\x02";
  EXPECT_EQ(RowText(1, 2, 11), expected);
  EXPECT_EQ(RowText(1, 3, 1), "\x0b");  // the end of the text
}

TEST_F(ViewTest, BlanksAreShownAsFullStopsWithControlCharacters) {
  PlainLayout();
  SetText("a b\r\n\n");
  state.show_control_characters = true;
  Refresh();
  EXPECT_EQ(RowText(1, 2, 5), "a.b\x01\x02");
}

TEST_F(ViewTest, PageUpFromLineTwentyOnTheLastRowShowsLineTwoOnRowTwo) {
  AssemblerLayout();
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "L" + std::to_string(i) + "\r\n";
  SetText(text + "\n");
  state.line = 20;
  state.screen_row = 18;
  Refresh();
  EXPECT_EQ(RowText(13, 19, 3), "L20");
  Dispatch(frame, state, assembler, hooks, key::kPgUp, 0);
  int row = Refresh();
  EXPECT_EQ(state.line, 2);
  EXPECT_EQ(row, 3);  // screen row 2 of the window
  EXPECT_EQ(RowText(13, 3, 3), "L2 ");
  EXPECT_EQ(RowText(13, 2, 3), "L1 ");
}

TEST_F(ViewTest, TheCursorLineIsBrightOnCyanExceptMarkedCharacters) {
  AssemblerLayout();
  SetText("abcdef\r\nxyz\r\n\n");
  state.block_start = At(1);
  state.block_end = At(3);
  Refresh();
  EXPECT_EQ(AttributeAt(13, 2), 0x3F);
  EXPECT_EQ(AttributeAt(14, 2), 0x71);
  EXPECT_EQ(AttributeAt(15, 2), 0x71);
  EXPECT_EQ(AttributeAt(16, 2), 0x3F);
  // The highlight covers the full window width, past the end of the text.
  EXPECT_EQ(AttributeAt(57, 2), 0x3F);
  EXPECT_EQ(AttributeAt(13, 3), 0x1F);
}

TEST_F(ViewTest, TheWindowIsRedrawnOnlyWhenItsLineOrScrollChanged) {
  PlainLayout();
  SetText("abc\r\n\n");
  Refresh();
  // This cell is changed behind the view's back: it survives while neither line nor scroll
  // changes, and a redraw replaces it with the text's "a".
  video().At(1, 2) = MakeCell('#', 0x07);
  state.column = 3;
  RefreshView(frame, state);
  EXPECT_EQ(RowText(1, 2, 1), "#");
  // Lines count from 1, so zero matches no line and forces the redraw.
  state.last_drawn_line = 0;
  RefreshView(frame, state);
  EXPECT_EQ(RowText(1, 2, 1), "a");
}

TEST_F(ViewTest, AWindowStartingBelowTheTextIsBlank) {
  PlainLayout();
  std::vector<uint8_t> text = {'a', '\n'};
  for (int row = 1; row <= 3; ++row) FillCells(video(), 1, row, MakeCell('#', 0x07), 80);
  EXPECT_EQ(DrawWindow(frame, state, 1, 1, 2, 10, 5, text, nullptr), 0);
  EXPECT_EQ(RowText(1, 1, 10), std::string(10, ' '));
  // Column 11 keeps its filler, so the blanking stops at the window's width of 10.
  EXPECT_EQ(RowText(11, 1, 1), "#");
}

}  // namespace
}  // namespace morva::testing
