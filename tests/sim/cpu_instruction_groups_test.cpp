// One instruction per case, stepped once from $0100: registers, flags and E cycles.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "cpu_test_bus.h"

namespace morva::sim {
namespace {

using testing::FlatBus;

// Checks single CPU instructions against a table: a row gives the machine code, the registers
// before, and the registers, flags and cycles expected after one Step. The parameterized test
// turns each row into a test of its own with a new FlatBus and Cpu, so no state passes between
// rows. The code goes to $0100 and three data bytes to $0050, where the memory forms find their
// operands. The one-letter masks are OR-ed into the last register column, so N | C is a complete
// CCR value with the other six flags clear.
constexpr uint8_t S = kFlagS, X = kFlagX, H = kFlagH, I = kFlagI, N = kFlagN, Z = kFlagZ,
                  V = kFlagV, C = kFlagC;

// Rows are filled by position, so the fields must keep this order. Both register sets are
// complete: a value the instruction leaves alone is repeated in `after`. CMPA equal, for example,
// starts and ends with A = $42 and changes only flags and PC.
struct StepCase {
  // Becomes the readable part of the generated test name and has no effect on execution.
  const char* name;
  // Holds any prebyte and all operand bytes. The longest form here has five: BRSET ,Y with
  // prebyte, opcode, offset, mask and displacement.
  std::vector<uint8_t> code;  // at $0100
  Registers before;           // pc is set to $0100
  // PC is the full address after the step: $0100 plus the length for straight-line code, so the
  // two bytes of LDAA #$80 give $0102, or else the target of the branch, jump or return.
  Registers after;
  // Covers the whole instruction, prebyte included: CPX # takes 4, and CPY #, the same compare
  // behind a $18 prebyte, takes 5.
  unsigned cycles;
};

//                              a     b     x       y       sp      pc      ccr
const StepCase kCases[] = {
    // Loads, stores and logic: N, Z from the value, V cleared, C kept.
    {"LDAA #$80",
     {0x86, 0x80},
     {0, 0, 0, 0, 0xFF, 0, V | C},
     {0x80, 0, 0, 0, 0xFF, 0x102, N | C},
     2},
    {"LDAB #0", {0xC6, 0x00}, {0, 5, 0, 0, 0xFF, 0, N}, {0, 0, 0, 0, 0xFF, 0x102, Z}, 2},
    {"LDD #$8001", {0xCC, 0x80, 0x01}, {}, {0x80, 0x01, 0, 0, 0, 0x103, S | X | I | N}, 3},
    {"LDX ,X", {0xEE, 0x10}, {0, 0, 0x0040, 0, 0, 0, 0}, {0, 0, 0x1234, 0, 0, 0x102, 0}, 5},
    {"ANDA #$0F", {0x84, 0x0F}, {0xF0, 0, 0, 0, 0, 0, V}, {0, 0, 0, 0, 0, 0x102, Z}, 2},
    {"EORB #$FF", {0xC8, 0xFF}, {0, 0x0F, 0, 0, 0, 0, 0}, {0, 0xF0, 0, 0, 0, 0x102, N}, 2},
    {"ORAA dir", {0x9A, 0x50}, {0x01, 0, 0, 0, 0, 0, 0}, {0x13, 0, 0, 0, 0, 0x102, 0}, 3},
    {"BITA #$80", {0x85, 0x80}, {0x7F, 0, 0, 0, 0, 0, 0}, {0x7F, 0, 0, 0, 0, 0x102, Z}, 2},
    {"TAB", {0x16}, {0x80, 0, 0, 0, 0, 0, V}, {0x80, 0x80, 0, 0, 0, 0x101, N}, 2},
    // 8-bit arithmetic with H from bit 3.
    {"ADDA overflow",
     {0x8B, 0x01},
     {0x7F, 0, 0, 0, 0, 0, 0},
     {0x80, 0, 0, 0, 0, 0x102, H | N | V},
     2},
    {"ADDA carry", {0x8B, 0x01}, {0xFF, 0, 0, 0, 0, 0, 0}, {0x00, 0, 0, 0, 0, 0x102, H | Z | C}, 2},
    {"ADCA with C", {0x89, 0x10}, {0x01, 0, 0, 0, 0, 0, C}, {0x12, 0, 0, 0, 0, 0x102, 0}, 2},
    {"ABA", {0x1B}, {0x08, 0x08, 0, 0, 0, 0, 0}, {0x10, 0x08, 0, 0, 0, 0x101, H}, 2},
    {"SUBA borrow keeps H",
     {0x80, 0x01},
     {0x00, 0, 0, 0, 0, 0, H},
     {0xFF, 0, 0, 0, 0, 0x102, H | N | C},
     2},
    {"SUBA overflow", {0x80, 0x01}, {0x80, 0, 0, 0, 0, 0, 0}, {0x7F, 0, 0, 0, 0, 0x102, V}, 2},
    {"SBCA with C", {0x82, 0x05}, {0x10, 0, 0, 0, 0, 0, C}, {0x0A, 0, 0, 0, 0, 0x102, 0}, 2},
    {"CMPA equal", {0x81, 0x42}, {0x42, 0, 0, 0, 0, 0, N}, {0x42, 0, 0, 0, 0, 0x102, Z}, 2},
    {"CBA", {0x11}, {0x01, 0x02, 0, 0, 0, 0, 0}, {0x01, 0x02, 0, 0, 0, 0x101, N | C}, 2},
    {"SBA", {0x10}, {0x05, 0x03, 0, 0, 0, 0, 0}, {0x02, 0x03, 0, 0, 0, 0x101, 0}, 2},
    // One-operand operations.
    {"NEGA $80", {0x40}, {0x80, 0, 0, 0, 0, 0, 0}, {0x80, 0, 0, 0, 0, 0x101, N | V | C}, 2},
    {"NEGB 0", {0x50}, {0, 0, 0, 0, 0, 0, C}, {0, 0, 0, 0, 0, 0x101, Z}, 2},
    {"COMA", {0x43}, {0x55, 0, 0, 0, 0, 0, V}, {0xAA, 0, 0, 0, 0, 0x101, N | C}, 2},
    {"ASLA", {0x48}, {0x81, 0, 0, 0, 0, 0, 0}, {0x02, 0, 0, 0, 0, 0x101, V | C}, 2},
    {"ASRA", {0x47}, {0x81, 0, 0, 0, 0, 0, 0}, {0xC0, 0, 0, 0, 0, 0x101, N | C}, 2},
    {"LSRA", {0x44}, {0x01, 0, 0, 0, 0, 0, N}, {0x00, 0, 0, 0, 0, 0x101, Z | V | C}, 2},
    {"ROLA through C", {0x49}, {0x80, 0, 0, 0, 0, 0, C}, {0x01, 0, 0, 0, 0, 0x101, V | C}, 2},
    {"RORB through C", {0x56}, {0, 0x01, 0, 0, 0, 0, C}, {0, 0x80, 0, 0, 0, 0x101, N | C}, 2},
    {"INCA overflow", {0x4C}, {0x7F, 0, 0, 0, 0, 0, C}, {0x80, 0, 0, 0, 0, 0x101, N | V | C}, 2},
    {"DECA overflow", {0x4A}, {0x80, 0, 0, 0, 0, 0, 0}, {0x7F, 0, 0, 0, 0, 0x101, V}, 2},
    {"TSTA", {0x4D}, {0, 0, 0, 0, 0, 0, V | C}, {0, 0, 0, 0, 0, 0x101, Z}, 2},
    {"CLRB", {0x5F}, {0, 9, 0, 0, 0, 0, N | V | C}, {0, 0, 0, 0, 0, 0x101, Z}, 2},
    {"INC ext", {0x7C, 0x00, 0x50}, {}, {0, 0, 0, 0, 0, 0x103, S | X | I}, 6},
    {"ROL ,Y", {0x18, 0x69, 0x00}, {0, 0, 0, 0x0050, 0, 0, C}, {0, 0, 0, 0x50, 0, 0x103, 0}, 7},
    {"TST ,Y", {0x18, 0x6D, 0x01}, {0, 0, 0, 0x0050, 0, 0, V}, {0, 0, 0, 0x50, 0, 0x103, 0}, 7},
    // 16-bit arithmetic and compares (H untouched).
    {"ADDD carry",
     {0xC3, 0x80, 0x00},
     {0x80, 0, 0, 0, 0, 0, H},
     {0, 0, 0, 0, 0, 0x103, H | Z | V | C},
     4},
    {"SUBD borrow",
     {0x83, 0x00, 0x01},
     {0, 0, 0, 0, 0, 0, 0},
     {0xFF, 0xFF, 0, 0, 0, 0x103, N | C},
     4},
    {"CPD #",
     {0x1A, 0x83, 0x10, 0x00},
     {0x0F, 0xFF, 0, 0, 0, 0, 0},
     {0x0F, 0xFF, 0, 0, 0, 0x104, N | C},
     5},
    {"CPX # 16 bits",
     {0x8C, 0x02, 0x00},
     {0, 0, 0x0100, 0, 0, 0, 0},
     {0, 0, 0x100, 0, 0, 0x103, N | C},
     4},
    {"CPX # overflow",
     {0x8C, 0x00, 0x01},
     {0, 0, 0x8000, 0, 0, 0, 0},
     {0, 0, 0x8000, 0, 0, 0x103, V},
     4},
    {"CPX ext", {0xBC, 0x00, 0x50}, {0, 0, 0x1234, 0, 0, 0, 0}, {0, 0, 0x1234, 0, 0, 0x103, Z}, 6},
    {"CPY #",
     {0x18, 0x8C, 0x12, 0x34},
     {0, 0, 0, 0x1234, 0, 0, N},
     {0, 0, 0, 0x1234, 0, 0x104, Z},
     5},
    {"CPY ,X ($1A)",
     {0x1A, 0xAC, 0x00},
     {0, 0, 0x50, 0x1235, 0, 0, 0},
     {0, 0, 0x50, 0x1235, 0, 0x103, 0},
     7},
    {"CPX ,Y ($CD)",
     {0xCD, 0xAC, 0x00},
     {0, 0, 0x1233, 0x50, 0, 0, 0},
     {0, 0, 0x1233, 0x50, 0, 0x103, N | C},
     7},
    {"CPD ,Y ($CD)",
     {0xCD, 0xA3, 0x00},
     {0x12, 0x34, 0, 0x50, 0, 0, 0},
     {0x12, 0x34, 0, 0x50, 0, 0x103, Z},
     7},
    {"LDY ,X ($1A)",
     {0x1A, 0xEE, 0x00},
     {0, 0, 0x50, 0, 0, 0, 0},
     {0, 0, 0x50, 0x1234, 0, 0x103, 0},
     6},
    {"LDX ,Y ($CD)",
     {0xCD, 0xEE, 0x00},
     {0, 0, 0, 0x50, 0, 0, Z},
     {0, 0, 0x1234, 0x50, 0, 0x103, 0},
     6},
    {"ASLD", {0x05}, {0x80, 0x01, 0, 0, 0, 0, 0}, {0x00, 0x02, 0, 0, 0, 0x101, V | C}, 3},
    {"LSRD", {0x04}, {0x00, 0x01, 0, 0, 0, 0, N}, {0, 0, 0, 0, 0, 0x101, Z | V | C}, 3},
    // Index and stack registers.
    {"INX to zero", {0x08}, {0, 0, 0xFFFF, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0x101, Z}, 3},
    {"DEY", {0x18, 0x09}, {0, 0, 0, 0x0001, 0, 0, 0}, {0, 0, 0, 0, 0, 0x102, Z}, 4},
    {"ABX unsigned", {0x3A}, {0, 0xFF, 0x0001, 0, 0, 0, 0}, {0, 0xFF, 0x0100, 0, 0, 0x101, 0}, 3},
    {"ABY", {0x18, 0x3A}, {0, 0x80, 0, 0x0080, 0, 0, 0}, {0, 0x80, 0, 0x0100, 0, 0x102, 0}, 4},
    {"TSX", {0x30}, {0, 0, 0, 0, 0x00FF, 0, 0}, {0, 0, 0x0100, 0, 0x00FF, 0x101, 0}, 3},
    {"TSY", {0x18, 0x30}, {0, 0, 0, 0, 0x00C7, 0, 0}, {0, 0, 0, 0x00C8, 0x00C7, 0x102, 0}, 4},
    {"TXS", {0x35}, {0, 0, 0x0100, 0, 0, 0, 0}, {0, 0, 0x0100, 0, 0x00FF, 0x101, 0}, 3},
    {"TYS", {0x18, 0x35}, {0, 0, 0, 0x0000, 0x50, 0, 0}, {0, 0, 0, 0, 0xFFFF, 0x102, 0}, 4},
    {"XGDX no flags", {0x8F}, {0x12, 0x34, 0x0000, 0, 0, 0, N}, {0, 0, 0x1234, 0, 0, 0x101, N}, 3},
    {"XGDY no flags",
     {0x18, 0x8F},
     {0x00, 0x00, 0, 0x8000, 0, 0, 0},
     {0x80, 0x00, 0, 0, 0, 0x102, 0},
     4},
    {"INS", {0x31}, {0, 0, 0, 0, 0xFFFF, 0, 0}, {0, 0, 0, 0, 0, 0x101, 0}, 3},
    {"PSHX", {0x3C}, {0, 0, 0xABCD, 0, 0x00FF, 0, 0}, {0, 0, 0xABCD, 0, 0x00FD, 0x101, 0}, 4},
    {"PULY", {0x18, 0x38}, {0, 0, 0, 0, 0x004F, 0, 0}, {0, 0, 0, 0x1234, 0x0051, 0x102, 0}, 6},
    // Condition codes.
    {"TAP cannot set X", {0x06}, {0xFF, 0, 0, 0, 0, 0, 0}, {0xFF, 0, 0, 0, 0, 0x101, 0xBF}, 2},
    {"TAP clears X", {0x06}, {0x00, 0, 0, 0, 0, 0, X}, {0, 0, 0, 0, 0, 0x101, 0}, 2},
    {"TPA", {0x07}, {0, 0, 0, 0, 0, 0, S | N}, {0x88, 0, 0, 0, 0, 0x101, S | N}, 2},
    {"SEC keeps V", {0x0D}, {0, 0, 0, 0, 0, 0, V}, {0, 0, 0, 0, 0, 0x101, V | C}, 2},
    {"CLI", {0x0E}, {0, 0, 0, 0, 0, 0, I}, {0, 0, 0, 0, 0, 0x101, 0}, 2},
    {"STOP with S is NOP", {0xCF}, {0, 0, 0, 0, 0, 0, S}, {0, 0, 0, 0, 0, 0x101, S}, 2},
    {"NOP", {0x01}, {}, {0, 0, 0, 0, 0, 0x101, S | X | I}, 2},
    // Multiply and divide.
    {"MUL C from bit 7 of B",
     {0x3D},
     {0x0C, 0x0C, 0, 0, 0, 0, 0},
     {0x00, 0x90, 0, 0, 0, 0x101, C},
     10},
    {"MUL no C", {0x3D}, {0x80, 0x02, 0, 0, 0, 0, C}, {0x01, 0x00, 0, 0, 0, 0x101, 0}, 10},
    {"IDIV", {0x02}, {0x00, 100, 7, 0, 0, 0, V | C}, {0, 2, 14, 0, 0, 0x101, 0}, 41},
    {"IDIV zero quotient", {0x02}, {0x00, 5, 10, 0, 0, 0, 0}, {0, 5, 0, 0, 0, 0x101, Z}, 41},
    {"IDIV by zero", {0x02}, {0x12, 0x34, 0, 0, 0, 0, Z}, {0x12, 0x34, 0xFFFF, 0, 0, 0x101, C}, 41},
    {"FDIV", {0x03}, {0x00, 0x01, 0x0003, 0, 0, 0, 0}, {0x00, 0x01, 0x5555, 0, 0, 0x101, 0}, 41},
    {"FDIV half", {0x03}, {0x40, 0x00, 0x8000, 0, 0, 0, 0}, {0, 0, 0x8000, 0, 0, 0x101, 0}, 41},
    {"FDIV overflow",
     {0x03},
     {0x80, 0x00, 0x8000, 0, 0, 0, 0},
     {0x80, 0, 0xFFFF, 0, 0, 0x101, V},
     41},
    {"FDIV by zero", {0x03}, {0x00, 0x01, 0, 0, 0, 0, 0}, {0, 1, 0xFFFF, 0, 0, 0x101, V | C}, 41},
    // Branches: 3 cycles taken or not; displacement from the next instruction.
    {"BRA back", {0x20, 0xFE}, {}, {0, 0, 0, 0, 0, 0x100, S | X | I}, 3},
    {"BEQ not taken", {0x27, 0x10}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0x102, 0}, 3},
    {"BHI taken", {0x22, 0x10}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0x112, 0}, 3},
    {"BLS on Z", {0x23, 0x10}, {0, 0, 0, 0, 0, 0, Z}, {0, 0, 0, 0, 0, 0x112, Z}, 3},
    {"BGE N=V", {0x2C, 0x10}, {0, 0, 0, 0, 0, 0, N | V}, {0, 0, 0, 0, 0, 0x112, N | V}, 3},
    {"BLT N!=V", {0x2D, 0x10}, {0, 0, 0, 0, 0, 0, V}, {0, 0, 0, 0, 0, 0x112, V}, 3},
    {"BGT not on Z", {0x2E, 0x10}, {0, 0, 0, 0, 0, 0, Z}, {0, 0, 0, 0, 0, 0x102, Z}, 3},
    {"BLE on N", {0x2F, 0x10}, {0, 0, 0, 0, 0, 0, N}, {0, 0, 0, 0, 0, 0x112, N}, 3},
    {"BRN", {0x21, 0x10}, {}, {0, 0, 0, 0, 0, 0x102, S | X | I}, 3},
    {"BSR", {0x8D, 0x10}, {0, 0, 0, 0, 0x00FF, 0, 0}, {0, 0, 0, 0, 0x00FD, 0x112, 0}, 6},
    {"JSR ,Y",
     {0x18, 0xAD, 0x10},
     {0, 0, 0, 0x0200, 0x00FF, 0, 0},
     {0, 0, 0, 0x200, 0x00FD, 0x210, 0},
     7},
    {"JSR dir", {0x9D, 0x80}, {0, 0, 0, 0, 0x00FF, 0, 0}, {0, 0, 0, 0, 0x00FD, 0x0080, 0}, 5},
    {"JMP ,X", {0x6E, 0x05}, {0, 0, 0x0300, 0, 0, 0, 0}, {0, 0, 0x300, 0, 0, 0x305, 0}, 3},
    {"RTS", {0x39}, {0, 0, 0, 0, 0x0050, 0, 0}, {0, 0, 0, 0, 0x0052, 0x3456, 0}, 5},
    // Bit operations: 6/7/8 cycles; BRSET/BRCLR displacement after the whole instruction.
    {"BSET dir", {0x14, 0x50, 0x80}, {0, 0, 0, 0, 0, 0, Z | V}, {0, 0, 0, 0, 0, 0x103, N}, 6},
    {"BCLR ,X", {0x1D, 0x00, 0xFF}, {0, 0, 0x50, 0, 0, 0, N}, {0, 0, 0x50, 0, 0, 0x103, Z}, 7},
    {"BSET ,Y",
     {0x18, 0x1C, 0x00, 0x01},
     {0, 0, 0, 0x50, 0, 0, 0},
     {0, 0, 0, 0x50, 0, 0x104, 0},
     8},
    {"BRSET dir taken", {0x12, 0x50, 0x12, 0x05}, {}, {0, 0, 0, 0, 0, 0x109, S | X | I}, 6},
    {"BRSET dir not taken", {0x12, 0x50, 0x03, 0x05}, {}, {0, 0, 0, 0, 0, 0x104, S | X | I}, 6},
    {"BRCLR ,X taken",
     {0x1F, 0x00, 0x01, 0x10},
     {0, 0, 0x50, 0, 0, 0, 0},
     {0, 0, 0x50, 0, 0, 0x114, 0},
     7},
    {"BRSET ,Y taken",
     {0x18, 0x1E, 0x01, 0x34, 0xFB},
     {0, 0, 0, 0x50, 0, 0, 0},
     {0, 0, 0, 0x50, 0, 0x100, 0},
     8},
    {"BRCLR ,Y not taken",
     {0x18, 0x1F, 0x00, 0x10, 0x7F},
     {0, 0, 0, 0x50, 0, 0, 0},
     {0, 0, 0, 0x50, 0, 0x105, 0},
     8},
};

