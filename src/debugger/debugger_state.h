// Everything the debugger keeps between steps: the PC-side return stack, the panel modes
// chosen with F4 and F10, the registers of the last reply and the last complete memory
// dump. One DebuggerState is owned by the application object for the whole run; it
// survives file changes, reassembly and target resets.
#pragma once

#include <array>
#include <cstdint>

#include "debugger/return_stack.h"
#include "debugger/step_talker.h"

namespace morva {

// Memory-panel modes: the register block $1000-$103F or page-zero RAM $00-$3F.
constexpr uint8_t kMemoryPanelRegisters = 'P';
constexpr uint8_t kMemoryPanelRam = 'R';

constexpr size_t kMemoryPanelBytes = 64;

struct DebuggerState {
  ReturnStack return_stack;
  uint8_t memory_panel_mode{kMemoryPanelRegisters};
  bool signed_display{false};
  TalkerRegisters registers;                        // from the last register reply
  std::array<uint8_t, kMemoryPanelBytes> memory{};  // the last complete memory reply
};

}  // namespace morva
