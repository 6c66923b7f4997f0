// The disassembly window against the simulated board: after the download it lists the
// program from the chip as the listing has it and marks nothing; a byte changed in the
// EEPROM behind MORVA's back (the simulator's write command) is marked on its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/board_fixture.h"
#include "hc11sim_runner.h"

namespace morva::testing {
namespace {

constexpr char kAltD[] =
    "\x1b"
    "d";

constexpr char kSource[] =
    "* DIS.ASS\r\n"
    "        ORG  $B700\r\n"
    "START   LDAB #3\r\n"
    "LOOP    DECB\r\n"
    "        BNE  LOOP\r\n"
    "        LDX  #$1234\r\n"
    "        INX\r\n"
    "        SWI\r\n";
const std::vector<uint8_t> kImage = {0xC6, 0x03, 0x5A, 0x26, 0xFD, 0xCE, 0x12, 0x34, 0x08, 0x3F};

// The window's lines start on row 6: the mark in column 13, the address in 14, the
// bytes from 20 and the instruction from 35.
constexpr int kFirstRow = 6;
constexpr int kWindowRows = 12;

struct Line {
  const char* address;
  const char* bytes;
  const char* text;
};
constexpr Line kLines[] = {
    {"B700", "C6 03   ", "LDAB  #$03  "}, {"B702", "5A      ", "DECB        "},
    {"B703", "26 FD   ", "BNE   $B702 "}, {"B705", "CE 12 34", "LDX   #$1234"},
    {"B708", "08      ", "INX         "}, {"B709", "3F      ", "SWI         "},
};

class DisassemblyOnTheBoardTest : public BoardTest {
 protected:
  // Opens the window and waits until its first line is the program's start.
  void OpenWindow(int caller = __builtin_LINE()) {
    session->Send(kAltD);
    ASSERT_TRUE(WaitForCells(14, kFirstRow, "B700", 30000)) << "from line " << caller << "\n"
                                                            << Screen();
    ASSERT_TRUE(WaitForCells(17, 5, "ESC = EXIT", 30000)) << Screen();
  }
  void CloseWindow() {
    session->Send(keys::kEsc);
    ASSERT_TRUE(session->WaitFor([&] { return Cells(17, 5, 10) != "ESC = EXIT"; }, 30000))
        << Screen();
  }
  // The rows whose mark column holds "*".
  std::vector<int> MarkedRows() {
    std::vector<int> rows;
    for (int row = kFirstRow; row < kFirstRow + kWindowRows; ++row) {
      if (Cells(13, row, 1) == "*") rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(DisassemblyOnTheBoardTest,
       ShowsTheDownloadedProgramUnmarkedAndMarksAByteChangedBehindItsBack) {
  Hc11SimOptions options;
  options.reset_on_break = true;
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  WriteFile("DIS.ASS", kSource);
  StartMorva({"DIS.ASS"}, sim.LinkPath());
  ASSERT_TRUE(WaitForLink()) << Screen();
  ASSERT_TRUE(session->WaitFor(
      [&] { return sim.ReadMemory(0xB700, static_cast<unsigned>(kImage.size())) == kImage; },
      30000));
  ASSERT_TRUE(WaitForLine(3)) << Screen();

  OpenWindow();
  for (size_t i = 0; i < std::size(kLines); ++i) {
    const int row = kFirstRow + static_cast<int>(i);
    SCOPED_TRACE(kLines[i].address);
    EXPECT_EQ(Cells(14, row, 4), kLines[i].address) << Screen();
    EXPECT_EQ(Cells(20, row, 8), kLines[i].bytes);
    EXPECT_EQ(Cells(35, row, 12), kLines[i].text);
    EXPECT_EQ(session->AttributeAt(20, row), 0x70);  // as assembled
  }
  EXPECT_EQ(session->AttributeAt(20, kFirstRow + 6), 0x78);  // the erased EEPROM after it
  EXPECT_EQ(MarkedRows(), std::vector<int>{}) << Screen();
  CloseWindow();

  // The high byte of LDX's operand, changed in the EEPROM from outside.
  ASSERT_TRUE(sim.WriteMemory(0xB706, {0x56}));
  OpenWindow();
  const int ldx_row = kFirstRow + 3;
  EXPECT_TRUE(WaitForCells(35, ldx_row, "LDX   #$5634", kScreenDeadlineMs)) << Screen();
  EXPECT_EQ(MarkedRows(), std::vector<int>{ldx_row}) << Screen();
  EXPECT_EQ(session->AttributeAt(13, ldx_row), 0x4F);
  EXPECT_EQ(session->AttributeAt(20, ldx_row), 0x70);  // the opcode still as assembled
  EXPECT_EQ(session->AttributeAt(23, ldx_row), 0x4F);  // the changed byte
  EXPECT_EQ(session->AttributeAt(26, ldx_row), 0x70);
  CloseWindow();

  // The window took nothing away: stepping goes on as before.
  session->Send(keys::kF7);
  ASSERT_TRUE(WaitForLine(4)) << Screen();
  EXPECT_TRUE(WaitForCells(59, 11, "B= $  03", kScreenDeadlineMs)) << Screen();
}

}  // namespace
}  // namespace morva::testing
