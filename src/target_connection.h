// The application's side of the link to the chip: the target link's serial line,
// talker protocol and EEPROM download, adapted to what the editor loop and the
// debugger ask for, and the debugger's panels drawn from the talker's replies.
#pragma once

#include <cstdint>
#include <span>

#include "debugger/debugger.h"
#include "frame/frame.h"

namespace morva {

class TargetConnection {
 public:
  TargetConnection(Frame& frame, DebuggerState& debugger);
  ~TargetConnection();

  bool LinkSetUp();
  void StartupExchange();
  int CollectMemory();
  void RequestMemory();
  void DownloadAfterAssembly(uint16_t start, std::span<const uint8_t> image);
  int Step(int current_line);
  void ResetTarget();
  void DrainLine();
  void ReleasePort();
  void TakePortBack();
  int SerialDescriptor();

 private:
  Frame& frame_;
  DebuggerState& debugger_;
};

}  // namespace morva
