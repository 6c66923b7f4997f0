// What a step may write on the chip, which decides whether a run's step brings the
// memory dump: a table of instructions against the addresses they reach, and every
// instruction of the table run on the simulator's CPU, whose writes must all lie where
// the step was said to write.
#include "debugger/panel_freshness.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <vector>

#include "assembler/opcode_table.h"
#include "cpu.h"

namespace morva::testing {
namespace {

constexpr uint8_t kMasked = 0xD0;  // S, X and I set: no interrupt can come in between

bool Writes(const MemoryWrites& writes, uint16_t address) {
  if (writes.anywhere) return true;
  for (size_t i = 0; i < writes.count; ++i) {
    if (Overlap(writes.ranges[i], {address, 1})) return true;
  }
  return false;
}

struct WriteCase {
  const char* name;
  std::vector<uint8_t> code;
  std::optional<ChipRegisters> registers;
  uint16_t address;
  bool written;
};

TEST(PanelFreshness, AStepWritesItsOperandTheStackBelowSpAndTheTalkersBuffer) {
  const ChipRegisters chip{kMasked, 0x0018, 0x1000, 0x00C1};
  const ChipRegisters unmasked{0xC0, 0x0018, 0x1000, 0x00C1};
  const WriteCase cases[] = {
      {"STAA direct, its byte", {0x97, 0x20}, chip, 0x0020, true},
      {"STAA direct, the byte after", {0x97, 0x20}, chip, 0x0021, false},
      {"STD extended, both bytes", {0xFD, 0x00, 0x3F}, chip, 0x0040, true},
      {"STAA 8,X", {0xA7, 0x08}, chip, 0x0020, true},
      {"STAA 8,X, not X itself", {0xA7, 0x08}, chip, 0x0018, false},
      {"STY 0,Y (prebyte)", {0x18, 0xED, 0x00}, chip, 0x1001, true},
      {"BSET direct", {0x14, 0x20, 0x01}, chip, 0x0020, true},
      {"INC extended", {0x7C, 0x01, 0x00}, chip, 0x0100, true},
      {"LDAA extended writes nothing there", {0xB6, 0x00, 0x20}, chip, 0x0020, false},
      {"INCA, the talker's frame at SP", {0x4C}, chip, 0x00C1, true},
      {"INCA, 22 below SP", {0x4C}, chip, 0x00AB, true},
      {"INCA, above SP", {0x4C}, chip, 0x00C2, false},
      {"INCA, the instruction buffer", {0x4C}, chip, 0x00A0, true},
      {"INCA, below the talker's scratch", {0x4C}, chip, 0x009C, false},
      {"PULX, the frame where SP ends", {0x38}, chip, 0x00C3, true},
      {"PSHX, 18 below SP", {0x3C}, chip, 0x00AF, true},
      {"an unmasked interrupt", {0x4C}, unmasked, 0x0000, true},
      {"registers not known", {0x4C}, std::nullopt, 0x0000, true},
      {"JSR indexed runs a subroutine", {0xAD, 0x00}, chip, 0x0000, true},
      {"LDS moves the stack", {0x8E, 0x01, 0x00}, chip, 0x0000, true},
      {"not an instruction", {0x41}, chip, 0x0000, true},
      {"two instructions", {0x4C, 0x4C}, chip, 0x0000, true},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Writes(WritesOfStep(c.code, c.registers), c.address), c.written);
  }
}

TEST(PanelFreshness, RangesOverlapAcrossTheEndOfTheAddressSpace) {
  EXPECT_TRUE(Overlap({0xFFF8, 16}, {0x0004, 1}));
  EXPECT_FALSE(Overlap({0xFFF8, 16}, {0x0008, 64}));
  EXPECT_TRUE(Overlap({0x0000, 64}, {0x003F, 2}));
  EXPECT_FALSE(Overlap({0x0000, 64}, {0x0040, 2}));
  EXPECT_FALSE(Overlap({0x0000, 0}, {0x0000, 1}));
}

TEST(PanelFreshness, StackPointerFollowsPushesAndIsLostToLds) {
  EXPECT_EQ(StackPointerAfter(std::vector<uint8_t>{0x4C}, 0x00C1), 0x00C1);
  EXPECT_EQ(StackPointerAfter(std::vector<uint8_t>{0x3C}, 0x00C1), 0x00BF);
  EXPECT_EQ(StackPointerAfter(std::vector<uint8_t>{0x33}, 0x00C1), 0x00C2);
  EXPECT_EQ(StackPointerAfter(std::vector<uint8_t>{0x8E, 0x01, 0x00}, 0x00C1), std::nullopt);
  EXPECT_EQ(StackPointerAfter(std::vector<uint8_t>{0x35}, 0x00C1), std::nullopt);  // TXS
}

struct FlatBus : sim::Bus {
  std::array<uint8_t, 0x10000> memory{};
  uint8_t Read(uint16_t address) override { return memory[address]; }
  void Write(uint16_t address, uint8_t value) override { memory[address] = value; }
};

// Every instruction of the table, with random operands and registers, run on the
// simulator's CPU from the talker's buffer: each byte it changes is one the step was
// said to write (or the step was said to write anywhere).
TEST(PanelFreshness, EveryInstructionWritesOnlyWhereTheStepSaysOnTheSimulatedChip) {
  std::mt19937 random(20);
  constexpr uint16_t kBuffer = 0x00A0;
  int bounded = 0;
  for (const DecodedOpcode& opcode : kDecodedOpcodes) {
    for (int trial = 0; trial < 8; ++trial) {
      std::vector<uint8_t> code;
      if (opcode.prebyte != 0) code.push_back(opcode.prebyte);
      code.push_back(opcode.opcode);
      while (code.size() < opcode.length) code.push_back(static_cast<uint8_t>(random()));
      ChipRegisters chip;
      chip.ccr = kMasked;
      chip.x = static_cast<uint16_t>(random());
      chip.y = static_cast<uint16_t>(random());
      chip.sp = static_cast<uint16_t>(random());
      const MemoryWrites writes = WritesOfStep(code, chip);
      if (writes.anywhere) continue;
      ++bounded;
      auto bus = std::make_unique<FlatBus>();
      for (uint8_t& byte : bus->memory) byte = static_cast<uint8_t>(random());
      for (size_t i = 0; i < code.size(); ++i) bus->memory[kBuffer + i] = code[i];
      const auto before = bus->memory;
      sim::Cpu cpu;
      cpu.regs.pc = kBuffer;
      cpu.regs.ccr = chip.ccr;
      cpu.regs.x = chip.x;
      cpu.regs.y = chip.y;
      cpu.regs.sp = chip.sp;
      sim::Step(cpu, *bus);
      for (uint32_t address = 0; address < bus->memory.size(); ++address) {
        if (bus->memory[address] == before[address]) continue;
        EXPECT_TRUE(Writes(writes, static_cast<uint16_t>(address)))
            << OpcodeTable[opcode.row].mnemonic << " wrote $" << std::hex << address;
      }
    }
  }
  // Most of the table is bounded: the check ran on them.
  EXPECT_GT(bounded, 8 * 250);
}

}  // namespace
}  // namespace morva::testing
