// Everything the debugger keeps between steps: the PC-side return stack, the panel modes
// chosen with F4 and F10, the registers of the last reply and the last complete memory
// dump. One DebuggerState is owned by the application object for the whole run; it
// survives file changes, reassembly and target resets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "debugger/cycle_counter.h"
#include "debugger/edit_record.h"
#include "debugger/panel_freshness.h"
#include "debugger/return_stack.h"
#include "debugger/step_talker.h"

namespace morva {

// Memory-panel modes: the register block $1000-$103F or page-zero RAM $00-$3F.
constexpr uint8_t kMemoryPanelRegisters = 'P';
constexpr uint8_t kMemoryPanelRam = 'R';

constexpr size_t kMemoryPanelBytes = 64;

// One breakpoint's SWI while the program runs, with the byte it covers.
struct PlantedBreakpoint {
  uint16_t address{0};
  uint8_t original{0};
};

// A program run at full speed (Go, step over) from its start to its stop.
struct GoSession {
  bool running{false};
  std::vector<PlantedBreakpoint> planted;
  bool stop_requested{false};  // Esc was pressed
  int64_t stop_requested_at{0};
  bool no_answer_shown{false};
};

struct DebuggerState {
  ReturnStack return_stack;
  uint8_t memory_panel_mode{kMemoryPanelRegisters};
  bool signed_display{false};
  TalkerRegisters registers;                        // from the last register reply
  std::array<uint8_t, kMemoryPanelBytes> memory{};  // the last complete memory reply
  std::optional<uint16_t> stack_pointer;            // the user's SP, when a reply carried it
  GoSession go;
  CycleCounter cycles;            // E cycles of the steps since a reset
  std::vector<EditedByte> edits;  // RAM and EEPROM bytes the user changed (Alt-E)
  std::string register_entry;     // the last text typed for Alt-R
  PanelFreshness freshness;       // whether a running step brings the memory dump
};

}  // namespace morva
