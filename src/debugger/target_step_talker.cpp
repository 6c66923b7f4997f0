#include "debugger/target_step_talker.h"

#include <algorithm>
#include <span>

#include "debugger/memory_panel.h"
#include "debugger/register_panel.h"
#include "debugger/step_engine.h"

namespace morva {

namespace {

constexpr uint32_t kTalkerBaud = 9600;
constexpr int kDataBits = 8;
constexpr int kNoParity = 0;
constexpr int kStopBits = 1;
// While F9 runs, one step in this many milliseconds brings the memory dump (64 bytes, 67
// ms at 9600 baud); the others go without it (14 bytes on the wire instead of 78). The
// memory panel then changes about every quarter second and the line has room for four
// times as many steps.
constexpr int64_t kRunDumpMs = 220;

}  // namespace

int TargetStepTalker::ExecuteInstruction(const InstructionRecord& record, TalkerRegisters& reply) {
  CommandRecord command;
  command.letter = record.letter;
  command.count = record.count;
  std::copy_n(record.bytes.begin(), std::min(record.bytes.size(), command.bytes.size()),
              command.bytes.begin());
  const int64_t now_ms = frame_.clock.NowMilliseconds();
  const bool without_dump = frame_.run_state == RunState::kRunning &&
                            link_.talker_version >= kTalkerVersion &&
                            now_ms - link_.run_dump_ms < kRunDumpMs;
  if (without_dump) {
    if (ExecuteWithoutDump(frame_, link_, command) != 0) return -1;
  } else {
    if (morva::ExecuteInstruction(frame_, link_, command) != 0) return -1;
    link_.run_dump_ms = now_ms;
  }
  reply = DecodeRegisterReply(link_.last_reply);
  return 0;
}

int TargetStepTalker::ResetTarget(uint8_t start_byte) {
  const int port = frame_.com_port;
  const int result =
      ResetPrompt(frame_, link_, kResetPromptColumn, kResetPromptRow, start_byte, port);
  SetLineParameters(link_, port, kTalkerBaud, kDataBits, kNoParity, kStopBits);
  return result;
}

int TargetStepTalker::ReadChipReturn(uint16_t& address) {
  if (link_.talker_version < kTalkerVersion) return -1;
  DrainReply(frame_, link_);
  CommandRecord nop;
  nop.count = 1;
  nop.bytes[0] = 0x01;
  if (ExecuteWithoutDump(frame_, link_, nop) != 0) return -1;
  std::array<uint8_t, 2> bytes{};
  if (ReadMemory(frame_, link_, static_cast<uint16_t>(link_.last_sp + 1), bytes) != 0) return -1;
  address = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
  return 0;
}

int TargetStepTalker::DropChipReturn() {
  CommandRecord ins;
  ins.count = 2;
  ins.bytes[0] = 0x31;  // INS
  ins.bytes[1] = 0x31;
  return ExecuteWithoutDump(frame_, link_, ins) == 0 ? 0 : -1;
}

int StepOnTarget(Frame& frame, DebuggerState& state, TargetLink& link, int current_line) {
  TargetStepTalker talker(frame, link);
  return Step(frame, state, talker, current_line);
}

int StartupExchangeOnTarget(Frame& frame, DebuggerState& state, TargetLink& link) {
  const int result = StartupExchange(frame, link);
  if (result == 0) AcceptRegisterReply(frame, state, DecodeRegisterReply(link.last_reply));
  return result;
}

void RequestPanelMemory(Frame& frame, const DebuggerState& state, TargetLink& link) {
  RequestMemory(frame, link, MemoryRequestLetter(state) == kRegisterDumpLetter);
}

int CollectPanelMemory(Frame& frame, DebuggerState& state, TargetLink& link) {
  const int result = CollectMemory(frame, link);
  if (result == 0) {
    const size_t count = std::min(link.memory_count, link.memory.size());
    AcceptMemoryReply(frame, state, std::span<const uint8_t>(link.memory.data(), count));
  }
  return result;
}

void RefreshPanelMemory(Frame& frame, DebuggerState& state, TargetLink& link) {
  RequestPanelMemory(frame, state, link);
  uint8_t byte = 0;
  for (size_t i = 0; i < kMemoryReplyBytes; ++i) {
    if (ReceiveByte(frame, link, frame.com_port, byte, 2) != 0) return;
    link.memory[i] = byte;
  }
  link.memory_count = kMemoryReplyBytes;
  AcceptMemoryReply(frame, state, std::span<const uint8_t>(link.memory.data(), kMemoryReplyBytes));
}

int ResetTargetForDebugging(Frame& frame, TargetLink& link) {
  TargetStepTalker talker(frame, link);
  return ResetTalker(talker);
}

}  // namespace morva
