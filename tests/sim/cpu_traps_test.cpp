// The CPU behaviours that simulators commonly get wrong, each with its own case.
#include <gtest/gtest.h>

#include "cpu_test_bus.h"
#include "instruction_set.h"

namespace morva::sim {
namespace {

using testing::FlatBus;

class CpuTrap : public ::testing::Test {
 protected:
  void SetUp() override {
    bus.SetVector(kVectorSwi, 0x4000);
    bus.SetVector(kVectorIllegalOpcode, 0x5000);
    bus.SetVector(kVectorOutputCompare4, 0x6000);
    cpu.regs = Registers{0xAA, 0xBB, 0x1122, 0x3344, 0x00FF, 0x0200, kFlagS | kFlagN};
  }
  // The nine bytes above SP after an interrupt-style push, from SP+1 upward.
  std::vector<uint8_t> Frame() const {
    std::vector<uint8_t> frame;
    for (unsigned i = 1; i <= 9; ++i) frame.push_back(bus.memory[(cpu.regs.sp + i) & 0xFFFF]);
    return frame;
  }

  FlatBus bus;
  Cpu cpu;
};

TEST_F(CpuTrap, swi_stacks_ccr_b_a_x_y_pc_upward_and_takes_14_cycles) {
  bus.Load(0x0200, {0x3F});  // SWI
  EXPECT_EQ(Step(cpu, bus), 14u);
  EXPECT_EQ(cpu.regs.sp, 0x00F6);
  EXPECT_EQ(cpu.regs.pc, 0x4000);
  EXPECT_TRUE(cpu.regs.ccr & kFlagI);
  // CCR, B, A, X high, X low, Y high, Y low, PC high, PC low (return after the SWI).
  EXPECT_EQ(Frame(), (std::vector<uint8_t>{kFlagS | kFlagN, 0xBB, 0xAA, 0x11, 0x22, 0x33, 0x44,
                                           0x02, 0x01}));
}

TEST_F(CpuTrap, rti_restores_everything_in_12_cycles_but_cannot_set_x) {
  bus.Load(0x00F7, {0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x12, 0x34});
  bus.Load(0x0200, {0x3B});  // RTI
  cpu.regs.sp = 0x00F6;
  cpu.regs.ccr = 0;  // X clear: the stacked X bit must not set it
  EXPECT_EQ(Step(cpu, bus), 12u);
  EXPECT_EQ(cpu.regs, (Registers{0x02, 0x01, 0x0304, 0x0506, 0x00FF, 0x1234, 0xBF}));
}

TEST_F(CpuTrap, interrupt_pushes_the_same_frame_sets_i_and_takes_12_cycles) {
  bus.Load(0x0200, {0x01});  // NOP, not executed: the interrupt comes first
  bus.pending_interrupt = kVectorOutputCompare4;
  cpu.regs.ccr = 0;
  EXPECT_EQ(Step(cpu, bus), 12u);
  EXPECT_EQ(cpu.regs.pc, 0x6000);
  EXPECT_EQ(cpu.regs.ccr, kFlagI);
  EXPECT_EQ(Frame(), (std::vector<uint8_t>{0, 0xBB, 0xAA, 0x11, 0x22, 0x33, 0x44, 0x02, 0x00}));
}

TEST_F(CpuTrap, masked_interrupt_waits_until_cli) {
  bus.Load(0x0200, {0x01, 0x0E, 0x01});  // NOP; CLI; NOP
  bus.pending_interrupt = kVectorOutputCompare4;
  cpu.regs.ccr = kFlagI;
  Step(cpu, bus);
  EXPECT_EQ(cpu.regs.pc, 0x0201);
  Step(cpu, bus);
  EXPECT_EQ(cpu.regs.pc, 0x0202);
  Step(cpu, bus);
  EXPECT_EQ(cpu.regs.pc, 0x6000);
}

TEST_F(CpuTrap, wai_stacks_first_then_an_interrupt_only_fetches_the_vector) {
  bus.Load(0x0200, {0x3E});  // WAI
  cpu.regs.ccr = 0;
  EXPECT_EQ(Step(cpu, bus), 14u);
  EXPECT_EQ(cpu.state, CpuState::kWaiting);
  EXPECT_EQ(cpu.regs.sp, 0x00F6);
  EXPECT_EQ(Step(cpu, bus), kIdleStepCycles);
  EXPECT_EQ(cpu.regs.pc, 0x0201);
  bus.pending_interrupt = kVectorOutputCompare4;
  Step(cpu, bus);
  EXPECT_EQ(cpu.state, CpuState::kRunning);
  EXPECT_EQ(cpu.regs.pc, 0x6000);
  EXPECT_EQ(cpu.regs.sp, 0x00F6);  // not pushed twice
  EXPECT_EQ(Frame()[8], 0x01);     // return address is after the WAI
}

TEST_F(CpuTrap, stop_with_s_clear_stops_the_cpu) {
  bus.Load(0x0200, {0xCF, 0x01});  // STOP
  cpu.regs.ccr = 0;
  Step(cpu, bus);
  EXPECT_EQ(cpu.state, CpuState::kStopped);
  Step(cpu, bus);
  EXPECT_EQ(cpu.regs.pc, 0x0201);
}

struct IllegalCase {
  std::vector<uint8_t> bytes;
  const char* what;
};

TEST_F(CpuTrap, illegal_opcodes_trap_with_the_opcode_or_prebyte_address_stacked) {
  const IllegalCase cases[] = {
      {{0x00}, "TEST outside test mode"},       {{0x41}, "unused page-1 opcode"},
      {{0x18, 0x00}, "unused $18 page opcode"}, {{0x1A, 0x8C}, "$1A page has no CPY #"},
      {{0xCD, 0x86}, "$CD page has no LDAA #"}, {{0x18, 0x18}, "prebyte after prebyte"},
  };
  for (const IllegalCase& test : cases) {
    SetUp();
    uint16_t address = 0x0200;
    for (uint8_t value : test.bytes) bus.memory[address++] = value;
    EXPECT_EQ(Step(cpu, bus), kIllegalOpcodeCycles) << test.what;
    EXPECT_EQ(cpu.regs.pc, 0x5000) << test.what;
    EXPECT_EQ(Frame()[7], 0x02) << test.what;
    EXPECT_EQ(Frame()[8], 0x00) << test.what;
    EXPECT_EQ(cpu.illegal_traps, 1u) << test.what;
    cpu.illegal_traps = 0;
  }
}

struct DaaCase {
  uint8_t a, ccr, result;
  bool carry;
};

TEST(CpuDaa, adjusts_nibbles_and_never_clears_carry) {
  const DaaCase cases[] = {
      {0x9A, 0, 0x00, true},        // both nibbles over 9
      {0x12, kFlagC, 0x72, true},   // C alone adds $60 and stays set
      {0x11, kFlagH, 0x17, false},  // H alone adds $06
      {0x0F, 0, 0x15, false},       // low nibble over 9
      {0xA5, 0, 0x05, true},        // high nibble over 9
      {0x3F, kFlagC | kFlagH, 0xA5, true},
      {0x45, 0, 0x45, false},  // already BCD: unchanged, C stays clear
  };
  for (const DaaCase& test : cases) {
    FlatBus bus;
    bus.Load(0x0100, {0x19});
    Cpu cpu;
    cpu.regs.pc = 0x0100;
    cpu.regs.a = test.a;
    cpu.regs.ccr = test.ccr;
    EXPECT_EQ(Step(cpu, bus), 2u);
    EXPECT_EQ(cpu.regs.a, test.result) << std::hex << int(test.a);
    EXPECT_EQ((cpu.regs.ccr & kFlagC) != 0, test.carry) << std::hex << int(test.a);
    EXPECT_EQ((cpu.regs.ccr & kFlagZ) != 0, test.result == 0);
  }
}

TEST(CpuDaa, decimal_addition_99_plus_1_gives_00_with_carry) {
  FlatBus bus;
  bus.Load(0x0100, {0x86, 0x99,  // LDAA #$99
                    0x8B, 0x01,  // ADDA #$01
                    0x19});      // DAA
  Cpu cpu;
  cpu.regs.pc = 0x0100;
  Step(cpu, bus);
  Step(cpu, bus);
  Step(cpu, bus);
  EXPECT_EQ(cpu.regs.a, 0x00);
  EXPECT_TRUE(cpu.regs.ccr & kFlagC);
}

TEST(CpuHalfCarry, only_the_8_bit_additions_touch_h) {
  struct Case {
    std::vector<uint8_t> code;
    bool h_after;
  };
  // A = $0F, B = $01, H set before each: additions compute H, the rest leave it.
  const Case cases[] = {
      {{0x8B, 0x01}, true},        // ADDA #1: carry out of bit 3
      {{0x8B, 0x10}, false},       // ADDA #$10: none, H cleared
      {{0x1B}, true},              // ABA
      {{0xC9, 0x10}, false},       // ADCB #$10 with B = 1: no carry from bit 3
      {{0xC3, 0x00, 0x01}, true},  // ADDD keeps H
      {{0x80, 0x01}, true},        // SUBA keeps H
      {{0x4C}, true},              // INCA keeps H
  };
  for (const Case& test : cases) {
    FlatBus bus;
    uint16_t address = 0x0100;
    for (uint8_t value : test.code) bus.memory[address++] = value;
    Cpu cpu;
    cpu.regs.pc = 0x0100;
    cpu.regs.a = 0x0F;
    cpu.regs.b = 0x01;
    cpu.regs.ccr = kFlagH;
    Step(cpu, bus);
    EXPECT_EQ((cpu.regs.ccr & kFlagH) != 0, test.h_after) << std::hex << int(test.code[0]);
  }
}

TEST(CpuCycles, counts_that_public_cores_get_wrong) {
  struct Case {
    OpcodePage page;
    uint8_t opcode;
    uint8_t cycles;
    const char* what;
  };
  const Case cases[] = {
      {OpcodePage::kPage1, 0xBC, 6, "CPX ext"},  {OpcodePage::kPage18, 0xAD, 7, "JSR ,Y"},
      {OpcodePage::kPage18, 0x6D, 7, "TST ,Y"},  {OpcodePage::kPage18, 0x69, 7, "ROL ,Y"},
      {OpcodePage::kPage1, 0x3F, 14, "SWI"},     {OpcodePage::kPage1, 0x3E, 14, "WAI"},
      {OpcodePage::kPage1, 0x3B, 12, "RTI"},     {OpcodePage::kPage1, 0x26, 3, "BNE"},
      {OpcodePage::kPage1, 0x14, 6, "BSET dir"}, {OpcodePage::kPage1, 0x1C, 7, "BSET ,X"},
      {OpcodePage::kPage18, 0x1C, 8, "BSET ,Y"}, {OpcodePage::kPage1, 0x13, 6, "BRCLR dir"},
      {OpcodePage::kPage1, 0x1F, 7, "BRCLR ,X"}, {OpcodePage::kPage18, 0x1F, 8, "BRCLR ,Y"},
      {OpcodePage::kPage1, 0x3D, 10, "MUL"},     {OpcodePage::kPage1, 0x02, 41, "IDIV"},
      {OpcodePage::kPage1, 0x03, 41, "FDIV"},    {OpcodePage::kPage1, 0x8F, 3, "XGDX"},
      {OpcodePage::kPage18, 0x8F, 4, "XGDY"},    {OpcodePage::kPage1A, 0xB3, 7, "CPD ext"},
      {OpcodePage::kPageCD, 0xEF, 6, "STX ,Y"},  {OpcodePage::kPage18, 0x3C, 5, "PSHY"},
      {OpcodePage::kPage18, 0x38, 6, "PULY"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Decode(test.page, test.opcode).cycles, test.cycles) << test.what;
  }
}

}  // namespace
}  // namespace morva::sim

