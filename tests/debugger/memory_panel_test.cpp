// The memory panel: its rows in every mode, the caption, F10, Alt-G and the dump command.
#include <gtest/gtest.h>

#include <numeric>
#include <tuple>

#include "debugger_fixture.h"

namespace morva::testing {
namespace {

// Calls the panel's functions directly on the fixture's frame and state, then reads back screen
// cells, attributes and the request letter. A toggle or a typed address sets the mode, and the
// mode decides the letter to request, the caption in row 25 and the row labels. An accepted reply
// fills state_.memory and redraws rows 21 to 24, so caption and rows can differ for a while after
// a switch. A plain suite at the end maps clicked cells to help topics.
class MemoryPanelTest : public DebuggerTest {
 protected:
  // A reply whose byte n is n + `first`.
  std::vector<uint8_t> Reply(size_t size, uint8_t first) {
    std::vector<uint8_t> bytes(size);
    // The values are bytes and wrap after $FF, so 64 bytes from $C0 end exactly at $FF without a
    // wrap.
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
  }
};

TEST_F(MemoryPanelTest, RegisterBlockRowsCarryTheirAddresses) {
  // No mode is set first, so this also relies on the register block being the default. Row 24
  // starts at byte 48, which is $C0 + $30 = $F0.
  ASSERT_TRUE(AcceptMemoryReply(frame_, state_, Reply(64, 0xC0)));
  EXPECT_EQ(ScreenText(2, 21, 54), "$1000 C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF ");
  EXPECT_EQ(ScreenText(2, 24, 54), "$1030 F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF ");
  // Byte k of a row has its digits in columns 8 + 3k and 9 + 3k.
  EXPECT_EQ(ScreenText(8 + 3 * 15, 22, 2), "DF");
  for (int row = 21; row <= 24; ++row) EXPECT_TRUE(AllAttributes(2, row, 54, 0x1E)) << row;
  // A row is 6 cells of label and 16 times 3 cells of bytes, 54 in all, so it fills columns 2 to
  // 55. The cells just outside must keep attribute 0.
  EXPECT_EQ(CellAttribute(frame_.video().At(1, 21)), 0x00);
  EXPECT_EQ(CellAttribute(frame_.video().At(56, 21)), 0x00);
  EXPECT_EQ(CellAttribute(frame_.video().At(2, 25)), 0x00);
}

TEST_F(MemoryPanelTest, RamRowsCarryPageZeroAddresses) {
  state_.memory_panel.mode = MemoryPanelMode::kRam;
  ASSERT_TRUE(AcceptMemoryReply(frame_, state_, Reply(80, 0x00)));
  // The short label is padded to six cells, which keeps the first byte in column 8 as in the other
  // modes.
  EXPECT_EQ(ScreenText(2, 21, 54), "$00   00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ");
  EXPECT_EQ(ScreenText(2, 23, 54), "$20   20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F ");
  EXPECT_EQ(state_.memory[63], 0x3F);  // only the first 64 bytes count
}

TEST_F(MemoryPanelTest, ShortReplyNeverChangesThePanel) {
  AcceptMemoryReply(frame_, state_, Reply(64, 0x10));
  // One byte too few refuses the whole reply. Its values start at $A0 rather than $10, so even a
  // partial copy would show.
  EXPECT_FALSE(AcceptMemoryReply(frame_, state_, Reply(63, 0xA0)));
  EXPECT_EQ(state_.memory[0], 0x10);
  EXPECT_EQ(ScreenText(8, 21, 2), "10");
}

TEST_F(MemoryPanelTest, F10SwitchesTheCaptionAtOnceAndTheRowsAtTheNextReply) {
  // Starts from a value other than 0x1F, so the check below proves that drawing the caption leaves
  // 0x1F behind.
  frame_.text_attribute = 0x70;
  ShowMemoryCaption(frame_, state_);
  EXPECT_EQ(ScreenText(3, 25, 20), "REGISTER $1000-$103F");
  EXPECT_TRUE(AllAttributes(3, 25, 20, 0x70));
  EXPECT_EQ(frame_.text_attribute, 0x1F);
  EXPECT_EQ(MemoryRequestLetter(state_), 'D');
  AcceptMemoryReply(frame_, state_, Reply(64, 0x40));

  ToggleMemoryPanel(frame_, state_);
  EXPECT_EQ(state_.memory_panel.mode, MemoryPanelMode::kRam);
  // The trailing blanks matter: they wipe the end of the longer register caption.
  EXPECT_EQ(ScreenText(3, 25, 20), "RAM   $00 - $3F     ");
  EXPECT_EQ(MemoryRequestLetter(state_), 'B');
  // The old labels must stay as long as the old bytes do, or register values would appear under
  // RAM addresses.
  EXPECT_EQ(ScreenText(2, 21, 5), "$1000");  // unchanged until the next reply
  AcceptMemoryReply(frame_, state_, Reply(64, 0x00));
  EXPECT_EQ(ScreenText(2, 21, 8), "$00   00");

  ToggleMemoryPanel(frame_, state_);
  EXPECT_EQ(ScreenText(3, 25, 20), "REGISTER $1000-$103F");
  EXPECT_EQ(MemoryRequestLetter(state_), 'D');
}

TEST_F(MemoryPanelTest, RedrawAfterARunShowsTheNewLabelsOnTheOldBytes) {
  AcceptMemoryReply(frame_, state_, Reply(64, 0x80));
  ToggleMemoryPanel(frame_, state_);
  // Draws from the stored bytes without a reply: row 22 starts at byte 16, $80 + $10 = $90, now
  // under the RAM label.
  ShowMemory(frame_, state_);
  EXPECT_EQ(ScreenText(2, 22, 8), "$10   90");
}

// Alt-G's address, where the panel starts, and its caption's range.
struct AddressCase {
  uint16_t typed;
  // The typed address rounded down to a multiple of 16, but at most $FFC0: $00D7 gives $00D0,
  // while $FFFF would give $FFF0 and run past the end.
  uint16_t first;
  const char* english;
  const char* german;
};

TEST_F(MemoryPanelTest, AltGShowsSixtyFourBytesFromTheRowOfTheAddress) {
  const AddressCase cases[] = {
      {0x00D7, 0x00D0, "MEMORY   $00D0-$010F", "SPEICHER $00D0-$010F"},
      {0xB600, 0xB600, "MEMORY   $B600-$B63F", "SPEICHER $B600-$B63F"},
      {0x103F, 0x1030, "MEMORY   $1030-$106F", "SPEICHER $1030-$106F"},
      {0xFFFF, 0xFFC0, "MEMORY   $FFC0-$FFFF", "SPEICHER $FFC0-$FFFF"},  // kept below $10000
      {0x0000, 0x0000, "MEMORY   $0000-$003F", "SPEICHER $0000-$003F"},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // Set on each pass, because the previous one ended in German.
    frame_.language = Language::kEnglish;
    ShowMemoryPanelAt(frame_, state_, c.typed);
    EXPECT_EQ(state_.memory_panel.mode, MemoryPanelMode::kAddress);
    EXPECT_EQ(MemoryPanelFirstAddress(state_.memory_panel), c.first);
    EXPECT_EQ(MemoryRequestLetter(state_), 'M');
    EXPECT_EQ(ScreenText(3, 25, 20), c.english);
    EXPECT_TRUE(AllAttributes(3, 25, 20, 0x70));
    EXPECT_EQ(frame_.text_attribute, 0x1F);
    frame_.language = Language::kGerman;
    // The caption is rebuilt from the stored mode and address, so a language change needs no new
    // Alt-G.
    ShowMemoryCaption(frame_, state_);
    EXPECT_EQ(ScreenText(3, 25, 20), c.german);
  }
}

TEST_F(MemoryPanelTest, RowsAtAnAddressCarryFourDigitLabels) {
  ShowMemoryPanelAt(frame_, state_, 0xFFF3);
  ASSERT_TRUE(AcceptMemoryReply(frame_, state_, Reply(64, 0x00)));
  EXPECT_EQ(ScreenText(2, 21, 54), "$FFC0 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ");
  EXPECT_EQ(ScreenText(2, 24, 54), "$FFF0 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F ");
  ShowMemoryPanelAt(frame_, state_, 0x00C5);
  // Only the labels are checked here, since the stored bytes still come from the reply for $FFC0.
  ShowMemory(frame_, state_);
  EXPECT_EQ(ScreenText(2, 21, 6), "$00C0 ");
  EXPECT_EQ(ScreenText(2, 24, 6), "$00F0 ");
}

TEST_F(MemoryPanelTest, ASecondAltGMovesThePanelAndF10ReturnsToTheAreaShownBefore) {
  // From RAM: Alt-G twice, then F10 goes back to RAM, and the next F10 on to the registers.
  ToggleMemoryPanel(frame_, state_);
  ASSERT_EQ(state_.memory_panel.mode, MemoryPanelMode::kRam);
  ShowMemoryPanelAt(frame_, state_, 0xB600);
  // This second call must not remember the address view as the area to return to, or F10 below
  // would not reach RAM.
  ShowMemoryPanelAt(frame_, state_, 0x1040);
  EXPECT_EQ(MemoryPanelFirstAddress(state_.memory_panel), 0x1040);
  EXPECT_EQ(ScreenText(3, 25, 20), "SPEICHER $1040-$107F");
  ToggleMemoryPanel(frame_, state_);
  EXPECT_EQ(state_.memory_panel.mode, MemoryPanelMode::kRam);
  EXPECT_EQ(ScreenText(3, 25, 20), "RAM   $00 - $3F     ");
  EXPECT_EQ(MemoryRequestLetter(state_), 'B');
  ToggleMemoryPanel(frame_, state_);
  EXPECT_EQ(state_.memory_panel.mode, MemoryPanelMode::kRegisters);
  // From the registers, F10 goes back to the registers.
  ShowMemoryPanelAt(frame_, state_, 0x0100);
  ToggleMemoryPanel(frame_, state_);
  EXPECT_EQ(state_.memory_panel.mode, MemoryPanelMode::kRegisters);
  EXPECT_EQ(ScreenText(3, 25, 20), "REGISTER $1000-$103F");
  EXPECT_EQ(MemoryRequestLetter(state_), 'D');
}

TEST_F(MemoryPanelTest, EachModeNamesItsFirstAddress) {
  MemoryPanel panel;
  EXPECT_EQ(MemoryPanelFirstAddress(panel), 0x1000);
  panel.mode = MemoryPanelMode::kRam;
  EXPECT_EQ(MemoryPanelFirstAddress(panel), 0x0000);
  panel.mode = MemoryPanelMode::kAddress;
  // Already the start of a row, so the value comes back unchanged.
  panel.address = 0xB610;
  EXPECT_EQ(MemoryPanelFirstAddress(panel), 0xB610);
}

}  // namespace
}  // namespace morva::testing

