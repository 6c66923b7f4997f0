// The step engine against a scripted talker: what is sent for each instruction class,
// where the step ends, the return stack, and the cases that leave the cursor in place.
#include <gtest/gtest.h>

#include "debugger_fixture.h"

namespace morva::testing {
namespace {

using StepEngineTest = DebuggerTest;

TEST_F(StepEngineTest, OrdinaryInstructionIsSentAsListedAndStepsToNextAddress) {
  SetListing({"", "B600 8600", "B602 01"});
  TalkerRegisters registers;
  registers.a = 0x00;
  registers.x = 0x1234;
  talker_.ReplyWith(registers);

  EXPECT_EQ(StepAt(2), 3);
  ASSERT_EQ(talker_.sent.size(), 1u);
  EXPECT_EQ(talker_.sent[0].letter, 'I');
  EXPECT_EQ(SentBytes(talker_.sent[0]), (std::vector<int>{2, 0x86, 0x00}));
  EXPECT_EQ(state_.registers.x, 0x1234);
  EXPECT_EQ(ScreenText(59, 14, 8), "X= $1234");
}

TEST_F(StepEngineTest, InstructionsThatKeepTheFlowAreExecutedWhole) {
  struct Case {
    const char* line;  // at $C000
    std::vector<int> sent;
    const char* next_line;
  };
  const Case cases[] = {
      {"C000 A005", {2, 0xA0, 0x05}, "C002 01"},                  // SUBA 5,X
      {"C000 9D40", {2, 0x9D, 0x40}, "C002 01"},                  // JSR direct
      {"C000 18AD02", {3, 0x18, 0xAD, 0x02}, "C003 01"},          // JSR 2,Y
      {"C000 2105", {2, 0x21, 0x05}, "C002 01"},                  // BRN: never taken
      {"C000 1A831234", {4, 0x1A, 0x83, 0x12, 0x34}, "C004 01"},  // CPD #$1234
      {"C000 CDEE10", {3, 0xCD, 0xEE, 0x10}, "C003 01"},          // LDX 16,Y
      {"C000 181C0501", {4, 0x18, 0x1C, 0x05, 0x01}, "C004 01"},  // BSET 5,Y #1
      {"C000 FF1234", {3, 0xFF, 0x12, 0x34}, "C003 01"},          // STX $1234
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    talker_.sent.clear();
    SetListing({c.line, c.next_line});
    talker_.ReplyTaken(false);
    EXPECT_EQ(StepAt(1), 2);
    ASSERT_EQ(talker_.sent.size(), 1u);
    EXPECT_EQ(SentBytes(talker_.sent[0]), c.sent);
  }
}

TEST_F(StepEngineTest, EmptyListingLineMovesDownWithoutTalking) {
  SetListing({"", "B600 01", "", "B601 01"});
  EXPECT_EQ(StepAt(1), kStepEmptyLine);
  EXPECT_EQ(StepAt(3), kStepEmptyLine);
  EXPECT_EQ(StepAt(40), kStepEmptyLine);  // beyond the program: the listing is all line feeds
  EXPECT_TRUE(talker_.sent.empty());
}

TEST_F(StepEngineTest, FailedExchangeLeavesCursorAndRegisters) {
  SetListing({"B600 8680", "B602 01"});
  state_.registers.a = 0x11;
  talker_.FailNext();
  EXPECT_EQ(StepAt(1), kStepFailed);
  EXPECT_EQ(state_.registers.a, 0x11);
  EXPECT_EQ(ScreenText(59, 10, 4), std::string(4, '\0'));  // panel not drawn
}

TEST_F(StepEngineTest, ExecutedInstructionWhoseNextAddressHasNoLineStays) {
  SetListing({"B600 8680", "", "B610 01"});
  talker_.ReplyTaken(false);
  EXPECT_EQ(StepAt(1), kStepStay);
  EXPECT_EQ(talker_.sent.size(), 1u);  // the chip has executed it all the same
}

TEST_F(StepEngineTest, ConditionalBranchIsDecidedByTheChip) {
  // B600 BEQ $B610; B602 NOP; ...; B610 NOP
  SetListing({"B600 270E", "B602 01", "", "B610 01"});
  talker_.ReplyTaken(true);
  EXPECT_EQ(StepAt(1), 4);
  talker_.ReplyTaken(false);
  EXPECT_EQ(StepAt(1), 2);
  ASSERT_EQ(talker_.sent.size(), 2u);
  for (const InstructionRecord& record : talker_.sent) {
    EXPECT_EQ(SentBytes(record), (std::vector<int>{2, 0x27, 0x03}));  // offset rewritten to +3
  }
}

TEST_F(StepEngineTest, BranchTargetsAreSignExtendedAcrossPages) {
  struct Case {
    const char* branch;
    const char* target;
  };
  const Case cases[] = {
      {"B6F0 2620", "B712 01"},  // BNE forward into the next page
      {"B702 2BFC", "B700 01"},  // BMI backwards within the page
      {"B702 2CF0", "B6F4 01"},  // BGE backwards into the previous page
      {"FFF0 2220", "0012 01"},  // BHI wrapping past $FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branch);
    SetListing({"", c.target, c.branch});
    talker_.ReplyTaken(true);
    EXPECT_EQ(StepAt(3), 2);
  }
}

TEST_F(StepEngineTest, FailedBranchExchangeFailsTheStep) {
  SetListing({"B600 2602", "B602 01", "B604 01"});
  talker_.FailNext();
  EXPECT_EQ(StepAt(1), kStepFailed);
}

TEST_F(StepEngineTest, TakenBranchToAnAddressWithoutLineStays) {
  SetListing({"B600 2640", "B602 01"});
  talker_.ReplyTaken(true);
  EXPECT_EQ(StepAt(1), kStepStay);
}

TEST_F(StepEngineTest, BitBranchesRewriteTheirOffsetAndEndAfterTheirLength) {
  struct Case {
    const char* line;
    std::vector<int> sent;
    bool taken;
    int expected_line;
  };
  // Lines: 1 the bit branch at $C000, 2 $C004, 3 $C005, 4 $C010, 5 $C011.
  const Case cases[] = {
      {"C000 12400110", {4, 0x12, 0x40, 0x01, 0x03}, true, 5},           // BRSET $40 #1 → $C014
      {"C000 12400110", {4, 0x12, 0x40, 0x01, 0x03}, false, 2},          // not taken: $C004
      {"C000 1F0380FC", {4, 0x1F, 0x03, 0x80, 0x03}, false, 2},          // BRCLR 3,X #$80
      {"C000 181E0201FB", {5, 0x18, 0x1E, 0x02, 0x01, 0x03}, false, 3},  // BRSET 2,Y: $C005
      {"C000 181F02010B", {5, 0x18, 0x1F, 0x02, 0x01, 0x03}, true, 4},   // BRCLR 2,Y → $C010
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    talker_.sent.clear();
    SetListing({c.line, "C004 01", "C005 01", "C010 01", "C014 01"});
    talker_.ReplyTaken(c.taken);
    EXPECT_EQ(StepAt(1), c.expected_line);
    ASSERT_EQ(talker_.sent.size(), 1u);
    EXPECT_EQ(SentBytes(talker_.sent[0]), c.sent);
  }
}

TEST_F(StepEngineTest, BranchAlwaysIsWorkedOutOnThePc) {
  SetListing({"", "B600 01", "B601 20FD"});  // BRA $B600
  EXPECT_EQ(StepAt(3), 2);
  SetListing({"B600 2010"});  // BRA to an address without a line
  EXPECT_EQ(StepAt(1), kStepStay);
  EXPECT_TRUE(talker_.sent.empty());
}

TEST_F(StepEngineTest, JumpExtendedGoesToTheOperandsLine) {
  SetListing({"B600 7EB620", "", "B620 01"});
  EXPECT_EQ(StepAt(1), 3);
  SetListing({"B600 7EE000"});  // into ROM: no line
  EXPECT_EQ(StepAt(1), kStepFailed);
  EXPECT_TRUE(talker_.sent.empty());
}

TEST_F(StepEngineTest, JumpIndexedUsesTheRegistersOfTheLastReply) {
  SetListing({"B600 6E00", "B602 186E10", "B620 01", "B630 01", "B7F0 01"});
  state_.registers.x = 0xB620;
  state_.registers.y = 0xB620;
  EXPECT_EQ(StepAt(1), 3);  // JMP 0,X
  EXPECT_EQ(StepAt(2), 4);  // JMP $10,Y
  state_.registers.x = 0xB6F1;
  SetListing({"B600 6EFF", "B7F0 01"});  // the offset is unsigned: $B6F1 + $FF
  EXPECT_EQ(StepAt(1), 2);
  state_.registers.x = 0x0000;
  EXPECT_EQ(StepAt(1), kStepFailed);
  EXPECT_TRUE(talker_.sent.empty());
}

TEST_F(StepEngineTest, NestedCallsReturnInTheRightOrder) {
  // A nested pair: main calls SUB1 with JSR, SUB1 calls SUB2 with BSR backwards.
  SetListing({
      "B600 BDB610",  // 1 main: JSR SUB1
      "B603 01",      // 2
      "B604 01",      // 3 SUB2: NOP
      "B605 39",      // 4       RTS
      "B610 8DF2",    // 5 SUB1: BSR SUB2 ($B612 - 14 = $B604)
      "B612 39",      // 6       RTS
  });
  EXPECT_EQ(StepAt(1), 5);
  EXPECT_EQ(state_.return_stack.Top(), 0xB603);
  EXPECT_EQ(StepAt(5), 3);
  EXPECT_EQ(state_.return_stack.Top(), 0xB612);
  EXPECT_EQ(state_.return_stack.Depth(), 2u);
  EXPECT_EQ(StepAt(4), 6);
  EXPECT_EQ(StepAt(6), 2);
  EXPECT_TRUE(state_.return_stack.Empty());
  EXPECT_TRUE(talker_.sent.empty());  // calls and returns never reach the chip
}

TEST_F(StepEngineTest, ReturnWithAnEmptyStackStays) {
  SetListing({"B600 39"});
  EXPECT_EQ(StepAt(1), kStepFailed);
  EXPECT_TRUE(talker_.sent.empty());
}

TEST_F(StepEngineTest, ReturnToAnAddressWithoutLineKeepsTheAddress) {
  SetListing({"B600 39"});
  state_.return_stack.Push(0xB700);
  state_.return_stack.Push(0xE000);
  EXPECT_EQ(StepAt(1), kStepFailed);
  EXPECT_EQ(state_.return_stack.Top(), 0xE000);
  EXPECT_EQ(state_.return_stack.Depth(), 2u);
}

TEST_F(StepEngineTest, CallToAnAddressWithoutLinePushesNothing) {
  SetListing({"B600 BDE000", "B603 8D40"});
  EXPECT_EQ(StepAt(1), kStepFailed);
  EXPECT_EQ(StepAt(2), kStepFailed);
  EXPECT_TRUE(state_.return_stack.Empty());
}

TEST_F(StepEngineTest, CallBeyondTheStackCapacityStays) {
  SetListing({"B600 BDB600"});  // a subroutine that calls itself
  for (size_t i = 0; i < kReturnStackCapacity; ++i) ASSERT_EQ(StepAt(1), 1);
  EXPECT_EQ(StepAt(1), kStepStackFull);
  EXPECT_EQ(state_.return_stack.Depth(), kReturnStackCapacity);
  EXPECT_EQ(state_.return_stack.Top(), 0xB603);
}

TEST_F(StepEngineTest, CodeOnTheFirstListingLineIsFound) {
  SetListing({"B600 01", "B601 20FD"});  // BRA back to the first line
  EXPECT_EQ(StepAt(2), 1);
}

TEST_F(StepEngineTest, LongListingLinesDoNotShiftTheLineNumbers) {
  const std::string table = "B600 " + std::string(400, 'F');  // FCB of 200 bytes
  SetListing({table, "B6C8 20FE", "B6CA 01"});
  EXPECT_EQ(StepAt(2), 2);  // BRA * finds its own line
}
}  // namespace
}  // namespace morva::testing
