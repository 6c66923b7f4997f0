// The boot ROM's published behaviour, driven from the host's end of the wire: the break
// on reset, the first-byte rules, the 256-byte echoed download, the state at the jump,
// the RAM pseudo-vectors and the reset circuit that reacts to a long space.
#include <gtest/gtest.h>

#include <vector>

#include "board_test_support.h"

namespace morva::sim {
namespace {

using testing::SpinningBoard;

constexpr uint16_t kBaudRegister = 0x102B;

// A board fresh out of reset in bootstrap mode, its host listening at `host_baud`.
class BootstrapTest : public ::testing::Test {
 protected:
  void Start(const BoardOptions& options = {}, double host_baud = 1200) {
    sim = std::make_unique<SpinningBoard>(options);
    sim->board.Reset(BoardMode::kBootstrap, "test");
    sim->board.SetHostReceiveBitTime(SpinningBoard::BitTime(host_baud));
    sim->WaitMs(30);  // the ROM's break reaches the host
  }
  // A 256-byte program: LDAA #$42, STAA $80, BRA *; the rest counts upward.
  static std::vector<uint8_t> Program() {
    std::vector<uint8_t> bytes = {0x86, 0x42, 0x97, 0x80, 0x20, 0xFE};
    while (bytes.size() < 256) bytes.push_back(static_cast<uint8_t>(bytes.size()));
    return bytes;
  }
  std::vector<uint8_t> EchoesAfterBreak() {
    std::vector<uint8_t> bytes = sim->HostBytes();
    if (!bytes.empty()) bytes.erase(bytes.begin());
    return bytes;
  }

