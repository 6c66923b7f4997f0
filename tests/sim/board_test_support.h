// A board whose CPU spins in RAM (BRA * at $0080) so that simulated time passes while a
// test drives registers and the host's end of the wire directly.
#pragma once

#include <cstdint>
#include <vector>

#include "board.h"

namespace morva::sim::testing {

class SpinningBoard {
 public:
  explicit SpinningBoard(const BoardOptions& options = {}) : board(options) {
    board.SetHostReceiver(
        [this](const ReceivedCharacter& character) { host_received.push_back(character); });
    Spin();
  }
  // Points the CPU at a BRA * loop in RAM, interrupts masked.
  void Spin() {
    board.ram()[0x80] = 0x20;
    board.ram()[0x81] = 0xFE;
    board.cpu().regs.pc = 0x0080;
    board.cpu().regs.ccr = kFlagS | kFlagX | kFlagI;
  }
  // Lets `cycles` E cycles pass.
  void Wait(uint64_t cycles) { board.RunUntil(board.now() + cycles); }
  void WaitMs(double milliseconds) { Wait(static_cast<uint64_t>(milliseconds * 2000)); }
  uint8_t Register(unsigned offset) { return board.Read(static_cast<uint16_t>(0x1000 + offset)); }
  void SetRegister(unsigned offset, uint8_t value) {
    board.Write(static_cast<uint16_t>(0x1000 + offset), value);
  }
  // Host bit time in E cycles for a line speed.
  static double BitTime(double baud) { return 2000000.0 / baud; }
  void HostSend(std::vector<uint8_t> bytes, double baud) {
    board.HostSend(bytes.data(), bytes.size(), BitTime(baud));
  }
  std::vector<uint8_t> HostBytes() const {
    std::vector<uint8_t> bytes;
    for (const ReceivedCharacter& character : host_received) bytes.push_back(character.value);
    return bytes;
  }

  Board board;
  std::vector<ReceivedCharacter> host_received;
};

}  // namespace morva::sim::testing
