// The application's side of the link to the chip: it owns the TargetLink and adapts the
// link's serial line, talker protocol and EEPROM download, and the debugger's use of
// them, to what the editor loop asks for.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "debugger/debugger.h"
#include "frame/frame.h"
#include "target/target.h"

namespace morva {

class TargetConnection {
 public:
  TargetConnection(Frame& frame, DebuggerState& debugger) : frame_(frame), debugger_(debugger) {}

  bool LinkSetUp();
  bool ReconnectTarget();
  // Writes into the INFO box from `row` on why there is no target, when the line could
  // not be opened.
  void ShowLinkReport(int row);
  void StartupExchange();
  int CollectMemory();
  void RequestMemory();
  // The download after an assembly; its INFO lines go from `info_row` on.
  DownloadOutcome DownloadAfterAssembly(std::span<const ProgramRange> ranges, int info_row);
  int Step(int current_line);
  // Alt-E and Alt-R: refused with a notice while no talker answers.
  // `program` gives the assembled program's byte at an address, for the edit record.
  void EditMemory(const ProgramByteAt& program);
  void SetRegister();
  // F8: opens the line again when it has closed, resets the chip so that the talker
  // starts, and asks it with "Q": a talker that answers brings the target back, and
  // "TAVIN" back.
  void ResetTarget();
  // Alt-D: the disassembly window on the chip's memory, compared with the program of the
  // last assembly without errors. Returns false when no talker answers.
  bool DisassemblyWindow(const AssemblerState& assembler);
  int StartGo(int current_line, bool step_over, const std::vector<int>& breakpoint_lines);
  int PollGo();
  void StopGo();
  void KeyRead();
  // Around the RAM reader: drop what the line still sends, give the port up, take it back.
  void DrainLine();
  void ReleasePort();
  void TakePortBack();
  int SerialDescriptor();
  int AwaitedMemoryBytes() const;
  bool MemoryPanelStale() const;

 private:
  // Shows "TAVIN -> COM%d" in the debugger layout while a talker answers, else the
  // frame it stands on.
  void ShowTargetStatus();
  // Whether the talker answers; while it does not, asks it again with "Q" at most about
  // once a second, and brings "TAVIN" back when it does.
  bool TalkerAnswers();
  // After the talker has started again: forgets the user's SP and the dump address.
  void ForgetTalkerState();
  // Ends a run or a single step and says why.
  void StopRun(std::string_view notice);

  Frame& frame_;
  DebuggerState& debugger_;
  TargetLink link_;
  uint32_t last_probe_tick_{0};
};

}  // namespace morva
