// The SCI on the simulated wire: timing, buffering, flags and speed mismatches.
#include <gtest/gtest.h>

#include "board_test_support.h"

namespace morva::sim {
namespace {

using testing::SpinningBoard;

constexpr unsigned kBaud = 0x2B, kSccr2 = 0x2D, kScsr = 0x2E, kScdr = 0x2F;

class SciTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim.SetRegister(kBaud, 0x30);   // 9615 baud: 208 E cycles per bit
    sim.SetRegister(kSccr2, 0x0C);  // TE, RE
    sim.Wait(2080);                 // the idle preamble
    sim.board.SetHostReceiveBitTime(SpinningBoard::BitTime(9615));
  }
  SpinningBoard sim;
};

TEST_F(SciTest, a_character_takes_ten_bit_times) {
  sim.SetRegister(kScdr, 'A');
  const uint64_t start = sim.board.now();
  EXPECT_FALSE(sim.Register(kScsr) & kScsrTc);
  sim.board.RunUntil(start + 2080 - 8);
  EXPECT_FALSE(sim.Register(kScsr) & kScsrTc);
  sim.board.RunUntil(start + 2080 + 8);
  EXPECT_TRUE(sim.Register(kScsr) & kScsrTc);
  EXPECT_EQ(sim.HostBytes(), std::vector<uint8_t>{'A'});
}

TEST_F(SciTest, transmitter_is_double_buffered) {
  sim.SetRegister(kScdr, '1');
  EXPECT_TRUE(sim.Register(kScsr) & kScsrTdre);  // moved on to the shift register
  sim.SetRegister(kScdr, '2');
  EXPECT_FALSE(sim.Register(kScsr) & kScsrTdre);  // held behind it
  sim.Wait(2 * 2080 + 100);
  EXPECT_EQ(sim.HostBytes(), (std::vector<uint8_t>{'1', '2'}));
}

TEST_F(SciTest, receive_flags_clear_by_reading_scsr_then_scdr) {
  sim.HostSend({0x5A}, 9615);
  sim.Wait(2200);
  EXPECT_TRUE(sim.Register(kScsr) & kScsrRdrf);
  EXPECT_EQ(sim.Register(kScdr), 0x5A);
  EXPECT_FALSE(sim.Register(kScsr) & kScsrRdrf);
}

TEST_F(SciTest, scdr_read_without_scsr_read_keeps_rdrf) {
  sim.HostSend({0x5A}, 9615);
  sim.Wait(2200);
  sim.board.Read(0x1000 + kScdr);
  EXPECT_TRUE(sim.Register(kScsr) & kScsrRdrf);
}

TEST_F(SciTest, overrun_keeps_the_old_character_and_loses_the_new) {
  sim.HostSend({0x11, 0x22}, 9615);
  sim.Wait(4400);
  const uint8_t status = sim.Register(kScsr);
  EXPECT_TRUE(status & kScsrRdrf);
  EXPECT_TRUE(status & kScsrOr);
  EXPECT_EQ(sim.Register(kScdr), 0x11);
  EXPECT_FALSE(sim.Register(kScsr) & kScsrOr);
}

TEST_F(SciTest, break_reads_as_zero_with_framing_error_once) {
  sim.board.HostSendBreak(200000);  // 100 ms
  sim.WaitMs(150);
  const uint8_t status = sim.Register(kScsr);
  EXPECT_TRUE(status & kScsrFe);
  EXPECT_EQ(sim.Register(kScdr), 0x00);
  EXPECT_FALSE(sim.Register(kScsr) & kScsrRdrf);  // a long space is one character
}

TEST_F(SciTest, idle_line_after_a_character_sets_idle) {
  sim.HostSend({0x41}, 9615);
  sim.Wait(2200);
  EXPECT_FALSE(sim.Register(kScsr) & kScsrIdle);
  sim.Wait(2500);
  EXPECT_TRUE(sim.Register(kScsr) & kScsrIdle);
}

struct MismatchCase {
  uint8_t sent;
  double host_baud;
  uint8_t sci_baud_register;
  uint8_t received;
  bool framing_error;
};

TEST(SciSpeedMismatch, bytes_crossing_speeds_are_sampled_bit_by_bit) {
  const MismatchCase cases[] = {
      {0xFF, 1200, 0x22, 0xC0, false},  // the bootloader's case: $FF at 1200 seen at 7812
      {0xFF, 7812.5, 0x22, 0xFF, false},
      {0x55, 1200, 0x33, 0x55, false},  // 1200 host, 1202 chip: close enough
      {0x55, 9600, 0x30, 0x55, false},
      {0x00, 1200, 0x30, 0x00, true},  // a slow zero looks like a break to a fast receiver
  };
  for (const MismatchCase& test : cases) {
    SpinningBoard sim;
    sim.SetRegister(kBaud, test.sci_baud_register);
    sim.SetRegister(kSccr2, 0x04);  // RE
    sim.HostSend({test.sent}, test.host_baud);
    sim.WaitMs(12);
    const uint8_t status = sim.Register(kScsr);
    ASSERT_TRUE(status & kScsrRdrf) << std::hex << int(test.sent) << " at " << test.host_baud;
    EXPECT_EQ((status & kScsrFe) != 0, test.framing_error);
    EXPECT_EQ(sim.Register(kScdr), test.received)
        << std::hex << int(test.sent) << " at " << test.host_baud;
  }
}

TEST(SciSpeedMismatch, host_listening_at_the_wrong_speed_gets_garbage) {
  SpinningBoard sim;
  sim.SetRegister(kBaud, 0x30);  // chip sends at 9600
  sim.SetRegister(kSccr2, 0x08);
  sim.Wait(2100);
  sim.board.SetHostReceiveBitTime(SpinningBoard::BitTime(1200));
  sim.SetRegister(kScdr, 'S');
  sim.WaitMs(20);
  ASSERT_FALSE(sim.host_received.empty());
  EXPECT_NE(sim.host_received.front().value, 'S');
}

}  // namespace
}  // namespace morva::sim
