// The memory panel: its rows in both modes, the caption, F10 and the dump command.
#include <gtest/gtest.h>

#include <numeric>

#include "debugger_fixture.h"

namespace morva::testing {
namespace {

class MemoryPanelTest : public DebuggerTest {
 protected:
  // A reply whose byte n is n + `first`.
  std::vector<uint8_t> Reply(size_t size, uint8_t first) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
  }
};

TEST_F(MemoryPanelTest, RegisterBlockRowsCarryTheirAddresses) {
  ASSERT_TRUE(AcceptMemoryReply(frame_, state_, Reply(64, 0xC0)));
  EXPECT_EQ(ScreenText(2, 21, 54), "$1000 C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF ");
  EXPECT_EQ(ScreenText(2, 24, 54), "$1030 F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF ");
  // Byte k of a row has its digits in columns 8 + 3k and 9 + 3k.
  EXPECT_EQ(ScreenText(8 + 3 * 15, 22, 2), "DF");
  for (int row = 21; row <= 24; ++row) EXPECT_TRUE(AllAttributes(2, row, 54, 0x1E)) << row;
  EXPECT_EQ(CellAttribute(frame_.video().At(1, 21)), 0x00);
  EXPECT_EQ(CellAttribute(frame_.video().At(56, 21)), 0x00);
  EXPECT_EQ(CellAttribute(frame_.video().At(2, 25)), 0x00);
}

TEST_F(MemoryPanelTest, RamRowsCarryPageZeroAddresses) {
  state_.memory_panel_mode = kMemoryPanelRam;
  ASSERT_TRUE(AcceptMemoryReply(frame_, state_, Reply(80, 0x00)));
  EXPECT_EQ(ScreenText(2, 21, 54), "$00   00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ");
  EXPECT_EQ(ScreenText(2, 23, 54), "$20   20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F ");
  EXPECT_EQ(state_.memory[63], 0x3F);  // only the first 64 bytes count
}

TEST_F(MemoryPanelTest, ShortReplyNeverChangesThePanel) {
  AcceptMemoryReply(frame_, state_, Reply(64, 0x10));
  EXPECT_FALSE(AcceptMemoryReply(frame_, state_, Reply(63, 0xA0)));
  EXPECT_EQ(state_.memory[0], 0x10);
  EXPECT_EQ(ScreenText(8, 21, 2), "10");
}

TEST_F(MemoryPanelTest, F10SwitchesTheCaptionAtOnceAndTheRowsAtTheNextReply) {
  frame_.text_attribute = 0x70;
  ShowMemoryCaption(frame_, state_);
  EXPECT_EQ(ScreenText(3, 25, 20), "REGISTER $1000-$103F");
  EXPECT_TRUE(AllAttributes(3, 25, 20, 0x70));
  EXPECT_EQ(frame_.text_attribute, 0x1F);
  EXPECT_EQ(MemoryRequestLetter(state_), 'D');
  AcceptMemoryReply(frame_, state_, Reply(64, 0x40));

  ToggleMemoryPanel(frame_, state_);
  EXPECT_EQ(state_.memory_panel_mode, kMemoryPanelRam);
  EXPECT_EQ(ScreenText(3, 25, 20), "RAM   $00 - $3F     ");
  EXPECT_EQ(MemoryRequestLetter(state_), 'B');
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
  ShowMemory(frame_, state_);
  EXPECT_EQ(ScreenText(2, 22, 8), "$10   90");
}

}  // namespace
}  // namespace morva::testing
