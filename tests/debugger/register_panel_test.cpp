// The register panel's lines, positions and attributes in both display modes.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "debugger_fixture.h"
#include "frame/screen.h"
#include "frame/screen_images.h"

namespace morva::testing {
namespace {

using RegisterPanelTest = DebuggerTest;

// D is A and B joined with A as the high byte, so $80 and $00 make $8000, shown as 32768 or
// -32768. The signed mode changes the decimal column alone, and only for values with the top bit
// set: $7F reads 127 in both modes.
TEST_F(RegisterPanelTest, ValuesInBothDisplayModes) {
  struct Case {
    uint8_t a;
    uint8_t b;
    bool signed_display;
    const char* a_line;
    const char* b_line;
    const char* d_line;
  };
  const Case cases[] = {
      {0x80, 0x00, false, "A= $  80 10000000 128", "B= $  00 00000000   0",
       "D= $8000        32768"},
      {0x80, 0x00, true, "A= $  80 10000000-128", "B= $  00 00000000   0", "D= $8000       -32768"},
      {0x7F, 0xFF, false, "A= $  7F 01111111 127", "B= $  FF 11111111 255",
       "D= $7FFF        32767"},
      {0x7F, 0xFF, true, "A= $  7F 01111111 127", "B= $  FF 11111111  -1", "D= $7FFF        32767"},
      {0xFF, 0xFF, true, "A= $  FF 11111111  -1", "B= $  FF 11111111  -1", "D= $FFFF           -1"},
      {0x00, 0x05, false, "A= $  00 00000000   0", "B= $  05 00000101   5",
       "D= $0005            5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a_line);
    state_.registers.a = c.a;
    state_.registers.b = c.b;
    state_.signed_display = c.signed_display;
    ShowRegisters(frame_, state_);
    // The lines are compared over all 21 columns, 59 to 79, so padding counts. The sign takes the
    // column before the three digits, which is why -128 touches the binary digits.
    EXPECT_EQ(ScreenText(59, 10, 21), c.a_line);
    EXPECT_EQ(ScreenText(59, 11, 21), c.b_line);
    EXPECT_EQ(ScreenText(59, 12, 21), c.d_line);
  }
}

// Signed, these values would read -1 and -32767. Both have the top bit set, so a panel that
// applied the display mode to X or Y would fail here.
TEST_F(RegisterPanelTest, IndexRegistersAreUnsignedInBothModes) {
  state_.registers.x = 0xFFFF;
  state_.registers.y = 0x8001;
  for (bool signed_display : {false, true}) {
    state_.signed_display = signed_display;
    ShowRegisters(frame_, state_);
    EXPECT_EQ(ScreenText(59, 14, 21), "X= $FFFF        65535");
    EXPECT_EQ(ScreenText(59, 15, 21), "Y= $8001        32769");
  }
}

// The digits run from bit 7 down to bit 0 with a blank between them, 15 columns in all: $D0 is
// 1101 0000. The second draw also has to turn earlier ones back into zeros.
TEST_F(RegisterPanelTest, ConditionCodesStandAboveTheirLetters) {
  state_.registers.ccr = 0xD0;  // S, X and I
  ShowRegisters(frame_, state_);
  EXPECT_EQ(ScreenText(59, 2, 15), "1 1 0 1 0 0 0 0");
  state_.registers.ccr = 0x05;  // Z and C
  ShowRegisters(frame_, state_);
  EXPECT_EQ(ScreenText(59, 2, 15), "0 0 0 0 0 1 0 1");
}

TEST_F(RegisterPanelTest, RegisterLinesUseTheirAttributeAndLeaveTheRestAlone) {
  ShowRegisters(frame_, state_);
  EXPECT_TRUE(AllAttributes(59, 2, 15, 0x30));
  for (int row : {10, 11, 12, 14, 15}) EXPECT_TRUE(AllAttributes(59, row, 21, 0x30)) << row;
  // ShowRegisters by itself leaves these rows untouched; row 9 is drawn by ShowSignCaption.
  for (int row : {9, 13, 16}) EXPECT_TRUE(AllAttributes(59, row, 21, 0x00)) << row;
  // Right of the legend only the program counter and stack pointer are written.
  for (int row = 3; row <= 8; ++row) EXPECT_TRUE(AllAttributes(59, row, 17, 0x00)) << row;
  EXPECT_EQ(CellAttribute(frame_.video().At(80, 10)), 0x00);
}

TEST_F(RegisterPanelTest, SignCaptionFollowsF4AndRedrawsTheRegisters) {
  state_.registers.a = 0x80;
  // A value other than the expected $1F, so that the check below shows the call itself sets the
  // attribute.
  frame_.text_attribute = 0x30;
  ShowSignCaption(frame_, state_);
  EXPECT_EQ(ScreenText(59, 9, 18), "F4=TOGGLE UNSIGNED");
  EXPECT_TRUE(AllAttributes(59, 9, 18, 0x31));
  EXPECT_EQ(frame_.text_attribute, 0x1F);
  // No ShowRegisters call comes before this: drawing the caption draws the registers as well.
  EXPECT_EQ(ScreenText(59, 10, 21), "A= $  80 10000000 128");

  ToggleSignedDisplay(frame_, state_);
  EXPECT_TRUE(state_.signed_display);
  // The caption names the mode in force. The two trailing blanks overwrite the end of the longer
  // UNSIGNED, which would otherwise leave "ED" on the screen.
  EXPECT_EQ(ScreenText(59, 9, 18), "F4=TOGGLE SIGNED  ");
  EXPECT_EQ(ScreenText(59, 10, 21), "A= $  80 10000000-128");

  ToggleSignedDisplay(frame_, state_);
  EXPECT_EQ(ScreenText(59, 9, 18), "F4=TOGGLE UNSIGNED");
  EXPECT_EQ(ScreenText(59, 10, 21), "A= $  80 10000000 128");
}

TEST_F(RegisterPanelTest, RegisterReplyIsKeptAndDrawn) {
  // The reply holds the result letter, the condition codes, A, B, then X and Y with the high byte
  // first. $C4 gives the digits 1 1 0 0 0 1 0 0.
  TalkerRegisters registers = DecodeRegisterReply({'B', 0xC4, 0x12, 0x34, 0xB6, 0x00, 0x00, 0x3F});
  AcceptRegisterReply(frame_, state_, registers);
  EXPECT_EQ(state_.registers.result_letter, 'B');
  EXPECT_EQ(state_.registers.x, 0xB600);
  EXPECT_EQ(state_.registers.y, 0x003F);
  EXPECT_EQ(ScreenText(59, 2, 15), "1 1 0 0 0 1 0 0");
  EXPECT_EQ(ScreenText(59, 12, 21), "D= $1234         4660");
  EXPECT_EQ(ScreenText(59, 15, 21), "Y= $003F           63");
}

TEST_F(RegisterPanelTest, ProgramCounterAndStackPointerStandRightOfTheLegend) {
  struct Case {
    std::optional<uint16_t> program_counter;
    std::optional<uint16_t> stack_pointer;
    const char* pc_text;
    const char* sp_text;
  };
  const Case cases[] = {
      {0xB600, 0x00C3, "B600", "00C3"},
      {0xFFFF, 0x0000, "FFFF", "0000"},
      {std::nullopt, std::nullopt, "----", "????"},
  };
  for (const Case& c : cases) {
    for (bool signed_display : {false, true}) {  // addresses are never signed
      SCOPED_TRACE(c.pc_text);
      state_.program_counter = c.program_counter;
      state_.stack_pointer = c.stack_pointer;
      state_.signed_display = signed_display;
      ShowRegisters(frame_, state_);
      EXPECT_EQ(ScreenText(78, 2, 2), "PC");
      EXPECT_EQ(ScreenText(76, 3, 4), c.pc_text);
      EXPECT_EQ(ScreenText(78, 7, 2), "SP");
      EXPECT_EQ(ScreenText(76, 8, 4), c.sp_text);
      for (int row : {3, 8}) EXPECT_TRUE(AllAttributes(76, row, 4, 0x30)) << row;
      for (int row : {2, 7}) EXPECT_TRUE(AllAttributes(78, row, 2, 0x30)) << row;
    }
  }
}

TEST_F(RegisterPanelTest, TheAddressesTakeNothingFromThePanelsPicture) {
  // Both pictures: the English legend has the longer word NEGATIVE.
  for (Language language : {Language::kGerman, Language::kEnglish}) {
    SCOPED_TRACE(static_cast<int>(language));
    frame_.language = language;
    DrawImage(frame_.video(), MainScreenImage(language), 1, 1);
    // The copy has to be taken after the picture is drawn and before the panel writes to it, as it
    // is the reference for the cell comparison below.
    const VideoMemory before = frame_.video();
    state_.program_counter = 0xB600;
    state_.stack_pointer = 0x00C3;
    // This draws the registers and addresses too. Its own caption is in row 9, outside the rows
    // compared.
    ShowSignCaption(frame_, state_);
    EXPECT_EQ(ScreenText(59, 3, 21), "S X H I N Z V C  B600");
    // Every cell of the legend and the frame around it is as the picture has it, but the
    // condition codes' digits and the addresses with their captions.
    for (int row = 2; row <= 8; ++row) {
      for (int column = 58; column <= 80; ++column) {
        const bool digits = row == 2 && column >= 59 && column <= 73;
        const bool address = column >= 76 && column <= 79 && (row == 3 || row == 8);
        const bool caption = (column == 78 || column == 79) && (row == 2 || row == 7);
        if (digits || address || caption) continue;
        EXPECT_EQ(frame_.video().At(column, row), before.At(column, row)) << column << "," << row;
      }
    }
    // The captions and values stand where the picture has blanks or its top edge, a
    // blank away from the legend's words.
    for (int column : {77, 78, 79}) EXPECT_EQ(CellCharacter(before.At(column, 7)), ' ') << column;
    // Column 75 is the gap before the value, which starts in column 76.
    for (int column : {75, 76}) EXPECT_EQ(CellCharacter(before.At(column, 8)), ' ') << column;
    for (int column : {74, 75, 76}) EXPECT_EQ(CellCharacter(before.At(column, 3)), ' ') << column;
  }
}

TEST_F(RegisterPanelTest, TheProgramCounterIsTheAddressOfTheCursorsLine) {
  SetListing({"", "B600 8600", "", "B602 01"});
  const std::pair<int, const char*> cases[] = {
      {1, "----"}, {2, "B600"}, {3, "----"}, {4, "B602"}, {40, "----"}};
  for (const auto& [line, text] : cases) {
    SCOPED_TRACE(line);
    FollowCursorLine(frame_, state_, line);
    EXPECT_EQ(ScreenText(76, 3, 4), text);
  }
  // The last case cleared the program counter, so a line with code is followed again to check the
  // stored value.
  FollowCursorLine(frame_, state_, 4);
  EXPECT_EQ(state_.program_counter, 0xB602);
}

}  // namespace
}  // namespace morva::testing
