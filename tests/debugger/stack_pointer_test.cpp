// The user's stack pointer followed through the steps executed with the dump: what each
// kind of instruction does to it, and the steps after which only the chip can tell.
#include "debugger/stack_pointer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "debugger_fixture.h"

namespace morva::testing {
namespace {

TEST(FollowStackPointer, EachInstructionMovesItByWhatItSays) {
  struct Case {
    std::vector<uint8_t> code;
    std::optional<uint16_t> before;
    std::optional<uint16_t> after;
  };
  constexpr uint16_t kSp = 0x00C3;
  const Case cases[] = {
      {{0x36}, kSp, 0x00C2},                       // PSHA
      {{0x37}, kSp, 0x00C2},                       // PSHB
      {{0x3C}, kSp, 0x00C1},                       // PSHX
      {{0x18, 0x3C}, kSp, 0x00C1},                 // PSHY
      {{0x32}, kSp, 0x00C4},                       // PULA
      {{0x33}, kSp, 0x00C4},                       // PULB
      {{0x38}, kSp, 0x00C5},                       // PULX
      {{0x18, 0x38}, kSp, 0x00C5},                 // PULY
      {{0x31}, kSp, 0x00C4},                       // INS
      {{0x34}, kSp, 0x00C2},                       // DES
      {{0x34}, 0x0000, 0xFFFF},                    // DES wraps
      {{0x36}, std::nullopt, std::nullopt},        // a push from an unknown SP
      {{0x35}, std::nullopt, 0x1233},              // TXS: X - 1, X = $1234 below
      {{0x18, 0x35}, std::nullopt, 0x00FF},        // TYS: Y - 1, Y = $0100 below
      {{0x8E, 0x00, 0xEF}, std::nullopt, 0x00EF},  // LDS #$00EF
      {{0x9E, 0x40}, kSp, std::nullopt},           // LDS $40
      {{0xBE, 0x12, 0x00}, kSp, std::nullopt},     // LDS $1200
      {{0xAE, 0x00}, kSp, std::nullopt},           // LDS 0,X
      {{0x18, 0xAE, 0x00}, kSp, std::nullopt},     // LDS 0,Y
      {{0x9D, 0x40}, kSp, std::nullopt},           // JSR $40, run whole on the chip
      {{0xAD, 0x00}, kSp, std::nullopt},           // JSR 0,X
      {{0x18, 0xAD, 0x00}, kSp, std::nullopt},     // JSR 0,Y
      {{0x86, 0x12}, kSp, kSp},                    // LDAA #$12 keeps it
      {{0x30}, kSp, kSp},                          // TSX keeps it
      {{0x18, 0x30}, kSp, kSp},                    // TSY keeps it
      {{0x1A, 0xAE, 0x00}, kSp, kSp},              // CPD isn't a stack instruction
      {{0x01}, std::nullopt, std::nullopt},        // NOP keeps "unknown"
  };
  TalkerRegisters registers;
  registers.x = 0x1234;
  registers.y = 0x0100;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "opcode " << std::hex << int{c.code[0]} << " "
                                      << (c.code.size() > 1 ? int{c.code[1]} : -1));
    EXPECT_EQ(FollowStackPointer(c.code, c.before, registers), c.after);
  }
}

using StackPointerStepTest = DebuggerTest;

TEST_F(StackPointerStepTest, StepsFollowTheStackPointerAndTheTalkersReportWins) {
  SetListing({"B600 36", "B601 32", "B602 8E00EF", "B605 9E40", "B607 01", "B608 01"});
  state_.stack_pointer = 0x00C3;
  for (int i = 0; i < 5; ++i) talker_.ReplyWith(TalkerRegisters{});
  EXPECT_EQ(StepAt(1), 2);  // PSHA
  EXPECT_EQ(state_.stack_pointer, 0x00C2);
  EXPECT_EQ(ScreenText(76, 8, 4), "00C2");
  EXPECT_EQ(StepAt(2), 3);  // PULA
  EXPECT_EQ(state_.stack_pointer, 0x00C3);
  EXPECT_EQ(StepAt(3), 4);  // LDS #$00EF
  EXPECT_EQ(state_.stack_pointer, 0x00EF);
  EXPECT_EQ(StepAt(4), 5);  // LDS $40: only the chip knows
  EXPECT_FALSE(state_.stack_pointer);
  EXPECT_EQ(ScreenText(76, 8, 4), "????");
  talker_.reported_sp = 0x00B0;  // a reply that carried the SP
  EXPECT_EQ(StepAt(5), 6);
  EXPECT_EQ(state_.stack_pointer, 0x00B0);
  EXPECT_EQ(ScreenText(76, 8, 4), "00B0");
  talker_.reported_sp.reset();
  talker_.FailNext();  // a step that may or may not have run
  EXPECT_EQ(StepAt(6), kStepFailed);
  EXPECT_FALSE(state_.stack_pointer);
}

}  // namespace
}  // namespace morva::testing
