// The cycle arithmetic: each instruction's E cycles as the reference manual gives them,
// branches taken and not taken, and the counter's sum, last step and reset.
#include "debugger/cycle_counter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "assembler/opcode_cycles.h"

namespace morva {
namespace {

struct CycleCase {
  const char* name;
  std::vector<uint8_t> bytes;
  unsigned taken;
  unsigned not_taken;
};

TEST(CycleCounter, each_instruction_takes_its_cycles_taken_or_not) {
  const CycleCase cases[] = {
      {"NOP", {0x01}, 2, 2},
      {"LDAA #", {0x86, 0x01}, 2, 2},
      {"LDAA dir", {0x96, 0x01}, 3, 3},
      {"LDAA ext", {0xB6, 0x10, 0x00}, 4, 4},
      {"LDAA ,X", {0xA6, 0x00}, 4, 4},
      {"LDAA ,Y", {0x18, 0xA6, 0x00}, 5, 5},
      {"LDY #", {0x18, 0xCE, 0x00, 0x00}, 4, 4},
      {"LDY ,X", {0x1A, 0xEE, 0x00}, 6, 6},
      {"CPD ,Y", {0xCD, 0xA3, 0x00}, 7, 7},
      {"STX ,Y", {0xCD, 0xEF, 0x00}, 6, 6},
      {"INX", {0x08}, 3, 3},
      {"INY", {0x18, 0x08}, 4, 4},
      {"MUL", {0x3D}, 10, 10},
      {"IDIV", {0x02}, 41, 41},
      {"BNE", {0x26, 0xFC}, 3, 3},
      {"BRA", {0x20, 0xFE}, 3, 3},
      {"BRN", {0x21, 0x00}, 3, 3},
      {"BSR", {0x8D, 0x10}, 6, 6},
      {"BRSET dir", {0x12, 0x00, 0x01, 0xFC}, 6, 6},
      {"BRCLR ,X", {0x1F, 0x2E, 0x80, 0xFC}, 7, 7},
      {"BRSET ,Y", {0x18, 0x1E, 0x2E, 0x80, 0xFC}, 8, 8},
      {"BSET ,Y", {0x18, 0x1C, 0x00, 0x01}, 8, 8},
      {"JSR dir", {0x9D, 0x10}, 5, 5},
      {"JSR ext", {0xBD, 0xC0, 0x00}, 6, 6},
      {"JMP ext", {0x7E, 0xC0, 0x00}, 3, 3},
      {"RTS", {0x39}, 5, 5},
      {"RTI", {0x3B}, 12, 12},
      {"SWI", {0x3F}, 14, 14},
      {"PULY", {0x18, 0x38}, 6, 6},
  };
  for (const CycleCase& c : cases) {
    EXPECT_EQ(InstructionCycles(c.bytes, true), c.taken) << c.name << " taken";
    EXPECT_EQ(InstructionCycles(c.bytes, false), c.not_taken) << c.name << " not taken";
  }
}

TEST(CycleCounter, bytes_that_start_no_instruction_take_nothing) {
  EXPECT_EQ(InstructionCycles(std::vector<uint8_t>{0x41}, false), 0u);
  EXPECT_EQ(InstructionCycles(std::vector<uint8_t>{0x18}, false), 0u);
  EXPECT_EQ(InstructionCycles(std::vector<uint8_t>{0x1A, 0x08}, false), 0u);
  EXPECT_EQ(InstructionCycles({}, false), 0u);
}

TEST(CycleCounter, every_opcode_of_the_table_has_a_count) {
  for (const DecodedOpcode& opcode : kDecodedOpcodes) {
    std::vector<uint8_t> bytes;
    if (opcode.prebyte != 0) bytes.push_back(opcode.prebyte);
    bytes.push_back(opcode.opcode);
    bytes.resize(opcode.length, 0);
    const unsigned cycles = InstructionCycles(bytes, false);
    EXPECT_GE(cycles, 2u) << OpcodeTable[opcode.row].mnemonic;
    EXPECT_LE(cycles, 41u) << OpcodeTable[opcode.row].mnemonic;
  }
}

TEST(CycleCounter, a_loop_adds_up_and_a_reset_starts_from_zero) {
  // LDAB #3 ; LOOP DECB ; BNE LOOP: 2 + 3 × (2 + 3) = 17 cycles.
  const std::vector<uint8_t> ldab{0xC6, 0x03}, decb{0x5A}, bne{0x26, 0xFD};
  CycleCounter counter;
  EXPECT_EQ(counter.total, 0u);
  EXPECT_EQ(counter.last, 0u);
  CountStep(counter, InstructionCycles(ldab, false));
  for (int pass = 0; pass < 3; ++pass) {
    CountStep(counter, InstructionCycles(decb, false));
    CountStep(counter, InstructionCycles(bne, pass < 2));
  }
  EXPECT_EQ(counter.total, 17u);
  EXPECT_EQ(counter.last, 3u);
  ResetCycles(counter);
  EXPECT_EQ(counter.total, 0u);
  EXPECT_EQ(counter.last, 0u);
  CountStep(counter, 41);
  EXPECT_EQ(counter.total, 41u);
}

// A run at full speed: the timer's ticks between the go routine's two readings, less
// its own cycles around the program (27 from the reading at the start to the program's
// first instruction: LDD 5, STD 4, INS 3, INS 3, RTI 12; then SWI 14 or an interrupt's
// 12, and the pseudo-vector's JMP 3, to the reading at the stop), times the prescaler;
// unknown once TOF says the timer wrapped.
TEST(CycleCounter, a_run_counts_the_timer_less_the_go_routines_own_cycles) {
  struct Case {
    const char* name;
    RunTimer timer;
    StopEntry entry;
    std::optional<uint64_t> cycles;
    bool exact;
  };
  const Case cases[] = {
      {"breakpoint", {0x0010, 0x0010 + 44 + 1002, 0x00, 0x00}, StopEntry::kSwi, 1002, true},
      {"stop request", {0x0010, 0x0010 + 42 + 500, 0x00, 0x00}, StopEntry::kInterrupt, 500, true},
      {"other flags", {0x0100, 0x0100 + 44, 0x40, 0xF0}, StopEntry::kSwi, 0, true},
      {"wrapped", {0x0010, 0x0005, 0x80, 0x00}, StopEntry::kSwi, std::nullopt, true},
      {"wrapped twice", {0x0010, 0x2000, 0xC0, 0x00}, StopEntry::kSwi, std::nullopt, true},
      {"prescaled by 4", {0x0010, 0x0010 + 1000, 0x00, 0xF1}, StopEntry::kSwi, 4000 - 44, false},
      {"prescaled by 16", {0x0010, 0x0010 + 1000, 0x00, 0x03}, StopEntry::kSwi, 16000 - 44, false},
      {"shorter than the overhead", {0x0010, 0x0012, 0x00, 0x03}, StopEntry::kSwi, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RunCount> count = RunCycles(c.timer, c.entry);
    ASSERT_EQ(count.has_value(), c.cycles.has_value());
    if (!count) continue;
    EXPECT_EQ(count->cycles, *c.cycles);
    EXPECT_EQ(count->exact, c.exact);
  }
}

TEST(CycleCounter, a_run_adds_to_the_total_and_is_no_step) {
  CycleCounter counter;
  CountStep(counter, 5);
  CountRun(counter, RunCount{1002, true});
  EXPECT_EQ(counter.total, 1007u);
  EXPECT_EQ(counter.last, 0u);
  EXPECT_FALSE(counter.approximate);
  CountRun(counter, RunCount{16000, false});
  EXPECT_EQ(counter.total, 17007u);
  EXPECT_TRUE(counter.approximate);
  CountStep(counter, 2);
  EXPECT_TRUE(counter.approximate);  // until a reset
  ResetCycles(counter);
  EXPECT_FALSE(counter.approximate);
}

}  // namespace
}  // namespace morva
