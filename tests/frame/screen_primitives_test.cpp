// The window, key, clock and sound primitives on the video memory.
#include <gtest/gtest.h>

#include <string>

#include "frame/frame_fixture.h"
#include "frame/screen.h"

namespace morva {
namespace {

// Each test calls primitives on the fixture's frame or video memory, then checks the cells, the
// recorded tones or the simulated clock. GoogleTest builds a new fixture object for each test, so
// members changed in one test do not carry over.
class ScreenPrimitives : public ::testing::Test, protected FrameFixture {
 protected:
  VideoMemory& video() { return console.Video(); }
  // The array has room for a full row of 80 characters and a terminating zero, so count must not
  // exceed 80. The result may be shorter than count, because reading stops at the right edge.
  std::string RowText(int left, int row, int count) {
    char text[81];
    ReadRowText(video(), left, row, count, text);
    return text;
  }
};

TEST_F(ScreenPrimitives, LimitBeepSoundsOnTheEleventhAndTwentySecondCall) {
  for (int call = 1; call <= 22; ++call) {
    LimitBeep(frame);
    // Each sounding adds two tones: none up to call 10, two from call 11 to 21, four at call 22.
    const size_t expected_tones = call >= 22 ? 4 : call >= 11 ? 2 : 0;
    // An ASSERT, because the checks below index tones[0] and tones[1].
    ASSERT_EQ(console.tones.size(), expected_tones) << "after call " << call;
  }
  EXPECT_EQ(console.tones[0].frequency_hz, 500);
  EXPECT_EQ(console.tones[0].duration_ms, 60);
  EXPECT_EQ(console.tones[1].frequency_hz, 350);
  EXPECT_EQ(console.tones[1].duration_ms, 60);
}

TEST_F(ScreenPrimitives, TwoToneBeepWaitsFiveMillisecondsBetweenTones) {
  TwoToneBeep(frame, 750, 20, 400, 10);
  ASSERT_EQ(console.tones.size(), 2u);
  EXPECT_EQ(console.tones[0].frequency_hz, 750);
  EXPECT_EQ(console.tones[0].duration_ms, 20);
  EXPECT_EQ(console.tones[1].frequency_hz, 400);
  EXPECT_EQ(console.tones[1].duration_ms, 10);
  // The tones advance the simulated clock too, so the total of 35 ms includes the 5 ms pause.
  EXPECT_EQ(clock.NowMilliseconds(), 20 + 5 + 10);
}

TEST_F(ScreenPrimitives, ShowClockWritesOncePerSecond) {
  clock.SetTimeOfDay(9, 5, 7);
  frame.text_attribute = 0x70;
  EXPECT_EQ(ShowClock(frame, 10, 3), 1);
  EXPECT_EQ(RowText(10, 3, 8), "09:05:07");
  EXPECT_EQ(CellAttribute(video().At(10, 3)), 0x70);
  // Overwriting the clock's eight cells shows whether the next call writes at all, which a
  // repeated identical time would hide.
  FillCells(video(), 10, 3, MakeCell('x', 0x07), 8);
  clock.AdvanceMilliseconds(400);
  // After 400 ms the second is still 7, so nothing is drawn and the result is 0. Another 600 ms
  // completes the second, and 8 is written.
  EXPECT_EQ(ShowClock(frame, 10, 3), 0);
  EXPECT_EQ(RowText(10, 3, 8), "xxxxxxxx");
  clock.AdvanceMilliseconds(600);
  EXPECT_EQ(ShowClock(frame, 10, 3), 1);
  EXPECT_EQ(RowText(10, 3, 8), "09:05:08");
}

TEST_F(ScreenPrimitives, ShowClockStaysSilentAtSecondZeroOfTheFirstCall) {
  // The seconds last written start at 0, so a clock started on a full minute waits a second.
  clock.SetTimeOfDay(10, 0, 0);
  EXPECT_EQ(ShowClock(frame, 1, 1), 0);
  // Second 1 differs from the initial 0, so this call draws.
  clock.AdvanceMilliseconds(1000);
  EXPECT_EQ(ShowClock(frame, 1, 1), 1);
}

TEST_F(ScreenPrimitives, TwelveCharacterNameLeavesEightBlankCellsWithTheirAttribute) {
  ScreenImage& line = frame.editor_menu_line;
  // The field covers columns 50 to 69, so the 20th letter, T, lands in column 69 and column 70
  // keeps its 0x70.
  PutFileNameInTitle(frame, "ABCDEFGHIJKLMNOPQRSTUVWX");  // 24 characters: cut to 20
  for (int column = 50; column <= 69; ++column) {
    EXPECT_EQ(ImageAttribute(line, column, 1), 0x71) << column;
  }
  EXPECT_EQ(ImageCharacter(line, 69, 1), 'T');
  EXPECT_EQ(ImageAttribute(line, 70, 1), 0x70);
  PutFileNameInTitle(frame, "COUNTER1.ASS");
  for (int column = 50; column <= 61; ++column) {
    EXPECT_EQ(ImageCharacter(line, column, 1), "COUNTER1.ASS"[column - 50]) << column;
    EXPECT_EQ(ImageAttribute(line, column, 1), 0x71) << column;
  }
  for (int column = 62; column <= 69; ++column) {
    EXPECT_EQ(ImageCharacter(line, column, 1), ' ') << column;
    EXPECT_EQ(ImageAttribute(line, column, 1), 0x71) << column;  // kept from the long name
  }
  // The stored catalogue image stays as it was.
  EXPECT_EQ(ImageAttribute(EditorMenuLineImage(), 50, 1), 0x70);
  EXPECT_EQ(ImageCharacter(EditorMenuLineImage(), 50, 1), ' ');
}

TEST_F(ScreenPrimitives, FileNameIsNotShownInTheAssemblerLayout) {
  frame.layout = Layout::kAssembler;
  PutFileNameInTitle(frame, "COUNTER1.ASS");
  // Comparing the whole image covers characters and attributes outside the name field as well.
  EXPECT_EQ(frame.editor_menu_line, EditorMenuLineImage());
}

TEST_F(ScreenPrimitives, BuildBoxWritesADoubleFrame) {
  // Two bytes per cell, character first and attribute second, for 4 x 3 cells: 24 bytes.
  uint8_t cells[2 * 4 * 3];
  BuildBox(3, 1, 0x3F, cells);  // (3 + 1) x (1 + 2) cells
  // Three rows of four cells, left to right and top to bottom; the two blanks are the interior.
  const uint8_t expected[] = {0xC9, 0xCD, 0xCD, 0xBB, 0xBA, ' ', ' ', 0xBA, 0xC8, 0xCD, 0xCD, 0xBC};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(cells[2 * i], expected[i]) << i;
    EXPECT_EQ(cells[2 * i + 1], 0x3F) << i;
  }
}

TEST_F(ScreenPrimitives, SaveAndRestoreRectangleGiveBackTheCells) {
  PutText(video(), 5, 2, 0x1F, "HELLO");
  uint8_t saved[2 * 5 * 2];
  // Both corners are inclusive: columns 5 to 9 and rows 2 to 3 give 10 cells, or 20 bytes, which
  // is also the return value.
  EXPECT_EQ(SaveRectangle(video(), 5, 2, 9, 3, saved), sizeof saved);
  // 160 cells from column 1 cover rows 2 and 3 completely, so the text can only come back from the
  // saved bytes.
  FillCells(video(), 1, 2, MakeCell('#', 0x70), 160);
  RestoreRectangle(video(), 5, 2, 9, 3, saved);
  // The # in columns 4 and 10 shows that restoring stays inside the rectangle.
  EXPECT_EQ(RowText(4, 2, 7), "#HELLO#");
  EXPECT_EQ(CellAttribute(video().At(5, 2)), 0x1F);
}

TEST_F(ScreenPrimitives, SetAttributesKeepsCharactersAndReadRowTextStopsAtTheEdge) {
  PutText(video(), 77, 1, 0x1E, "WXYZ!");
  // Ten cells are asked for, but only columns 78 to 80 change; the '!' that ran on into row 2
  // keeps 0x1E.
  SetAttributes(video(), 78, 1, 10, 0x0F);
  EXPECT_EQ(CellAttribute(video().At(77, 1)), 0x1E);
  EXPECT_EQ(CellAttribute(video().At(80, 1)), 0x0F);
  EXPECT_EQ(CellCharacter(video().At(80, 1)), 'Z');
  EXPECT_EQ(CellCharacter(video().At(1, 2)), '!');  // ran on into the next row
  EXPECT_EQ(CellAttribute(video().At(1, 2)), 0x1E);
  EXPECT_EQ(RowText(78, 1, 10), "XYZ");
}

TEST_F(ScreenPrimitives, ReadKeyReturnsZeroAtOnceOrTheCodeWithoutCtrlAddition) {
  EXPECT_EQ(ReadKey(frame), 0);
  console.AddKey(22, kShiftCtrl);
  EXPECT_EQ(ReadKey(frame), 22);
  // The clock has not moved, so neither the empty read nor the successful one waited.
  EXPECT_EQ(clock.NowMilliseconds(), 0);
}

TEST_F(ScreenPrimitives, SavedCursorCellsArePutBack) {
  PutText(video(), 10, 5, 0x1F, "ab");
  SetCursor(video(), 10, 5);
  SaveCursorCells(frame);
  // Both characters and attributes differ from the saved cells, so restoring has to bring back
  // both halves of each cell.
  PutText(video(), 10, 5, 0x07, "^C");
  RestoreSavedCursorCells(frame);
  EXPECT_EQ(video().At(10, 5), MakeCell('a', 0x1F));
  EXPECT_EQ(video().At(11, 5), MakeCell('b', 0x1F));
}

TEST_F(ScreenPrimitives, ClearScreenFillsEveryCell) {
  PutText(video(), 40, 12, 0x70, "text");
  ClearScreen(video(), 0x1F);
  for (uint16_t cell : video().cells) ASSERT_EQ(cell, MakeCell(' ', 0x1F));
  EXPECT_EQ(video().cursor_column, 1);
  EXPECT_EQ(video().cursor_row, 1);
}

}  // namespace
}  // namespace morva
