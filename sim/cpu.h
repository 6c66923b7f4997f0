// The 68HC11 CPU core: registers and run state in one plain struct, memory reached only
// through a Bus. Step() executes one whole instruction (or takes one interrupt) and says
// how many E cycles it took; peripherals are advanced by the caller with that count.
#pragma once

#include <cstdint>

namespace morva::sim {

// Condition code register bits, S X H I N Z V C from bit 7 to bit 0.
constexpr uint8_t kFlagS = 0x80;
constexpr uint8_t kFlagX = 0x40;
constexpr uint8_t kFlagH = 0x20;
constexpr uint8_t kFlagI = 0x10;
constexpr uint8_t kFlagN = 0x08;
constexpr uint8_t kFlagZ = 0x04;
constexpr uint8_t kFlagV = 0x02;
constexpr uint8_t kFlagC = 0x01;

// Vector addresses as a part in normal mode sees them (the board may relocate them).
constexpr uint16_t kVectorSci = 0xFFD6;
constexpr uint16_t kVectorTimerOverflow = 0xFFDE;
constexpr uint16_t kVectorOutputCompare5 = 0xFFE0;
constexpr uint16_t kVectorOutputCompare4 = 0xFFE2;
constexpr uint16_t kVectorOutputCompare3 = 0xFFE4;
constexpr uint16_t kVectorOutputCompare2 = 0xFFE6;
constexpr uint16_t kVectorOutputCompare1 = 0xFFE8;
constexpr uint16_t kVectorSwi = 0xFFF6;
constexpr uint16_t kVectorIllegalOpcode = 0xFFF8;
constexpr uint16_t kVectorReset = 0xFFFE;

// The memory and interrupt side of the chip as the CPU sees it.
class Bus {
 public:
  virtual ~Bus() = default;
  virtual uint8_t Read(uint16_t address) = 0;
  virtual void Write(uint16_t address, uint8_t value) = 0;
  // Returns the vector of the highest-priority maskable interrupt pending, or 0.
  virtual uint16_t PendingInterrupt() { return 0; }
  // Returns where the vector that normal mode finds at `vector` is fetched from.
  virtual uint16_t VectorAddress(uint16_t vector) { return vector; }
};

struct Registers {
  uint8_t a{0};
  uint8_t b{0};
  uint16_t x{0};
  uint16_t y{0};
  uint16_t sp{0};
  uint16_t pc{0};
  uint8_t ccr{kFlagS | kFlagX | kFlagI};

  uint16_t D() const { return static_cast<uint16_t>(a << 8 | b); }
  void SetD(uint16_t d) {
    a = static_cast<uint8_t>(d >> 8);
    b = static_cast<uint8_t>(d);
  }
  bool operator==(const Registers&) const = default;
};

enum class CpuState : uint8_t {
  kRunning,
  kWaiting,  // after WAI: registers stacked, waiting for an interrupt
  kStopped,  // after STOP with S clear: only a reset restarts it on this board
};

struct Cpu {
  Registers regs;
  CpuState state{CpuState::kRunning};
  uint64_t cycles{0};         // E cycles since the CPU was created
  uint64_t instructions{0};   // instructions completed
  uint64_t illegal_traps{0};  // illegal-opcode traps taken
};

// E cycles a waiting or stopped CPU lets pass per Step().
constexpr unsigned kIdleStepCycles = 4;

// Loads the reset vector into PC and sets the reset state of the CCR; returns nothing.
void ResetCpu(Cpu& cpu, Bus& bus);

// Executes one instruction, or takes a pending interrupt, or idles while waiting;
// returns the E cycles used (also added to cpu.cycles).
unsigned Step(Cpu& cpu, Bus& bus);

}  // namespace morva::sim