namespace morva::sim {
namespace {

TEST(CpuMemoryOrder, stores_and_pushes_are_high_byte_first_in_memory) {
  testing::FlatBus bus;
  bus.Load(0x0100, {0xFD, 0x00, 0x40,        // STD $0040
                    0xCD, 0xEF, 0x02,        // STX 2,Y
                    0x18, 0xFF, 0x00, 0x44,  // STY $0044
                    0x9F, 0x46,              // STS $46
                    0x3C,                    // PSHX
                    0x36,                    // PSHA
                    0x33});                  // PULB
  Cpu cpu;
  cpu.regs = Registers{0x12, 0x34, 0x5678, 0x0040, 0x00FF, 0x0100, 0};
  for (int i = 0; i < 7; ++i) Step(cpu, bus);
  EXPECT_EQ(bus.memory[0x40], 0x12);
  EXPECT_EQ(bus.memory[0x41], 0x34);
  EXPECT_EQ(bus.memory[0x42], 0x56);
  EXPECT_EQ(bus.memory[0x43], 0x78);
  EXPECT_EQ(bus.memory[0x44], 0x00);
  EXPECT_EQ(bus.memory[0x45], 0x40);
  EXPECT_EQ(bus.memory[0x46], 0x00);
  EXPECT_EQ(bus.memory[0x47], 0xFF);
  // PSHX leaves X high at SP+1; PSHA then PULB moves A to B.
  EXPECT_EQ(bus.memory[0xFE], 0x56);
  EXPECT_EQ(bus.memory[0xFF], 0x78);
  EXPECT_EQ(cpu.regs.b, 0x12);
  EXPECT_EQ(cpu.regs.sp, 0x00FD);
}

}  // namespace
}  // namespace morva::sim
