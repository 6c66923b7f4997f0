// Stepping a program that uses every instruction class with the step engine gives the
// same registers, line after line, as the 68HC11 running it on its own. The talker here
// is the simulator's CPU executing each record in an execute buffer followed by the two
// return jumps, as the talker on the chip does; no serial line is involved.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cpu.h"
#include "debugger/listing_lines.h"
#include "debugger_fixture.h"

namespace morva::testing {
namespace {

constexpr uint16_t kExecuteBuffer = 0x00A0;
constexpr uint16_t kTakenEntry = 0xB679;
constexpr uint16_t kNextEntry = 0xB684;
constexpr uint16_t kTalkerStack = 0x00C8;
constexpr int kInstructionLimit = 10000;

struct FlatBus : sim::Bus {
  std::array<uint8_t, 0x10000> memory{};
  uint8_t Read(uint16_t address) override { return memory[address]; }
  void Write(uint16_t address, uint8_t value) override { memory[address] = value; }
};

// The talker's "I" command on a simulated chip: the user's registers persist in the
// CPU between records, the stack pointer is the talker's.
class ChipTalker : public StepTalker {
 public:
  explicit ChipTalker(const FlatBus& image) : bus_(image) {}

  int ExecuteInstruction(const InstructionRecord& record, TalkerRegisters& reply) override {
    uint16_t position = kExecuteBuffer;
    for (int i = 0; i < record.count; ++i) bus_.memory[position++] = record.bytes[i];
    for (uint16_t entry : {kNextEntry, kTakenEntry}) {
      bus_.memory[position++] = 0x7E;
      bus_.memory[position++] = static_cast<uint8_t>(entry >> 8);
      bus_.memory[position++] = static_cast<uint8_t>(entry);
    }
    cpu_.regs.pc = kExecuteBuffer;
    cpu_.regs.sp = kTalkerStack;
    for (int i = 0; i < kInstructionLimit; ++i) {
      sim::Step(cpu_, bus_);
      if (cpu_.regs.pc != kNextEntry && cpu_.regs.pc != kTakenEntry) continue;
      reply.result_letter = cpu_.regs.pc == kTakenEntry ? kResultTaken : kResultNext;
      reply.ccr = cpu_.regs.ccr;
      reply.a = cpu_.regs.a;
      reply.b = cpu_.regs.b;
      reply.x = cpu_.regs.x;
      reply.y = cpu_.regs.y;
      return 0;
    }
    return -1;
  }
  int ResetTarget(uint8_t) override { return 0; }

