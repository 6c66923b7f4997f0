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
constexpr int kStopBits = 1;

// Whether the panel's area can be asked for: the first talker has no "M".
bool PanelAreaRequestable(const DebuggerState& state, const TargetLink& link) {
  return state.memory_panel.mode != MemoryPanelMode::kAddress ||
         link.talker_version >= kTalkerVersion;
}

}  // namespace

bool DumpElsewhere(const DebuggerState& state, const TargetLink& link) {
  return link.dump_address && *link.dump_address != MemoryPanelFirstAddress(state.memory_panel);
}

bool PanelAreaWanted(const DebuggerState& state, const TargetLink& link) {
  return DumpElsewhere(state, link) && PanelAreaRequestable(state, link);
}

int TargetStepTalker::ExecuteInstruction(const InstructionRecord& record, TalkerRegisters& reply) {
  CommandRecord command;
  command.letter = record.letter;
  command.count = record.count;
  std::copy_n(record.bytes.begin(), std::min(record.bytes.size(), command.bytes.size()),
              command.bytes.begin());
  const int64_t now_ms = frame_.clock.NowMilliseconds();
  const std::span<const uint8_t> code(command.bytes.data(),
                                      std::min<size_t>(command.count, command.bytes.size()));
  // While F9 runs on the second talker, a step goes without the dump (14 bytes on the
  // wire instead of 76) unless the panel has been stale for a while.
  bool with_dump = true;
  if (freshness_ != nullptr) {
    const bool brings =
        StepBringsDump(*freshness_, link_.dump_address, code, link_.bytes_sent, now_ms);
    with_dump =
        brings || frame_.run_state != RunState::kRunning || link_.talker_version < kTalkerVersion;
  }
  // SP before the step, when known (0 otherwise; a plain pair keeps the compiler sure
  // it is set).
  const bool sp_known_before = freshness_ != nullptr && freshness_->registers.has_value();
  const uint16_t sp_before = sp_known_before ? freshness_->registers->sp : 0;
  if (with_dump) {
    if (morva::ExecuteInstruction(frame_, link_, command) != 0) return -1;
    if (freshness_ != nullptr) DumpRequested(*freshness_, now_ms);
  } else {
    if (ExecuteWithoutDump(frame_, link_, command) != 0) return -1;
    reported_sp_ = link_.last_sp;
  }
  reply = DecodeRegisterReply(link_.last_reply);
  if (freshness_ != nullptr) {
    // The reply without the dump carries SP; after one with it, SP follows from the
    // instruction where it can.
    std::optional<uint16_t> sp =
        sp_known_before ? StackPointerAfter(code, sp_before) : std::optional<uint16_t>();
    if (!with_dump) sp = link_.last_sp;
    const ChipRegisters registers{reply.ccr, reply.x, reply.y, sp.value_or(0)};
    StepDone(*freshness_, registers, sp.has_value(), link_.bytes_sent);
  }
  return 0;
}

int TargetStepTalker::ResetTarget(uint8_t start_byte) {
  const int port = frame_.com_port;
  const int result =
      ResetPrompt(frame_, link_, kResetPromptColumn, kResetPromptRow, start_byte, port);
  SetLineParameters(link_, port, kTalkerBaud, kDataBits, Parity::kNone, kStopBits);
  return result;
}

int TargetStepTalker::ReadChipReturn(uint16_t& address) {
  if (link_.talker_version < kTalkerVersion) return -1;
  DrainReply(frame_, link_);
  CommandRecord nop;
  nop.count = 1;
  nop.bytes[0] = 0x01;
  if (ExecuteWithoutDump(frame_, link_, nop) != 0) return -1;
  reported_sp_ = link_.last_sp;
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
  if (ExecuteWithoutDump(frame_, link_, ins) != 0) return -1;
  reported_sp_ = link_.last_sp;
  return 0;
}

int StepOnTarget(Frame& frame, DebuggerState& state, TargetLink& link, int current_line) {
  // The step's dump must show the panel's area: point the talker back at it first.
  if (PanelAreaWanted(state, link) && !frame.DumpAwaited()) {
    RefreshPanelMemory(frame, state, link);
  }
  TargetStepTalker talker(frame, link, state.freshness);
  return Step(frame, state, talker, current_line);
}

int StartupExchangeOnTarget(Frame& frame, DebuggerState& state, TargetLink& link) {
  const int result = StartupExchange(frame, link);
  if (result == 0) AcceptRegisterReply(frame, state, DecodeRegisterReply(link.last_reply));
  return result;
}

void LearnStackPointer(Frame& frame, DebuggerState& state, TargetLink& link) {
  if (state.stack_pointer || link.talker_version < kTalkerVersion) return;
  DrainReply(frame, link);  // a dump the loop stopped waiting for may still come
  CommandRecord nop;
  nop.count = 1;
  nop.bytes[0] = 0x01;
  if (ExecuteWithoutDump(frame, link, nop) != 0) return;
  state.stack_pointer = link.last_sp;
  ShowProgramCounterAndStack(frame, state);
}

void RequestPanelMemory(Frame& frame, DebuggerState& state, TargetLink& link) {
  // The dump request changes nothing the dump does not bring: what a run knows about
  // the chip stays known.
  const bool current = state.freshness.sent_mark == link.bytes_sent;
  const uint8_t letter = MemoryRequestLetter(state);
  if (letter == kDumpAtLetter) {
    // The first talker has no "M"; it would take the address bytes for commands.
    if (link.talker_version < kTalkerVersion) return;
    RequestMemoryAt(frame, link, MemoryPanelFirstAddress(state.memory_panel));
  } else {
    RequestMemory(frame, link, letter == kRegisterDumpLetter);
  }
  DumpRequested(state.freshness, frame.clock.NowMilliseconds());
  if (current) state.freshness.sent_mark = link.bytes_sent;
}

int CollectPanelMemory(Frame& frame, DebuggerState& state, TargetLink& link) {
  const int result = CollectMemory(frame, link);
  // Bytes of another area are not drawn under the panel's caption; the next idle slot
  // asks for the panel's own (see PanelAreaWanted).
  if (result == 0 && !DumpElsewhere(state, link)) {
    const size_t count = std::min(link.memory_count, link.memory.size());
    if (AcceptMemoryReply(frame, state, std::span<const uint8_t>(link.memory.data(), count))) {
      DumpShown(state.freshness, link.dump_address);
      state.memory_address = link.dump_address;
    }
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
  state.memory_address = link.dump_address;
}

int ResetTargetForDebugging(Frame& frame, TargetLink& link) {
  TargetStepTalker talker(frame, link);
  return ResetTalker(talker);
}

}  // namespace morva
