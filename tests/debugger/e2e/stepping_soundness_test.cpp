// The real program against the simulated board where stepping used to go wrong: a step
// right after an edit runs the new instruction, every stop key stops a run, and a chip
// that stops answering is shown (and comes back with F8).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "hc11sim_runner.h"

namespace morva::testing {
namespace {

class SteppingSoundness : public EndToEndTest {
 protected:
  void StartOnBoard(const std::string& file) {
    Hc11SimOptions options;
    options.reset_on_break = true;
    sim = std::make_unique<Hc11SimRunner>(options);
    ASSERT_TRUE(sim->Started()) << sim->LastError();
    StartMorva({file}, sim->LinkPath());
    bool pressed = false;
    ASSERT_TRUE(session->WaitFor(
        [&] {
          if (!pressed && Screen().find("UPLOAD OKAY") != std::string::npos) {
            session->Send(" ");
            pressed = true;
          }
          return Screen().find("TAVIN -> COM2") != std::string::npos;
        },
        120000))
        << Screen();
  }
  void GoToLine(int line) {
    session->Send("\x1b[5;5~");  // Ctrl-PgUp: line 1
    for (int i = 1; i < line; ++i) session->Send(keys::kDown);
    ASSERT_TRUE(WaitForLine(line)) << Screen();
  }
  // The line number the status shows, or 0.
  int StatusLine() {
    const std::string status = Cells(61, 16, 8);
    if (status.rfind("LINE:", 0) != 0) return 0;
    return std::atoi(status.c_str() + 5);
  }

  std::unique_ptr<Hc11SimRunner> sim;
};

TEST_F(SteppingSoundness, AStepRightAfterAnEditRunsTheNewInstruction) {
  StartOnBoard("COUNTER.ASS");
  // A new first instruction above START, stepped at once, before the idle assembly.
  GoToLine(9);
  session->Send(keys::kEnd);
  session->Send(keys::kEnter);
  session->Send("LDAA #$42");
  session->Send(keys::kF7);
  EXPECT_TRUE(WaitForCells(59, 10, "A= $  42", 15000)) << Screen();
  EXPECT_TRUE(WaitForLine(11)) << Screen();
  EXPECT_TRUE(WaitForCells(1, 12, "B702 7F0000")) << Screen();  // line 11 on row 12
}

TEST_F(SteppingSoundness, AStepInASourceWithErrorsIsRefused) {
  StartOnBoard("COUNTER.ASS");
  GoToLine(10);
  session->Send(keys::kHome);
  for (int i = 0; i < 8; ++i) session->Send(keys::kRight);
  session->Send("Q");  // QCLR is no mnemonic
  session->Send(keys::kF7);
  EXPECT_TRUE(session->WaitForText("step refused", 15000)) << Screen();
  session->Pump(1000);
  EXPECT_EQ(StatusLine(), 10);
}

TEST_F(SteppingSoundness, EveryStopKeyStopsARunEveryTime) {
  StartOnBoard("COUNTER.ASS");
  const char* stop_keys[] = {keys::kEsc, keys::kF9, keys::kUp, keys::kDown};
  int stopped = 0;
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(::testing::Message() << "run " << run);
    // Back into the loop's first line, then run until the cursor has moved.
    GoToLine(11);
    session->Send(keys::kF9);
    ASSERT_TRUE(session->WaitFor([&] { return StatusLine() != 11; }, kScreenDeadlineMs))
        << Screen();
    session->Send(stop_keys[run % 4]);
    session->Pump(400);
    const int line = StatusLine();
    // Stopped: the cursor stays where the key left it.
    bool moved = false;
    session->WaitFor([&] { return moved = StatusLine() != line; }, 1200);
    stopped += !moved;
  }
  EXPECT_EQ(stopped, 20);
}

TEST_F(SteppingSoundness, AChipThatStopsAnsweringIsShownAndF8BringsItBack) {
  WriteFile("SWI.ASS",
            "        ORG  $B700\r\nSTART   SWI\r\n        NOP\r\n        BRA  START\r\n");
  StartOnBoard("SWI.ASS");
  ASSERT_TRUE(WaitForLine(2)) << Screen();
  session->Send(keys::kF9);  // SWI never comes back to the talker
  ASSERT_TRUE(session->WaitForText("no answer from the chip", 15000)) << Screen();
  EXPECT_EQ(Screen().find("TAVIN"), std::string::npos) << Screen();
  EXPECT_EQ(StatusLine(), 2);
  session->Pump(1500);
  EXPECT_EQ(Screen().find("TAVIN"), std::string::npos) << Screen();  // the run has stopped
  session->Send(keys::kF8);
  EXPECT_TRUE(session->WaitForText("TAVIN -> COM2", 30000)) << Screen();
}

}  // namespace
}  // namespace morva::testing
