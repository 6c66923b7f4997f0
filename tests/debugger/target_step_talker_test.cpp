// The debugger on the target link, with a scripted talker at the far end of the serial
// line: the bytes on the wire for a step, the panels drawn from the link's replies, the
// dump request for each panel mode and the F8 reset.
#include "debugger/target_step_talker.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

#include "debugger_fixture.h"
#include "support/fake_serial_line.h"

namespace morva::testing {
namespace {

// A serial line whose far end answers like the talker: "I" is echoed and answered with
// the scripted registers and 64 memory bytes, "L" is echoed, "B" and "D" are answered
// with 64 memory bytes; at
// 110 baud a 0x00 is the reset request, after which the reset chip's bootloader sends
// its break (once the space has ended: the line has gone on to 1200 baud).
class TalkerLine : public QueuedSerialLine {
 public:
  explicit TalkerLine(FakeClock& clock) : QueuedSerialLine(clock) {}
  void Open() override {}
  void Close() override {}
  void SetLineParameters(uint32_t baud, int data_bits, Parity parity, int stop_bits) override {
    if (baud == 1200 && reset_requested_) Queue(0x00);  // the bootloader's break
    reset_requested_ = false;
    baud_ = baud;
    last_frame = {static_cast<int>(baud), data_bits, static_cast<int>(parity), stop_bits};
  }
  void Write(uint8_t byte) override {
    wire.push_back(byte);
    if (baud_ == 110) {
      reset_requested_ = byte == 0x00;
      return;
    }
    if (baud_ == 1200) {
      start_bytes.push_back(byte);
      return;
    }
    if (silent) return;
    command_.push_back(byte);
    const uint8_t letter = command_[0];
    if (letter == 'I') {
      if (command_.size() > 2) Queue(byte);  // the echo
      if (command_.size() >= 2 && command_.size() == 2u + (command_[1] & 0x0F)) {
        for (uint8_t value : registers) Queue(value);
        if (command_[1] & 0x80) {
          // The second talker's execute without the dump: the user's SP instead.
          Queue(0x00);
          Queue(0xC1);
        } else {
          SendMemory();
        }
        command_.clear();
      }
    } else if (letter == 'L') {
      if (command_.size() > 2) Queue(byte);  // stored and echoed
      if (command_.size() >= 2 && command_.size() == 2u + command_[1]) command_.clear();
    } else if (letter == 'M') {
      if (command_.size() == 3) {
        SendMemory();
        command_.clear();
      }
    } else if (letter == 'B' || letter == 'D') {
      if (command_.size() == 2) {
        SendMemory();
        command_.clear();
      }
    } else {
      command_.clear();
    }
  }

  std::array<uint8_t, 8> registers{'N', 0, 0, 0, 0, 0, 0, 0};
  size_t memory_bytes{64};
  uint8_t memory_first{0};
  bool silent{false};
  std::vector<uint8_t> wire;
  std::vector<uint8_t> start_bytes;
  std::array<int, 4> last_frame{};

 private:
  void SendMemory() {
    for (size_t i = 0; i < memory_bytes; ++i) {
      Queue(static_cast<uint8_t>(memory_first + i));
    }
  }

  uint32_t baud_{9600};
  bool reset_requested_{false};
  std::vector<uint8_t> command_;
};

class TargetStepTalkerTest : public DebuggerTest {
 protected:
  void SetUp() override {
    frame_.com_port = 1;
    auto line = std::make_unique<TalkerLine>(clock_);
    line_ = line.get();
    link_.lines[1] = std::move(line);
    InstallSerialPort(frame_, link_, 1);
  }