  std::unique_ptr<SpinningBoard> sim;
};

TEST_F(BootstrapTest, rom_announces_itself_with_one_break_character) {
  Start();
  ASSERT_EQ(sim->host_received.size(), 1u);
  EXPECT_EQ(sim->host_received[0].value, 0x00);
  EXPECT_TRUE(sim->host_received[0].framing_error);
  EXPECT_EQ(sim->board.Read(kBaudRegister), 0xA2);
  sim->WaitMs(200);
  EXPECT_EQ(sim->host_received.size(), 1u);  // the break goes on, but is one character
}

TEST_F(BootstrapTest, an_endless_break_does_not_pile_up_on_the_wire) {
  Start();
  sim->WaitMs(1000);  // about 800 break characters
  EXPECT_LE(sim->board.sci().tx_line().Size(), 2u);
}

TEST_F(BootstrapTest, ff_at_1200_baud_selects_the_1200_baud_download_with_echo) {
  Start();
  sim->HostSend({0xFF}, 1200);
  sim->HostSend(Program(), 1200);
  sim->WaitMs(257 * 8.4 + 20);
  EXPECT_EQ(EchoesAfterBreak(), Program());
  EXPECT_EQ(sim->board.Read(kBaudRegister), 0xB3);
  // The program ran from $0000 with the state the ROM leaves.
  EXPECT_EQ(sim->board.ram()[0x80], 0x42);
  const Registers& r = sim->board.cpu().regs;
  EXPECT_EQ(r.pc, 0x0004);
  EXPECT_EQ(r.sp, 0x00FF);
  EXPECT_EQ(r.x, 0x1000);
  EXPECT_EQ(r.ccr & (kFlagS | kFlagX | kFlagI), kFlagS | kFlagX | kFlagI);
  EXPECT_EQ(sim->board.mode(), BoardMode::kBootstrap);
  EXPECT_EQ(sim->board.Read(0x102D), 0x0C);  // SCI still on
}

TEST_F(BootstrapTest, ff_at_7812_baud_keeps_7812_baud) {
  Start({}, 7812.5);
  sim->HostSend({0xFF}, 7812.5);
  sim->HostSend(Program(), 7812.5);
  sim->WaitMs(257 * 1.3 + 10);
  EXPECT_EQ(sim->board.Read(kBaudRegister), 0xA2);
  EXPECT_EQ(EchoesAfterBreak(), Program());
  EXPECT_EQ(sim->board.ram()[0x80], 0x42);
}

TEST_F(BootstrapTest, any_other_first_byte_selects_1200_baud) {
  Start();
  sim->HostSend({0x12}, 7812.5);  // sent at the ROM's own speed, so it arrives as $12
  sim->WaitMs(10);
  EXPECT_EQ(sim->board.Read(kBaudRegister), 0xB3);
}

TEST_F(BootstrapTest, a_first_byte_with_bit_0_clear_sent_at_1200_looks_like_a_break) {
  Start();
  ASSERT_TRUE(sim->board.Poke(0xB600, 0x20));  // BRA * at the EEPROM start
  ASSERT_TRUE(sim->board.Poke(0xB601, 0xFE));
  sim->HostSend({0x12}, 1200);  // low for more than a whole 7812-baud character
  sim->WaitMs(20);
  EXPECT_EQ(sim->board.cpu().regs.pc, 0xB600);
}

struct JumpCase {
  const char* what;
  Part part;
  bool send_break;
  uint8_t first;
  double baud;
  uint16_t target;
};

TEST_F(BootstrapTest, zero_or_break_starts_the_eeprom_and_55_jumps_to_ram) {
  const JumpCase cases[] = {
      {"$00 on A8", Part::kA8, false, 0x00, 1200, 0xB600},
      {"break on A8", Part::kA8, true, 0x00, 1200, 0xB600},
      {"$00 on 811E2", Part::kE2, false, 0x00, 1200, 0xF800},
      {"$55 at 7812 baud", Part::kA8, false, 0x55, 7812.5, 0x0000},
  };
  for (const JumpCase& test : cases) {
    BoardOptions options;
    options.part = test.part;
    Start(options);
    // At the target: LDAA #$99, STAA $81, BRA *.
    const uint8_t code[] = {0x86, 0x99, 0x97, 0x81, 0x20, 0xFE};
    for (unsigned i = 0; i < sizeof code; ++i) {
      ASSERT_TRUE(sim->board.Poke(static_cast<uint16_t>(test.target + i), code[i]));
    }
    if (test.send_break) {
      sim->board.HostSendBreak(100 * 2000);
      sim->WaitMs(150);
    } else {
      sim->HostSend({test.first}, test.baud);
      sim->WaitMs(20);
    }
    EXPECT_EQ(sim->board.cpu().regs.pc, test.target + 4) << test.what;
    EXPECT_EQ(sim->board.ram()[0x81], 0x99) << test.what;
    EXPECT_EQ(sim->host_received.size(), 1u) << test.what << ": the first byte is not echoed";
  }
}

TEST_F(BootstrapTest, host_that_forgets_to_switch_speed_gets_garbage) {
  Start();
  sim->HostSend({0xFF}, 1200);
  sim->HostSend(Program(), 9600);  // the chip listens at 1200 now
  sim->WaitMs(600);
  EXPECT_NE(EchoesAfterBreak(), Program());
  EXPECT_NE(sim->board.ram()[0x80], 0x42);
  EXPECT_NE(sim->board.cpu().regs.pc, 0x0004);
}

TEST_F(BootstrapTest, interrupts_and_swi_go_through_the_ram_pseudo_vectors) {
  Start();
  std::vector<uint8_t> program(256, 0x01);
  program[0] = 0x3F;     // $0000: SWI
  program[0x50] = 0x20;  // $0050: BRA *
  program[0x51] = 0xFE;
  program[0xF4] = 0x7E;  // $00F4: JMP $0050 (the SWI pseudo-vector)
  program[0xF5] = 0x00;
  program[0xF6] = 0x50;
  sim->HostSend({0xFF}, 1200);
  sim->HostSend(program, 1200);
  sim->WaitMs(257 * 8.4 + 20);
  EXPECT_EQ(sim->board.cpu().regs.pc, 0x0050);
  EXPECT_EQ(sim->board.cpu().regs.sp, 0x00FF - 9);
}

TEST_F(BootstrapTest, long_space_resets_a_board_wired_for_it) {
  BoardOptions options;
  options.reset_on_break = true;
  Start(options);
  sim->HostSend({0x55}, 7812.5);  // leave the ROM: jump to RAM
  sim->Spin();
  sim->WaitMs(20);
  const uint64_t resets = sim->board.resets();
  sim->HostSend({0x00}, 1200);  // 7.5 ms of space: no reset
  sim->WaitMs(20);
  EXPECT_EQ(sim->board.resets(), resets);
  EXPECT_EQ(sim->board.cpu().regs.pc, 0x0080);
  sim->board.SetHostReceiveBitTime(SpinningBoard::BitTime(110));
  sim->HostSend({0x00}, 110);  // 82 ms of space: the reset request
  sim->WaitMs(120);
  EXPECT_EQ(sim->board.resets(), resets + 1);
  EXPECT_GE(sim->board.cpu().regs.pc, 0xBF40);  // back in the boot ROM
  EXPECT_EQ(sim->board.Read(kBaudRegister), 0xA2);
}

TEST_F(BootstrapTest, long_space_does_nothing_without_the_option) {
  Start();
  sim->HostSend({0x55}, 7812.5);
  sim->Spin();
  sim->WaitMs(20);
  const uint64_t resets = sim->board.resets();
  sim->HostSend({0x00}, 110);
  sim->WaitMs(120);
  EXPECT_EQ(sim->board.resets(), resets);
}

}  // namespace
}  // namespace morva::sim
