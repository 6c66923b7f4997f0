// The debugger on the real target link: the step engine's talker made of the link's
// Execute instruction and reset prompt, and the debugger's operations as the
// application calls them from the editor's hooks, each drawing the panels from the
// replies the link keeps (the link itself never draws them).
#pragma once

#include <cstdint>
#include <optional>

#include "debugger/debugger_state.h"
#include "debugger/step_talker.h"
#include "frame/frame.h"
#include "target/target.h"

namespace morva {

// Where the reset prompt's boxes stand for F8.
constexpr int kResetPromptColumn = 10;
constexpr int kResetPromptRow = 5;

class TargetStepTalker : public StepTalker {
 public:
  TargetStepTalker(Frame& frame, TargetLink& link) : frame_(frame), link_(link) {}
  // A running program's steps bring the memory dump only when `freshness` says the
  // panel may be stale (without it, every step brings it).
  TargetStepTalker(Frame& frame, TargetLink& link, PanelFreshness& freshness)
      : frame_(frame), link_(link), freshness_(&freshness) {}

  // Execute instruction on ComPort; on 0 the reply is decoded from the link's last reply.
  int ExecuteInstruction(const InstructionRecord& record, TalkerRegisters& reply) override;
  // The reset prompt at (10, 5) with the start byte, then 9600 baud, 8N1 whatever the
  // prompt's result (it leaves the line at the bootloader's speed). Returns the prompt's
  // result: 0, or -1 when the user gave up.
  int ResetTarget(uint8_t start_byte) override;
  // From the SP the talker reports (version 2): the two bytes above it.
  int ReadChipReturn(uint16_t& address) override;
  // INS, INS on the chip, without the dump: the panel's next request sets the dump
  // address again, which reading the stack moved.
  int DropChipReturn() override;
  std::optional<uint16_t> ReportedStackPointer() const override { return reported_sp_; }

 private:
  Frame& frame_;
  TargetLink& link_;
  PanelFreshness* freshness_{nullptr};
  std::optional<uint16_t> reported_sp_;
};

// One step (the editor's Step hook) from the editor's current line; see Step().
int StepOnTarget(Frame& frame, DebuggerState& state, TargetLink& link, int current_line);
// The file set-up's start-up exchange; on success the registers of its NOP are kept and
// drawn. Returns the link's result (0, or -1).
int StartupExchangeOnTarget(Frame& frame, DebuggerState& state, TargetLink& link);
// When the user's SP is not known (after a restart of the talker, or a step that left it
// to the program), asks the talker for it with a NOP executed without the dump, and
// draws it. Needs version 2 of the talker; nothing happens otherwise.
void LearnStackPointer(Frame& frame, DebuggerState& state, TargetLink& link);
// Whether the talker's dump would bring another area than the panel shows: a read
// elsewhere (the chip's stack, the disassembly window) or F10 and Alt-G move one of the
// two, and an "I" reply carries the talker's area until the panel asks for its own.
bool DumpElsewhere(const DebuggerState& state, const TargetLink& link);
// DumpElsewhere, when the panel's area can be asked for (the first talker has no "M"):
// the next idle slot asks for it without waiting for the pause after a step.
bool PanelAreaWanted(const DebuggerState& state, const TargetLink& link);
// The idle slot's dump request for the area the memory panel shows (the editor sets the
// memory-dump state to 1 afterwards).
void RequestPanelMemory(Frame& frame, DebuggerState& state, TargetLink& link);
// Polls the memory reply; returns 1 while it is incomplete, 0 once all 64 bytes are in
// and the panel is drawn from them.
int CollectPanelMemory(Frame& frame, DebuggerState& state, TargetLink& link);
// Asks for the panel's area and waits for the reply, drawing the panel from it: after
// commands that moved the talker's dump address, so that the next step's dump shows the
// panel's area again.
void RefreshPanelMemory(Frame& frame, DebuggerState& state, TargetLink& link);
// F8: restarts the talker in the EEPROM (start byte 0x00) and sets the line back to
// 9600 baud; the editor assembles and clears the memory-dump state afterwards.
int ResetTargetForDebugging(Frame& frame, TargetLink& link);

}  // namespace morva
