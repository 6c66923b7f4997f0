// hc11sim speed, unthrottled: E cycles simulated per second of wall time for a loop
// of loads, stores, indexed arithmetic, compares, branches and a register-block read,
// with the timer, SCI and wire models running as they do on the pty.
#include <benchmark/benchmark.h>

#include "board.h"

namespace {

// clang-format off
constexpr uint8_t kLoop[] = {
  0xCE, 0x00, 0x40,  // 0000 start LDX  #$0040
  0xA6, 0x00,        // 0003 loop  LDAA 0,X
  0x8B, 0x01,        // 0005       ADDA #1
  0xA7, 0x00,        // 0007       STAA 0,X
  0x08,              // 0009       INX
  0x8C, 0x00, 0x60,  // 000A       CPX  #$0060
  0x26, 0xF4,        // 000D       BNE  loop
  0xF6, 0x10, 0x2E,  // 000F       LDAB SCSR
  0x20, 0xEC,        // 0012       BRA  start
};
// clang-format on

void BM_UnthrottledECycles(benchmark::State& state) {
  morva::sim::Board board(morva::sim::BoardOptions{});
  for (unsigned i = 0; i < sizeof kLoop; ++i) board.ram()[i] = kLoop[i];
  board.cpu().regs.pc = 0x0000;
  const uint64_t start = board.now();
  for (auto _ : state) {
    board.RunUntil(board.now() + 1000000);
  }
  state.counters["E_cycles_per_second"] =
      benchmark::Counter(static_cast<double>(board.now() - start), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UnthrottledECycles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
