// Journeys of a user through the whole product: the real morva, the real simulated
// board, a real terminal. Each test follows one way of working from start to end.
#include <fstream>
#include <string>

#include "e2e_fixture.h"
#include "hc11sim_runner.h"

namespace morva::testing {
namespace {

class JourneyTest : public EndToEndTest {
 protected:
  std::string Screen() { return session->ScreenText(); }
  // The characters of `count` cells from (column, row); anything outside ASCII as '?'.
  std::string Cells(int column, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      const char32_t c = session->CharacterAt(column + i, row);
      text += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return text;
  }
  bool WaitForCells(int column, int row, const std::string& text, int timeout_ms = 15000) {
    return session->WaitFor(
        [&] { return Cells(column, row, static_cast<int>(text.size())) == text; }, timeout_ms);
  }
  bool WaitForLine(int line, int timeout_ms = 15000) {
    char text[16];
    std::snprintf(text, sizeof text, "LINE:%3d", line);
    return WaitForCells(61, 16, text, timeout_ms);
  }
  // Waits until the talker answers, pressing a key at the upload's final box.
  bool WaitForLink() {
    bool pressed = false;
    return session->WaitFor(
        [&] {
          if (!pressed && Screen().find("Any KEY to EXIT") != std::string::npos) {
            session->Send(" ");
            pressed = true;
          }
          return Screen().find("TAVIN -> COM2") != std::string::npos;
        },
        120000);
  }
  void WriteSource(const std::string& name, const std::string& text) {
    std::ofstream out(directory / name, std::ios::binary);
    out << text;
  }
  void GoToLine(int line) {
    session->Send("\x1b[5;5~");  // Ctrl-PgUp: line 1
    for (int i = 1; i < line; ++i) session->Send(keys::kDown);
    ASSERT_TRUE(WaitForLine(line)) << Screen();
  }
};

// A newcomer opens the example, breaks and mends a line while watching the INFO box and
// the listing, steps through the loop, runs and stops it, saves and leaves.
TEST_F(JourneyTest, ANewcomersFirstHour) {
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

  // A typo in CMPA #LIMIT: the INFO box names line 14 and the listing goes away.
  GoToLine(14);
  session->Send("\x1b[F");  // End
  session->Send("X");
  ASSERT_TRUE(session->WaitForText("Z:14", 15000)) << Screen();
  EXPECT_EQ(Screen().find("B700 7F0000"), std::string::npos) << Screen();
  // Mended: the INFO box is wiped and the listing is back.
  session->Send(keys::kBackspace);
  ASSERT_TRUE(WaitForCells(1, 11, "B700 7F0000", 15000)) << Screen();
  EXPECT_EQ(Screen().find("Z:14"), std::string::npos) << Screen();

  // F7 from START through the loop: CLR, INC, LDAA shows the counter in A.
  GoToLine(11);
  session->Send(keys::kF7);
  ASSERT_TRUE(WaitForLine(12)) << Screen();
  session->Send(keys::kF7);
  ASSERT_TRUE(WaitForLine(13)) << Screen();
  session->Send(keys::kF7);
  ASSERT_TRUE(WaitForLine(14)) << Screen();
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  01")) << Screen();
  EXPECT_EQ(sim.ReadMemory(0x00, 1), std::vector<uint8_t>{0x01});
  session->Send(keys::kF7);  // CMPA
  ASSERT_TRUE(WaitForLine(15)) << Screen();
  session->Send(keys::kF7);  // BNE taken, back to LOOP
  ASSERT_TRUE(WaitForLine(12)) << Screen();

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

  // F2 saves the (mended, so unchanged) text; Alt-X leaves with status 1.
  session->Send(keys::kF2);
  ASSERT_TRUE(session->WaitForText("FILE SAVED", 10000)) << Screen();
  session->Send(keys::kAltX);
  EXPECT_EQ(session->WaitExit(30000), 1);
  EXPECT_NE(ReadFile("COUNTER.ASS").find("CMPA #LIMIT\r\n"), std::string::npos);
}

// A source, its include file and a note, switched between with the browser and the
// pick list; the source keeps being assembled while the others are on screen.
TEST_F(JourneyTest, SwitchingBetweenASourceAnIncludeFileAndANote) {
  StartMorva({"BITTEST.ASS"});
  ASSERT_TRUE(PassTheResetPrompt()) << Screen();
  ASSERT_TRUE(WaitForCells(1, 12, "B700 7F0002", 30000)) << Screen();
  // The browser lists the patterns in name order: *.ASS, *.TXT, *.INC.
  session->Send(keys::kF3);
  ASSERT_TRUE(session->WaitForText("Open File", 10000)) << Screen();
  session->Send(keys::kDown);
  session->Send(keys::kDown);
  session->Send(keys::kEnter);
  ASSERT_TRUE(session->WaitForText("REGBASE EQU  $1000", 10000)) << Screen();
  // The debugger layout stays, with the source's listing beside the include file.
  EXPECT_EQ(Cells(1, 12, 11), "B700 7F0002") << Screen();
  GoToLine(5);

  session->Send(keys::kF3);
  ASSERT_TRUE(session->WaitForText("Open File", 10000)) << Screen();
  session->Send(keys::kDown);
  session->Send(keys::kEnter);
  ASSERT_TRUE(session->WaitForText("Notes on the examples", 10000)) << Screen();

  // The pick list brings the include file back at the line it was left on.
  session->Send(keys::kAltF3);
  ASSERT_TRUE(session->WaitFor(
      [&] {
        return Screen().find("REGS.INC") != std::string::npos &&
               Screen().find("NOTES.TXT") != std::string::npos;
      },
      10000))
      << Screen();
  int regs_row = 0, notes_row = 0;
  for (int row = 1; row <= 25; ++row) {
    if (session->RowText(row).find("REGS.INC") != std::string::npos) regs_row = row;
    if (session->RowText(row).find("NOTES.TXT") != std::string::npos) notes_row = row;
  }
  ASSERT_GT(regs_row, 0);
  for (int row = notes_row; row > regs_row; --row) session->Send(keys::kUp);
  session->Send(keys::kEnter);
  ASSERT_TRUE(session->WaitForText("REGBASE EQU  $1000", 10000)) << Screen();
  EXPECT_TRUE(WaitForLine(5)) << Screen();
  session->Send(keys::kAltX);
  EXPECT_EQ(session->WaitExit(30000), 1);
}

}  // namespace
}  // namespace morva::testing