// Needs no members, since the test body builds its own bus and CPU; the base class supplies
// GetParam().
class InstructionStep : public ::testing::TestWithParam<StepCase> {};

// The checks are all EXPECT, so one run reports each register that differs instead of stopping at
// the first.
TEST_P(InstructionStep, registers_flags_and_cycles_match) {
  const StepCase& test = GetParam();
  FlatBus bus;
  // Data the memory forms read: $0050 = $12 $34, $0051 = $34 $56 (RTS/PULY read $0051-2).
  bus.Load(0x0050, {0x12, 0x34, 0x56});
  uint16_t address = 0x0100;
  // Load() takes an initializer_list, which cannot be made from the row's vector, so the bytes are
  // copied one by one.
  for (uint8_t value : test.code) bus.memory[address++] = value;
  Cpu cpu;
  cpu.regs = test.before;
  // Must come after the copy of test.before, which also overwrites PC, with 0 in the rows that
  // spell it out.
  cpu.regs.pc = 0x0100;
  const unsigned cycles = Step(cpu, bus);
  // For BRA back, $0102 - 2 returns to $0100 and PC looks untouched; the 3 cycles are what shows
  // that the branch ran.
  EXPECT_EQ(cycles, test.cycles);
  // The running total of a new Cpu starts at 0, so after one step it equals the returned count.
  // This catches cycles that are returned but not added up.
  EXPECT_EQ(cpu.cycles, test.cycles);
  const Registers& got = cpu.regs;
  // A is the high half of D in the 16-bit operations. ADDD carry computes $8000 + $8000 = $10000,
  // which leaves A and B at 0 and sets Z, V and C.
  EXPECT_EQ(got.a, test.after.a);
  // MUL puts the low product byte here: $0C * $0C = $0090 gives A = 0 and B = $90, and C is set
  // because bit 7 of B is.
  EXPECT_EQ(got.b, test.after.b);
  // Divisions leave the quotient in X and the remainder in D. IDIV of 100 by 7 gives X = 14 and B
  // = 2. FDIV scales the numerator by 65536 first, so 1 / 3 becomes 65536 / 3 = $5555, remainder
  // 1.
  EXPECT_EQ(got.x, test.after.x);
  // The prebyte decides which index register is the operand and which the pointer. CPY ,X ($1A)
  // compares Y = $1235 with the $1234 that X points at; the difference of 1 sets no flag and Y
  // stays as it was.
  EXPECT_EQ(got.y, test.after.y);
  // SP points at the next free byte, so TSX yields SP + 1 ($00FF gives $0100) and TXS takes the 1
  // off again. TYS with Y = 0 wraps to $FFFF.
  EXPECT_EQ(got.sp, test.after.sp);
  // Branch displacements are signed: BRSET ,Y taken ends at $0105, and $FB is -5, which leads back
  // to $0100.
  EXPECT_EQ(got.pc, test.after.pc);
  // All eight bits are compared, so flags that must survive count too: SUBA borrow computes $00 -
  // $01 = $FF, which sets N and C, and still expects the H it started with. The cast to int makes
  // the stream print a number rather than a character.
  EXPECT_EQ(got.ccr, test.after.ccr) << "CCR got " << std::hex << int(got.ccr);
}

// Row positions end up in the test names, so inserting a row in the middle of kCases renames the
// tests after it.
INSTANTIATE_TEST_SUITE_P(Cpu, InstructionStep, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             // Test names may not contain spaces or punctuation, so LDAA #$80
                             // turns into LDAA___80. The cast is needed because std::isalnum is
                             // undefined for negative char values.
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           // The index keeps names unique, as gtest requires, even if two rows
                           // differ only in replaced characters. The first row becomes
                           // LDAA___80_0.
                           return name + "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace morva::sim
