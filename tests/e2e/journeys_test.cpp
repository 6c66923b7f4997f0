// Journeys of a user through the whole product: the real morva, the real simulated
// board, a real terminal. Each test follows one way of working from start to end.
#include <fstream>
#include <string>

#include "board_fixture.h"

namespace morva::testing {
namespace {

// A newcomer opens the example, breaks and mends a line while watching the INFO box and
// the listing, steps through the loop, runs and stops it, saves and leaves.
TEST_F(BoardTest, ANewcomersFirstHour) {
  Hc11SimOptions options;
  options.reset_on_break = true;
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  StartMorva({"COUNTER.ASS"}, sim.LinkPath());
  ASSERT_TRUE(WaitForLink()) << Screen();
  ASSERT_TRUE(WaitForCells(1, 11, "B700 7F0000", 30000)) << Screen();
  // The program's EEPROM part reaches the chip after the first assembly.
  ASSERT_TRUE(session->WaitFor(
      [&] {
        return sim.ReadMemory(0xB700, 3) == std::vector<uint8_t>{0x7F, 0x00, 0x00};
      },
      60000))
      << Screen();

  // A typo in CMPA #LIMIT: the INFO box names line 13.
  GoToLine(13);
  session->Send("\x1b[F");  // End
  session->Send("X");
  ASSERT_TRUE(session->WaitForText("Z:13", 15000)) << Screen();
  // Mended: the INFO box is wiped and the listing is back.
  session->Send(keys::kBackspace);
  EXPECT_TRUE(session->WaitFor([&] { return Screen().find("Z:13") == std::string::npos; }, 15000))
      << Screen();
  EXPECT_EQ(Cells(1, 11, 11), "B700 7F0000") << Screen();

  // F7 from START through the loop: CLR, INC, LDAA shows the counter in A.
  GoToLine(10);
  session->Send(keys::kF7);
  ASSERT_TRUE(WaitForLine(11)) << Screen();
  session->Send(keys::kF7);
  ASSERT_TRUE(WaitForLine(12)) << Screen();
  session->Send(keys::kF7);
  ASSERT_TRUE(WaitForLine(13)) << Screen();
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  01")) << Screen();
  EXPECT_EQ(sim.ReadMemory(0x00, 1), std::vector<uint8_t>{0x01});
  session->Send(keys::kF7);  // CMPA
  ASSERT_TRUE(WaitForLine(14)) << Screen();
  session->Send(keys::kF7);  // BNE taken, back to LOOP
  ASSERT_TRUE(WaitForLine(11)) << Screen();

  // F9 runs the loop on; Esc stops it and the counter has moved on in the chip's RAM.
  session->Send(keys::kF9);
  ASSERT_TRUE(session->WaitFor(
      [&] {
        auto ram = sim.ReadMemory(0x00, 1);
        return !ram.empty() && ram[0] >= 3;
      },
      30000))
      << Screen();
  session->Send(keys::kEsc);
  session->Pump(500);
  const std::string stopped = Cells(61, 16, 8);
  session->Pump(1000);
  EXPECT_EQ(Cells(61, 16, 8), stopped);

  // F2 saves the (mended, so unchanged) text; Alt-X leaves with status 0.
  session->Send(keys::kF2);
  ASSERT_TRUE(session->WaitForText("FILE SAVED", kScreenDeadlineMs)) << Screen();
  session->Send(keys::kAltX);
  EXPECT_EQ(session->WaitExit(30000), 0);
  EXPECT_NE(ReadFile("COUNTER.ASS").find("CMPA #LIMIT\r\n"), std::string::npos);
}

// A source, its include file and a note, switched between with the browser and the
// pick list; the source keeps being assembled while the others are on screen.
TEST_F(BoardTest, SwitchingBetweenASourceAnIncludeFileAndANote) {
  StartMorva({"BITTEST.ASS"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  ASSERT_TRUE(WaitForCells(1, 12, "B700 7F0002", 30000)) << Screen();
  // The browser lists the patterns in name order: *.ASS, *.TXT, *.INC.
  session->Send(keys::kF3);
  ASSERT_TRUE(session->WaitForText("Open File", kScreenDeadlineMs)) << Screen();
  session->Send(keys::kDown);
  session->Send(keys::kDown);
  session->Send(keys::kEnter);
  ASSERT_TRUE(session->WaitForText("REGBASE EQU  $1000", kScreenDeadlineMs)) << Screen();
  // The debugger layout stays, with the source's listing beside the include file.
  EXPECT_EQ(Cells(1, 12, 11), "B700 7F0002") << Screen();
  GoToLine(5);

  // The browser comes back on the pattern chosen last; *.TXT stands above *.INC.
  session->Send(keys::kF3);
  ASSERT_TRUE(session->WaitForText("Open File", kScreenDeadlineMs)) << Screen();
  session->Send(keys::kUp);
  session->Send(keys::kEnter);
  ASSERT_TRUE(session->WaitForText("Notes on the examples", kScreenDeadlineMs)) << Screen();

  // The pick list brings the include file back at the line it was left on.
  session->Send(keys::kAltF3);
  ASSERT_TRUE(session->WaitFor(
      [&] {
        return Screen().find("REGS.INC") != std::string::npos &&
               Screen().find("NOTES.TXT") != std::string::npos;
      },
      kScreenDeadlineMs))
      << Screen();
  // The window starts on its first name, the source; the names follow in opening order.
  int source_row = 0, regs_row = 0;
  for (int row = 1; row <= 25; ++row) {
    if (session->RowText(row).find("BITTEST.ASS") != std::string::npos) source_row = row;
    if (session->RowText(row).find("REGS.INC") != std::string::npos) regs_row = row;
  }
  ASSERT_GT(source_row, 0) << Screen();
  ASSERT_GT(regs_row, source_row) << Screen();
  for (int row = source_row; row < regs_row; ++row) session->Send(keys::kDown);
  session->Send(keys::kEnter);
  ASSERT_TRUE(session->WaitForText("REGBASE EQU  $1000", kScreenDeadlineMs)) << Screen();
  EXPECT_TRUE(WaitForLine(5)) << Screen();
  session->Send(keys::kAltX);
  EXPECT_EQ(session->WaitExit(30000), 0);
}

// The 811E2 part: a 2 KB EEPROM at $F800, the talker in its first page and the
// program's EEPROM part from $FC00.
TEST_F(BoardTest, AProgramOnThe811E2Part) {
  Hc11SimOptions options;
  options.part = "811e2";
  options.reset_on_break = true;
  Hc11SimRunner sim(options);
  ASSERT_TRUE(sim.Started()) << sim.LastError();
  std::string source = ReadFile("COUNTER.ASS");
  const size_t org = source.find("$B700");
  ASSERT_NE(org, std::string::npos);
  source.replace(org, 5, "$FC00");
  WriteFile("E2COUNT.ASS", source);
  StartMorva({"E2COUNT.ASS"}, sim.LinkPath());
  ASSERT_TRUE(WaitForLink()) << Screen();
  ASSERT_TRUE(WaitForCells(1, 11, "FC00 7F0000", 30000)) << Screen();
  // The talker went into the EEPROM's first page, the program behind it.
  EXPECT_NE(sim.ReadMemory(0xF800, 1), std::vector<uint8_t>{0xFF});
  ASSERT_TRUE(session->WaitFor(
      [&] {
        return sim.ReadMemory(0xFC00, 3) == std::vector<uint8_t>{0x7F, 0x00, 0x00};
      },
      60000))
      << Screen();
  GoToLine(10);
  for (int line : {11, 12, 13}) {
    session->Send(keys::kF7);
    ASSERT_TRUE(WaitForLine(line)) << Screen();
  }
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  01")) << Screen();
  session->Send(keys::kAltX);
  EXPECT_EQ(session->WaitExit(30000), 0);
}

}  // namespace
}  // namespace morva::testing
