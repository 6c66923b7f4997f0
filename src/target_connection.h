// The application's side of the link to the chip: it owns the TargetLink and adapts the
// link's serial line, talker protocol and EEPROM download, and the debugger's use of
// them, to what the editor loop asks for.
#pragma once

#include <cstdint>
#include <span>

#include "debugger/debugger.h"
#include "frame/frame.h"
#include "target/target.h"

namespace morva {

class TargetConnection {
 public:
  TargetConnection(Frame& frame, DebuggerState& debugger) : frame_(frame), debugger_(debugger) {}

  bool LinkSetUp();
  void StartupExchange();
  int CollectMemory();
  void RequestMemory();
  void DownloadAfterAssembly(uint16_t start, std::span<const uint8_t> image);
  int Step(int current_line);
  void ResetTarget();
  // Around the RAM reader: drop what the line still sends, give the port up, take it back.
  void DrainLine();
  void ReleasePort();
  void TakePortBack();
  int SerialDescriptor();

 private:
  Frame& frame_;
  DebuggerState& debugger_;
  TargetLink link_;
};

}  // namespace morva
