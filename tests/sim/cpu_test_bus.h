// A flat 64 KB memory as the CPU's whole world, for stepping hand-assembled code.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "cpu.h"

namespace morva::sim::testing {

// Serves CPU reads and writes from one zero-filled array, so a test can load code and vectors,
// raise pending_interrupt, step the CPU and inspect memory directly.
class FlatBus : public Bus {
 public:
  uint8_t Read(uint16_t address) override { return memory[address]; }
  void Write(uint16_t address, uint8_t value) override { memory[address] = value; }
  uint16_t PendingInterrupt() override { return pending_interrupt; }

  void Load(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t value : bytes) memory[address++] = value;
  }
  void SetVector(uint16_t vector, uint16_t target) {
    memory[vector] = static_cast<uint8_t>(target >> 8);
    // The cast wraps the index, so a vector at $FFFF puts its low byte at $0000.
    memory[static_cast<uint16_t>(vector + 1)] = static_cast<uint8_t>(target);
  }

  std::array<uint8_t, 0x10000> memory{};
  uint16_t pending_interrupt{0};
};

}  // namespace morva::sim::testing