 private:
  FlatBus bus_;
  sim::Cpu cpu_;
};

// Lines of the listing, one per source line (the source is in the comments).
const std::vector<std::string> kProgram = {
    "",                 // 1        ORG  $B600
    "B600 8601",        // 2        LDAA #1
    "B602 2701",        // 3        BEQ  *+3        not taken
    "B604 4F",          // 4        CLRA
    "B605 2701",        // 5        BEQ  SKIP       taken
    "B607 4C",          // 6        INCA
    "B608 CE0050",      // 7  SKIP  LDX  #$50
    "B60B 8655",        // 8        LDAA #$55
    "B60D A700",        // 9        STAA 0,X
    "B60F 12500102",    // 10       BRSET $50 #1 BITS   taken
    "B613 01",          // 11       NOP
    "B614 01",          // 12       NOP
    "B615 18CE0050",    // 13 BITS  LDY  #$50
    "B619 181E000201",  // 14       BRSET 0,Y #2 *+6   not taken
    "B61E 01",          // 15       NOP
    "B61F BDB660",      // 16       JSR  SUB1
    "B622 C603",        // 17       LDAB #3
    "B624 5A",          // 18 LOOP  DECB
    "B625 26FD",        // 19       BNE  LOOP
    "B627 2003",        // 20       BRA  FWD
    "B629 7EB630",      // 21 BACK  JMP  NEXT
    "B62C 20FB",        // 22 FWD   BRA  BACK
    "",                 // 23 * jumps through X and Y
    "B630 CEB638",      // 24 NEXT  LDX  #TGTX
    "B633 6E00",        // 25       JMP  0,X
    "B635 01",          // 26       NOP
    "B636 01",          // 27       NOP
    "B637 01",          // 28       NOP
    "B638 18CEB63D",    // 29 TGTX  LDY  #TGTY-2
    "B63C 186E02",      // 30       JMP  2,Y
    "B63F 9D40",        // 31 TGTY  JSR  $40       INCA, RTS in RAM
    "B641 20FE",        // 32 DONE  BRA  DONE
    "",                 // 33
    "B660 8D03",        // 34 SUB1  BSR  SUB2
    "B662 4C",          // 35       INCA
    "B663 39",          // 36       RTS
    "B664 01",          // 37       NOP
    "B665 5C",          // 38 SUB2  INCB
    "B666 39",          // 39       RTS
};

class SteppingMatchesTheChipTest : public DebuggerTest {
 protected:
  void SetUp() override {
    uint8_t* area = frame_.work_area.ListingArea();
    std::fill(area, area + kListingAreaSize, '\n');
    size_t position = 0;
    for (const std::string& line : kProgram) {
      std::copy(line.begin(), line.end(), area + position);
      position += line.size() + 1;
    }
    area[position - 1] = 0;
    // The program's bytes into the chip's memory, and a subroutine in RAM.
    const std::span<const uint8_t> listing(area, kListingAreaSize);
    for (int line = 1; line <= static_cast<int>(kProgram.size()); ++line) {
      const auto start = ListingLineStart(listing, line);
      if (!start || listing[*start] == '\n') continue;
      const auto decoded = DecodeListingLine(listing, *start);
      ASSERT_TRUE(decoded);
      // Lines hold at most five bytes, all of them here.
      for (int i = 0; i < decoded->record.count; ++i) {
        image_.memory[static_cast<uint16_t>(decoded->address + i)] = decoded->record.bytes[i];
      }
    }
    image_.memory[0x40] = 0x4C;  // INCA
    image_.memory[0x41] = 0x39;  // RTS
  }

  // The address on listing line `line`.
  uint16_t AddressOfLine(int line) {
    return static_cast<uint16_t>(std::stoul(kProgram[line - 1].substr(0, 4), nullptr, 16));
  }

  FlatBus image_;
};

TEST_F(SteppingMatchesTheChipTest, EveryStepEndsWhereTheChipGoesWithItsRegisters) {
  ChipTalker talker(image_);
  FlatBus native_bus = image_;
  sim::Cpu native;
  native.regs.pc = 0xB600;
  native.regs.sp = 0x00FF;

  const std::vector<int> expected_lines = {3,  4,  5,  7,  8,  9,  10, 13, 14, 15, 16,
                                           34, 38, 39, 35, 36, 17, 18, 19, 18, 19, 18,
                                           19, 20, 22, 21, 24, 25, 29, 30, 31, 32, 32};
  int line = 2;
  for (int expected : expected_lines) {
    SCOPED_TRACE(::testing::Message() << "step from line " << line);
    const int result = Step(frame_, state_, talker, line);
    ASSERT_EQ(result, expected);
    line = result;
    // The chip on its own: run until it reaches the new line's address (a JSR direct
    // runs its whole subroutine in one step).
    const uint16_t address = AddressOfLine(line);
    int executed = 0;
    do {
      sim::Step(native, native_bus);
    } while (native.regs.pc != address && ++executed < 100);
    ASSERT_EQ(native.regs.pc, address);
    EXPECT_EQ(state_.registers.a, native.regs.a);
    EXPECT_EQ(state_.registers.b, native.regs.b);
    EXPECT_EQ(state_.registers.x, native.regs.x);
    EXPECT_EQ(state_.registers.y, native.regs.y);
    EXPECT_EQ(state_.registers.ccr, native.regs.ccr);
  }
  EXPECT_TRUE(state_.return_stack.Empty());
  EXPECT_EQ(native.regs.a, 0x57);  // $55, INCA in SUB1, INCA in RAM
}

}  // namespace
}  // namespace morva::testing
