// A loop that only waits (polling SCSR, spinning until an interrupt, WAI) is counted
// forward to the next peripheral event instead of executed pass by pass. Each case runs
// the same program twice: once through RunUntil in long slices, once instruction by
// instruction, and the two boards must agree on every cycle, register, RAM byte and
// character sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_test_support.h"

namespace morva::sim {
namespace {

using testing::SpinningBoard;

struct Program {
  std::string name;
  std::vector<uint8_t> code;  // placed at $0000
  uint8_t ccr;
  // Set-up after the code is in place (registers, vectors).
  void (*prepare)(SpinningBoard&);
  std::vector<uint8_t> host_bytes;  // sent at 9600 baud after 3 ms
};

// clang-format off
// Echoes every byte it receives, polling as the talker does.
const std::vector<uint8_t> kEchoLoop = {
  0x86, 0x30,        // 0000       LDAA #$30
  0xB7, 0x10, 0x2B,  // 0002       STAA BAUD
  0x86, 0x0C,        // 0005       LDAA #$0C
  0xB7, 0x10, 0x2D,  // 0007       STAA SCCR2
  0xB6, 0x10, 0x2E,  // 000A MAIN  LDAA SCSR
  0x85, 0x20,        // 000D       BITA #$20
  0x27, 0xF9,        // 000F       BEQ  MAIN
  0xB6, 0x10, 0x2F,  // 0011       LDAA SCDR
  0x7C, 0x00, 0x40,  // 0014       INC  $40
  0xB7, 0x10, 0x2F,  // 0017       STAA SCDR
  0x20, 0xEE,        // 001A       BRA  MAIN
};
// Spins in BRA * while output compare 4 interrupts count into $40.
const std::vector<uint8_t> kSpinWithTimer = {
  0x86, 0x10,        // 0000       LDAA #$10
  0xB7, 0x10, 0x22,  // 0002       STAA TMSK1 (OC4I)
  0x20, 0xFE,        // 0005 SPIN  BRA  SPIN
  0x7C, 0x00, 0x40,  // 0007 ISR   INC  $40
  0xFC, 0x10, 0x1C,  // 000A       LDD  TOC4
  0xC3, 0x07, 0xD0,  // 000D       ADDD #2000
  0xFD, 0x10, 0x1C,  // 0010       STD  TOC4
  0x86, 0x10,        // 0013       LDAA #$10
  0xB7, 0x10, 0x23,  // 0015       STAA TFLG1
  0x3B,              // 0018       RTI
};
// Sleeps in WAI; each OC4 interrupt counts into $40 and the loop waits again.
const std::vector<uint8_t> kWaitForTimer = {
  0x86, 0x10,        // 0000       LDAA #$10
  0xB7, 0x10, 0x22,  // 0002       STAA TMSK1 (OC4I)
  0x3E,              // 0005 SLEEP WAI
  0x20, 0xFD,        // 0006       BRA  SLEEP
  0x7C, 0x00, 0x40,  // 0008 ISR   INC  $40
  0xFC, 0x10, 0x1C,  // 000B       LDD  TOC4
  0xC3, 0x0B, 0xB8,  // 000E       ADDD #3000
  0xFD, 0x10, 0x1C,  // 0011       STD  TOC4
  0x86, 0x10,        // 0014       LDAA #$10
  0xB7, 0x10, 0x23,  // 0016       STAA TFLG1
  0x3B,              // 0019       RTI
};
// Counts X down: every pass differs, nothing may be skipped.
const std::vector<uint8_t> kCountDown = {
  0xCE, 0x30, 0x00,  // 0000       LDX  #$3000
  0x09,              // 0003 LOOP  DEX
  0x26, 0xFD,        // 0004       BNE  LOOP
  0x7C, 0x00, 0x40,  // 0006       INC  $40
  0x20, 0xF5,        // 0009       BRA  $0000
};
// clang-format on

// Points the OC4 pseudo-vector ($00D6) at `handler`.
void Oc4VectorTo(SpinningBoard& sim, uint16_t handler) {
  sim.board.ram()[0xD6] = 0x7E;
  sim.board.ram()[0xD7] = static_cast<uint8_t>(handler >> 8);
  sim.board.ram()[0xD8] = static_cast<uint8_t>(handler);
}

const Program kPrograms[] = {
    {"echo_loop", kEchoLoop, kFlagS | kFlagX | kFlagI, [](SpinningBoard&) {}, {0x51, 0x49, 0x00}},
    {"spin_with_timer",
     kSpinWithTimer,
     0,
     [](SpinningBoard& sim) { Oc4VectorTo(sim, 0x0007); },
     {}},
    {"wait_for_timer", kWaitForTimer, 0, [](SpinningBoard& sim) { Oc4VectorTo(sim, 0x0008); }, {}},
    {"count_down", kCountDown, kFlagS | kFlagX | kFlagI, [](SpinningBoard&) {}, {}},
};

class WaitingLoop : public ::testing::TestWithParam<Program> {};

// Loads the program into a fresh board.
void Load(SpinningBoard& sim, const Program& program) {
  for (size_t i = 0; i < program.code.size(); ++i) sim.board.ram()[i] = program.code[i];
  program.prepare(sim);
  Registers& r = sim.board.cpu().regs;
  r.pc = 0x0000;
  r.sp = 0x00FF;
  r.ccr = program.ccr;
}

TEST_P(WaitingLoop, counting_passes_forward_changes_nothing_the_chip_or_the_host_sees) {
  const Program& program = GetParam();
  SpinningBoard fast, slow;
  Load(fast, program);
  Load(slow, program);
  const uint64_t kSlice = 7919;  // long slices that end anywhere in a pass
  for (int slice = 0; slice < 60; ++slice) {
    if (slice == 1 && !program.host_bytes.empty()) {
      fast.HostSend(program.host_bytes, 9600);
      slow.HostSend(program.host_bytes, 9600);
    }
    fast.board.RunUntil(fast.board.now() + kSlice);
    // The same instructions one by one, up to where the fast board stopped.
    while (slow.board.now() < fast.board.now()) slow.board.StepInstruction();
    ASSERT_EQ(fast.board.now(), slow.board.now()) << "slice " << slice;
    ASSERT_EQ(fast.board.cpu().regs, slow.board.cpu().regs) << "slice " << slice;
    ASSERT_EQ(fast.board.cpu().instructions, slow.board.cpu().instructions) << "slice " << slice;
    ASSERT_EQ(fast.board.cpu().state, slow.board.cpu().state) << "slice " << slice;
    ASSERT_EQ(fast.board.ram(), slow.board.ram()) << "slice " << slice;
  }
  ASSERT_EQ(fast.host_received.size(), slow.host_received.size());
  for (size_t i = 0; i < fast.host_received.size(); ++i) {
    EXPECT_EQ(fast.host_received[i].value, slow.host_received[i].value);
    EXPECT_EQ(fast.host_received[i].stop_time, slow.host_received[i].stop_time);
  }
  // Every program does visible work meanwhile: echoes, interrupts or passes of X.
  EXPECT_GT(fast.board.ram()[0x40], 0);
  EXPECT_EQ(fast.HostBytes(), program.host_bytes);
}

INSTANTIATE_TEST_SUITE_P(Programs, WaitingLoop, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return info.param.name; });

TEST(WaitingLoop, a_polling_loop_waits_and_a_counting_loop_does_not) {
  SpinningBoard polling, counting;
  Load(polling, kPrograms[0]);
  Load(counting, kPrograms[3]);
  polling.WaitMs(5);
  counting.WaitMs(5);
  EXPECT_TRUE(polling.board.Waiting());
  EXPECT_FALSE(counting.board.Waiting());
  // A byte on its way is an event: the loop waits only until its stop bit is sampled.
  polling.HostSend({0x41}, 9600);
  polling.WaitMs(0.1);
  EXPECT_LE(polling.board.NextPeripheralEvent(), polling.board.now() + 2100);
  polling.WaitMs(3);
  EXPECT_EQ(polling.HostBytes(), std::vector<uint8_t>{0x41});
}

TEST(WaitingLoop, a_poke_between_runs_ends_the_wait) {
  // LOOP LDAA $40; BEQ LOOP; then INC $41 and BRA *.
  SpinningBoard sim;
  const uint8_t code[] = {0x96, 0x40, 0x27, 0xFC, 0x7C, 0x00, 0x41, 0x20, 0xFE};
  for (size_t i = 0; i < sizeof code; ++i) sim.board.ram()[i] = code[i];
  sim.board.cpu().regs.pc = 0;
  sim.WaitMs(2);
  EXPECT_TRUE(sim.board.Waiting());
  sim.board.Poke(0x40, 1);
  sim.WaitMs(0.1);
  EXPECT_EQ(sim.board.ram()[0x41], 1);
}

}  // namespace
}  // namespace morva::sim