  TargetLink link_;
  TalkerLine* line_{nullptr};
};

TEST_F(TargetStepTalkerTest, StepSendsTheRecordAndDrawsRegistersThenMemory) {
  SetListing({"", "B600 CE1234", "B603 01"});
  line_->registers = {'N', 0xD0, 0x80, 0x01, 0x12, 0x34, 0x00, 0x00};
  line_->memory_first = 0x20;

  EXPECT_EQ(StepOnTarget(frame_, state_, link_, 2), 3);
  EXPECT_EQ(line_->wire, (std::vector<uint8_t>{'I', 3, 0xCE, 0x12, 0x34}));
  EXPECT_EQ(state_.registers.x, 0x1234);
  EXPECT_EQ(ScreenText(59, 2, 15), "1 1 0 1 0 0 0 0");
  EXPECT_EQ(ScreenText(59, 12, 21), "D= $8001        32769");
  EXPECT_TRUE(frame_.DumpAwaited());

  EXPECT_EQ(CollectPanelMemory(frame_, state_, link_), 0);
  EXPECT_EQ(state_.memory[0], 0x20);
  EXPECT_EQ(ScreenText(2, 21, 11), "$1000 20 21");
}

TEST_F(TargetStepTalkerTest, SilentTalkerFailsTheStepAndKeepsThePanel) {
  SetListing({"B600 4C", "B601 01"});
  state_.registers.a = 0x42;
  line_->silent = true;
  EXPECT_EQ(StepOnTarget(frame_, state_, link_, 1), kStepFailed);
  EXPECT_EQ(state_.registers.a, 0x42);
  EXPECT_EQ(ScreenText(59, 10, 4), std::string(4, '\0'));
}

TEST_F(TargetStepTalkerTest, DumpRequestFollowsThePanelMode) {
  RequestPanelMemory(frame_, state_, link_);
  EXPECT_EQ(line_->wire, (std::vector<uint8_t>{'D', 0}));
  EXPECT_EQ(CollectPanelMemory(frame_, state_, link_), 0);

  ToggleMemoryPanel(frame_, state_);
  line_->wire.clear();
  RequestPanelMemory(frame_, state_, link_);
  EXPECT_EQ(line_->wire, (std::vector<uint8_t>{'B', 0}));
  EXPECT_EQ(CollectPanelMemory(frame_, state_, link_), 0);
  EXPECT_EQ(ScreenText(2, 21, 8), "$00   00");
}

TEST_F(TargetStepTalkerTest, IncompleteDumpLeavesThePanel) {
  line_->memory_first = 0x10;
  RequestPanelMemory(frame_, state_, link_);
  ASSERT_EQ(CollectPanelMemory(frame_, state_, link_), 0);
  line_->memory_bytes = 40;
  line_->memory_first = 0x90;
  RequestPanelMemory(frame_, state_, link_);
  EXPECT_EQ(CollectPanelMemory(frame_, state_, link_), 1);
  EXPECT_EQ(ScreenText(8, 21, 2), "10");
}

// A read elsewhere (here the chip's stack, as an RTS after Go does) moves the talker's
// dump address; its bytes never appear under the RAM panel's caption, and the next step
// points the talker back at the panel's area before it runs.
TEST_F(TargetStepTalkerTest, ADumpOfAnotherAreaIsNotDrawnAndTheNextStepAsksForThePanels) {
  SetListing({"B600 01", "B601 01"});
  link_.talker_version = kTalkerVersion;
  ToggleMemoryPanel(frame_, state_);  // RAM $00-$3F
  line_->memory_first = 0x10;
  RequestPanelMemory(frame_, state_, link_);
  ASSERT_EQ(CollectPanelMemory(frame_, state_, link_), 0);
  ASSERT_EQ(ScreenText(8, 21, 2), "10");

  line_->memory_first = 0xA0;
  std::array<uint8_t, 2> stack{};
  ASSERT_EQ(ReadMemory(frame_, link_, 0x00E6, stack), 0);
  line_->wire.clear();
  RequestMemoryAt(frame_, link_, 0x00E6);  // a dump of the stack page in flight
  EXPECT_EQ(CollectPanelMemory(frame_, state_, link_), 0);
  EXPECT_EQ(ScreenText(8, 21, 2), "10");
  EXPECT_TRUE(PanelAreaWanted(state_, link_));

  line_->memory_first = 0x30;
  line_->wire.clear();
  EXPECT_EQ(StepOnTarget(frame_, state_, link_, 1), 2);
  ASSERT_GE(line_->wire.size(), 2u);
  EXPECT_EQ(line_->wire[0], 'B');
  EXPECT_EQ(ScreenText(8, 21, 2), "30");
  EXPECT_EQ(link_.dump_address, std::optional<uint16_t>(0x0000));
  EXPECT_FALSE(PanelAreaWanted(state_, link_));
}

TEST_F(TargetStepTalkerTest, StartupExchangeDrawsTheRegistersOfItsNop) {
  line_->registers = {'N', 0xD4, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
  const int result = StartupExchangeOnTarget(frame_, state_, link_);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(line_->wire[0], 'L');
  EXPECT_EQ(std::vector<uint8_t>(line_->wire.end() - 3, line_->wire.end()),
            (std::vector<uint8_t>{'I', 1, 0x01}));
  EXPECT_EQ(state_.registers.y, 0xFFFF);
  EXPECT_EQ(ScreenText(59, 15, 21), "Y= $FFFF        65535");
}

TEST_F(TargetStepTalkerTest, ResetRestartsTheTalkerFromTheEepromAt9600Baud) {
  EXPECT_EQ(ResetTargetForDebugging(frame_, link_), 0);
  EXPECT_EQ(line_->start_bytes, (std::vector<uint8_t>{0x00}));
  EXPECT_EQ(line_->last_frame, (std::array<int, 4>{9600, 8, 0, 1}));
}

struct RunCase {
  const char* name;
  int talker_version;
  RunState run_state;
  MemoryPanelMode panel_mode;
  const char* lines[2];  // the instruction stepped again and again, and the next line
  uint8_t ccr;
  const char* dumps;  // for steps at 0, 10, 100, 125, 140, 150 and 400 ms: D with the dump
};

// While F9 runs on the second talker, a step brings the memory dump only once the dump
// area has been stale for 130 ms: the register block from the moment its dump was asked
// for, RAM from the first step that may write it (its own store, the talker's frame
// below SP, an interrupt handler) or whose registers are not known yet. The first
// talker, and every single step, always get the dump.
TEST_F(TargetStepTalkerTest, ARunBringsTheDumpOnlyWhenTheAreaHasBeenStaleForAWhile) {
  constexpr uint8_t kMasked = 0xD0;  // S, X and I set
  // clang-format off
  const RunCase cases[] = {
      {"register block",               2, RunState::kRunning,    MemoryPanelMode::kRegisters,
       {"B600 4C", "B601 01"},   kMasked, "D...D.D"},
      {"RAM, INCA writes nothing",     2, RunState::kRunning,    MemoryPanelMode::kRam,
       {"B600 4C", "B601 01"},   kMasked, "....D.."},
      {"RAM, a store beyond the area", 2, RunState::kRunning,    MemoryPanelMode::kRam,
       {"B600 9740", "B602 01"}, kMasked, "....D.."},
      {"RAM, a store into the area",   2, RunState::kRunning,    MemoryPanelMode::kRam,
       {"B600 973F", "B602 01"}, kMasked, "....D.D"},
      {"RAM, interrupts unmasked",     2, RunState::kRunning,    MemoryPanelMode::kRam,
       {"B600 4C", "B601 01"},   0xC0,    "....D.D"},
      {"first talker",                 1, RunState::kRunning,    MemoryPanelMode::kRam,
       {"B600 4C", "B601 01"},   kMasked, "DDDDDDD"},
      {"single steps",                 2, RunState::kSingleStep, MemoryPanelMode::kRam,
       {"B600 4C", "B601 01"},   kMasked, "DDDDDDD"},
  };
  // clang-format on
  const int64_t step_ms[] = {0, 10, 100, 125, 140, 150, 400};
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    state_ = DebuggerState{};
    state_.memory_panel.mode = c.panel_mode;
    SetListing({c.lines[0], c.lines[1]});
    line_->registers = {'N', c.ccr, 0, 0, 0, 0, 0, 0};
    link_.talker_version = c.talker_version;
    // The panel's last dump before the run, a second earlier.
    const int64_t start = clock_.NowMilliseconds() + 2000;
    clock_.AdvanceTo(start - 1000);
    RequestPanelMemory(frame_, state_, link_);
    ASSERT_EQ(CollectPanelMemory(frame_, state_, link_), 0);
    frame_.run_state = c.run_state;
    for (size_t i = 0; i < std::size(step_ms); ++i) {
      const bool dump = c.dumps[i] == 'D';
      clock_.AdvanceTo(start + step_ms[i]);
      line_->wire.clear();
      frame_.memory_dump = MemoryDump::kNone;
      ASSERT_EQ(StepOnTarget(frame_, state_, link_, 1), 2) << i;
      ASSERT_GE(line_->wire.size(), 3u);
      EXPECT_EQ(line_->wire[1] & 0x80, dump ? 0 : 0x80) << i;
      // A step with the dump leaves it to be collected; one without leaves the line free.
      EXPECT_EQ(frame_.DumpAwaited(), dump) << i;
      if (dump) {
        EXPECT_EQ(CollectPanelMemory(frame_, state_, link_), 0) << i;
      }
    }
  }
}

// Whatever else goes to the chip between two steps of a run (a byte edited, a register
// set) may have changed the area: the run dumps it again 130 ms later.
TEST_F(TargetStepTalkerTest, AnythingElseSentDuringARunMakesTheAreaStale) {
  state_.memory_panel.mode = MemoryPanelMode::kRam;
  SetListing({"B600 4C", "B601 01"});
  line_->registers = {'N', 0xD0, 0, 0, 0, 0, 0, 0};
  link_.talker_version = 2;
  RequestPanelMemory(frame_, state_, link_);
  ASSERT_EQ(CollectPanelMemory(frame_, state_, link_), 0);
  frame_.run_state = RunState::kRunning;
  const int64_t start = clock_.NowMilliseconds();
  const auto step_at = [&](int64_t ms) {
    clock_.AdvanceTo(start + ms);
    line_->wire.clear();
    frame_.memory_dump = MemoryDump::kNone;
    EXPECT_EQ(StepOnTarget(frame_, state_, link_, 1), 2);
    const bool dumped = (line_->wire[1] & 0x80) == 0;
    if (dumped) {
      EXPECT_EQ(CollectPanelMemory(frame_, state_, link_), 0);
    }
    return dumped;
  };
  EXPECT_FALSE(step_at(0));  // the registers are learnt
  EXPECT_TRUE(step_at(200));
  EXPECT_FALSE(step_at(400));  // fresh, and INCA writes nothing
  EXPECT_FALSE(step_at(600));
  SendByte(link_, 1, 'X');  // an unknown letter: the talker ignores it
  EXPECT_FALSE(step_at(610));
  EXPECT_FALSE(step_at(730));
  EXPECT_TRUE(step_at(740));
  EXPECT_FALSE(step_at(2000));
}

}  // namespace
}  // namespace morva::testing