namespace morva::testing {
namespace {

// A click on the debugger screen: the topic of the panel caption under it.
TEST(PanelHelpTopic, EachCaptionHasItsTopic) {
  // Column, row and expected topic, with several pairs on either side of an edge: in row 13 column
  // 64 still belongs to CYCLES and 65 does not, and in row 25 MEMORY ends at column 56.
  const std::tuple<int, int, const char*> cases[] = {
      {78, 2, "PC"},
      {76, 3, "PC"},
      {79, 7, "SP"},
      {76, 8, "SP"},
      {59, 13, "CYCLES"},
      {64, 13, "CYCLES"},
      {59, 3, "REGISTER"},
      {73, 3, "REGISTER"},
      {59, 9, "REGISTER"},
      {76, 9, "REGISTER"},
      {3, 25, "MEMORY"},
      {56, 25, "MEMORY"},
      {1, 20, "MEMORY"},
      {30, 20, "MEMORY"},
      // Values, the line status, the hint rows, the source and the INFO box: nothing.
      {65, 13, ""},
      {70, 12, ""},
      {60, 10, ""},
      {59, 2, ""},
      {77, 9, ""},
      {61, 16, ""},
      {70, 17, ""},
      {60, 21, ""},
      {30, 22, ""},
      {30, 10, ""},
      {57, 25, ""},
      {80, 1, ""},
  };
  for (const auto& [column, row, topic] : cases) {
    EXPECT_EQ(PanelHelpTopic(column, row), topic) << column << "," << row;
  }
}

}  // namespace
}  // namespace morva::testing
