// TCNT, the prescaler, output compare 4 and the timer and SCI interrupts through the
// bootstrap-mode pseudo-vectors.
#include <gtest/gtest.h>

#include "board_test_support.h"
#include "boot_rom.h"

namespace morva::sim {
namespace {

using testing::SpinningBoard;

constexpr unsigned kTcnt = 0x0E, kToc4 = 0x1C, kTmsk1 = 0x22, kTflg1 = 0x23, kTmsk2 = 0x24;

uint16_t Counter(SpinningBoard& sim) {
  const uint8_t high = sim.Register(kTcnt);
  return static_cast<uint16_t>(high << 8 | sim.Register(kTcnt + 1));
}

TEST(Timer, counts_e_cycles_from_reset_and_ignores_writes) {
  SpinningBoard sim;
  sim.board.Reset(BoardMode::kBootstrap);
  sim.Spin();
  sim.Wait(1000);
  const uint16_t first = Counter(sim);
  EXPECT_NEAR(first, 1000, 8);
  sim.SetRegister(kTcnt, 0);
  sim.Wait(300);
  EXPECT_NEAR(Counter(sim), first + 300, 8);
}

TEST(Timer, prescaler_divides_by_16) {
  SpinningBoard sim;
  sim.SetRegister(kTmsk2, 0x03);  // bootstrap mode: time-protected bits are writable
  const uint16_t first = Counter(sim);
  sim.Wait(16000);
  EXPECT_NEAR(Counter(sim) - first, 1000, 2);
}

TEST(Timer, prescaler_is_time_protected_in_normal_mode) {
  SpinningBoard sim;
  sim.board.Reset(BoardMode::kSingleChip);
  sim.Spin();
  sim.Wait(100);
  sim.SetRegister(kTmsk2, 0x03);
  EXPECT_EQ(sim.Register(kTmsk2) & 3, 0);
}

TEST(Timer, oc4f_sets_on_match_without_interrupt_and_clears_by_writing_one) {
  SpinningBoard sim;
  const uint16_t target = static_cast<uint16_t>(Counter(sim) + 20000);  // 10 ms ahead
  sim.SetRegister(kToc4, static_cast<uint8_t>(target >> 8));
  sim.SetRegister(kToc4 + 1, static_cast<uint8_t>(target));
  sim.SetRegister(kTflg1, 0x10);
  sim.Wait(19900);
  EXPECT_FALSE(sim.Register(kTflg1) & kTflg1Oc4f);
  sim.Wait(200);
  EXPECT_TRUE(sim.Register(kTflg1) & kTflg1Oc4f);
  sim.SetRegister(kTflg1, 0x00);  // writing 0 leaves it
  EXPECT_TRUE(sim.Register(kTflg1) & kTflg1Oc4f);
  sim.SetRegister(kTflg1, 0x10);
  EXPECT_FALSE(sim.Register(kTflg1) & kTflg1Oc4f);
}

TEST(Timer, oc4_interrupt_goes_through_the_pseudo_vector_at_00d6) {
  SpinningBoard sim;
  // $00D6: JMP $0090 (a second spin loop).
  sim.board.ram()[0xD6] = 0x7E;
  sim.board.ram()[0xD7] = 0x00;
  sim.board.ram()[0xD8] = 0x90;
  sim.board.ram()[0x90] = 0x20;
  sim.board.ram()[0x91] = 0xFE;
  sim.board.cpu().regs.sp = 0x00FF;
  sim.SetRegister(kTmsk1, 0x10);
  const uint16_t target = static_cast<uint16_t>(Counter(sim) + 500);
  sim.SetRegister(kToc4, static_cast<uint8_t>(target >> 8));
  sim.SetRegister(kToc4 + 1, static_cast<uint8_t>(target));
  sim.board.cpu().regs.ccr = 0;  // I clear
  sim.Wait(600);
  EXPECT_EQ(PseudoVectorFor(0xBFE2), 0x00D6);
  EXPECT_EQ(sim.board.cpu().regs.pc, 0x0090);
  EXPECT_TRUE(sim.board.cpu().regs.ccr & kFlagI);
  EXPECT_EQ(sim.board.cpu().regs.sp, 0x00FF - 9);
}

TEST(Sci, receive_interrupt_goes_through_the_pseudo_vector_at_00c4) {
  SpinningBoard sim;
  // $00C4: JMP $0090 (a second spin loop).
  sim.board.ram()[0xC4] = 0x7E;
  sim.board.ram()[0xC5] = 0x00;
  sim.board.ram()[0xC6] = 0x90;
  sim.board.ram()[0x90] = 0x20;
  sim.board.ram()[0x91] = 0xFE;
  sim.board.cpu().regs.sp = 0x00FF;
  sim.SetRegister(0x2B, 0x30);
  sim.SetRegister(0x2D, 0x24);  // RIE, RE
  sim.board.cpu().regs.ccr = 0;
  sim.HostSend({0x41}, 9600);
  sim.WaitMs(0.5);
  EXPECT_EQ(sim.board.cpu().regs.pc, 0x0080);
  sim.WaitMs(2);
  EXPECT_EQ(sim.board.cpu().regs.pc, 0x0090);
}

}  // namespace
}  // namespace morva::sim

namespace morva::sim {
namespace {

// A byte waiting with RIE set interrupts only while I is clear: masked, the program
// spins on and the byte stays in SCDR; clearing I takes the interrupt at once.
TEST(Sci, receive_interrupt_waits_while_interrupts_are_masked) {
  SpinningBoard sim;
  sim.board.ram()[0xC4] = 0x7E;  // $00C4: JMP $0090
  sim.board.ram()[0xC5] = 0x00;
  sim.board.ram()[0xC6] = 0x90;
  sim.board.ram()[0x90] = 0x20;  // BRA *
  sim.board.ram()[0x91] = 0xFE;
  sim.board.cpu().regs.sp = 0x00FF;
  sim.SetRegister(0x2B, 0x30);
  sim.SetRegister(0x2D, 0x2C);  // RIE, TE, RE
  sim.board.cpu().regs.ccr = kFlagI;
  sim.HostSend({0x1B}, 9600);
  sim.WaitMs(3);
  EXPECT_EQ(sim.board.cpu().regs.pc, 0x0080);
  EXPECT_EQ(sim.board.cpu().regs.sp, 0x00FF);
  EXPECT_TRUE(sim.Register(0x2E) & 0x20);  // RDRF still set
  sim.board.cpu().regs.ccr = 0;
  sim.WaitMs(0.1);
  EXPECT_EQ(sim.board.cpu().regs.pc, 0x0090);
  EXPECT_EQ(sim.board.cpu().regs.sp, 0x00FF - 9);
  EXPECT_TRUE(sim.board.cpu().regs.ccr & kFlagI);  // the handler runs masked
}

}  // namespace
}  // namespace morva::sim
