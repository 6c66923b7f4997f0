// The cycle counter as the step engine drives it: each step adds its instruction's
// cycles, failed steps add none, and the register panel's free row shows
// the total and the last step.
#include <gtest/gtest.h>

#include "debugger/cycle_counter.h"
#include "debugger_fixture.h"

namespace morva::testing {
namespace {

using StepCyclesTest = DebuggerTest;

TEST_F(StepCyclesTest, SteppingALoopAddsEachInstructionsCycles) {
  // B600 LDAB #2; B602 DECB; B603 BNE $B602; B605 JSR $B610; B608 NOP; B610 RTS
  SetListing({"B600 C602", "B602 5A", "B603 26FD", "B605 BDB610", "B608 01", "", "B610 39"});
  talker_.ReplyTaken(false);
  EXPECT_EQ(StepAt(1), 2);  // LDAB #: 2
  talker_.ReplyTaken(false);
  EXPECT_EQ(StepAt(2), 3);  // DECB: 2
  talker_.ReplyTaken(true);
  EXPECT_EQ(StepAt(3), 2);  // BNE taken: 3
  talker_.ReplyTaken(false);
  EXPECT_EQ(StepAt(2), 3);  // DECB: 2
  talker_.ReplyTaken(false);
  EXPECT_EQ(StepAt(3), 4);  // BNE not taken: 3
  EXPECT_EQ(state_.cycles.total, 12u);
  EXPECT_EQ(state_.cycles.last, 3u);
  EXPECT_EQ(StepAt(4), 7);  // JSR extended, worked out on the PC: 6
  EXPECT_EQ(StepAt(7), 5);  // RTS: 5
  EXPECT_EQ(state_.cycles.total, 23u);
  EXPECT_EQ(state_.cycles.last, 5u);
}

TEST_F(StepCyclesTest, StepsThatDoNotRunAddNothing) {
  SetListing({"B600 8680", "", "B610 39", "B611 7EC000"});
  talker_.FailNext();
  EXPECT_EQ(StepAt(1), kStepFailed);     // no answer
  EXPECT_EQ(StepAt(2), kStepEmptyLine);  // no code
  EXPECT_EQ(StepAt(3), kStepFailed);     // RTS with an empty return stack
  EXPECT_EQ(StepAt(4), kStepFailed);     // JMP to an address without a line
  EXPECT_EQ(state_.cycles.total, 0u);
  EXPECT_EQ(state_.cycles.last, 0u);
  talker_.ReplyTaken(false);
  EXPECT_EQ(StepAt(1), kStepStay);  // ran on the chip, even though no line follows
  EXPECT_EQ(state_.cycles.total, 2u);
}

TEST_F(StepCyclesTest, TheRegisterPanelShowsTotalAndLastStep) {
  frame_.language = Language::kEnglish;
  CycleCounter counter;
  ShowCycleCaption(frame_, counter);
  EXPECT_EQ(ScreenText(59, 13, 21), "CYCLES        0 +0   ");
  CountStep(counter, 41);
  CountStep(counter, 3);
  ShowCycleCaption(frame_, counter);
  EXPECT_EQ(ScreenText(59, 13, 21), "CYCLES       44 +3   ");
  EXPECT_TRUE(AllAttributes(59, 13, 21, 0x30));
  counter.total = 123456789;
  counter.last = 1234;
  ShowCycleCaption(frame_, counter);
  EXPECT_EQ(ScreenText(59, 13, 21), "CYCLES>99999999 +999 ");
  frame_.language = Language::kGerman;
  ShowCycleCaption(frame_, counter);
  EXPECT_EQ(ScreenText(59, 13, 21), "TAKTE >99999999 +999 ");
  EXPECT_EQ(ScreenText(80, 13, 1), std::string(1, '\0'));  // the border stays
  // After a run at full speed the total is unknown until a reset; steps still show theirs.
  MarkCyclesUnknown(counter);
  ShowCycleCaption(frame_, counter);
  EXPECT_EQ(ScreenText(59, 13, 21), "TAKTE         ? +0   ");
  CountStep(counter, 6);
  ShowCycleCaption(frame_, counter);
  EXPECT_EQ(ScreenText(59, 13, 21), "TAKTE         ? +6   ");
  ResetCycles(counter);
  ShowCycleCaption(frame_, counter);
  EXPECT_EQ(ScreenText(59, 13, 21), "TAKTE         0 +0   ");
  EXPECT_EQ(ScreenText(59, 16, 21), std::string(21, '\0'));  // the line status' row too
  // A run timed with a prescaled timer is good to its prescaler: "~" until a reset.
  CountRun(counter, RunCount{16000, false});
  ShowCycleCaption(frame_, counter);
  EXPECT_EQ(ScreenText(59, 13, 21), "TAKTE ~   16000 +0   ");
}

}  // namespace
}  // namespace morva::testing
