// Everything the debugger keeps between steps: the PC-side return stack, the panel modes
// chosen with F4, F10 and Alt-G, the registers of the last reply and the last complete
// memory dump. One DebuggerState is owned by the application object for the whole run; it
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

constexpr size_t kMemoryPanelBytes = 64;
constexpr uint16_t kRegisterBlockStart = 0x1000;

// What the memory panel shows: the register block $1000-$103F or page-zero RAM $00-$3F,
// the two areas F10 switches between, or 64 bytes from an address chosen with Alt-G.
enum class MemoryPanelMode : uint8_t { kRegisters, kRam, kAddress };

struct MemoryPanel {
  MemoryPanelMode mode{MemoryPanelMode::kRegisters};
  // The area F10 goes back to from kAddress: kRegisters or kRam, whichever was last shown.
  MemoryPanelMode area{MemoryPanelMode::kRegisters};
  // In kAddress: the first address shown, a multiple of 16 and at most $FFC0, so that
  // all 64 bytes lie below $10000.
  uint16_t address{0};
};

// Returns the first of the 64 addresses the panel shows in its mode.
constexpr uint16_t MemoryPanelFirstAddress(const MemoryPanel& panel) {
  switch (panel.mode) {
    case MemoryPanelMode::kRegisters:
      return kRegisterBlockStart;
    case MemoryPanelMode::kRam:
      return 0x0000;
    case MemoryPanelMode::kAddress:
      return panel.address;
  }
  return kRegisterBlockStart;
}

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
  MemoryPanel memory_panel;
  bool signed_display{false};
  TalkerRegisters registers;                        // from the last register reply
  std::array<uint8_t, kMemoryPanelBytes> memory{};  // the last complete memory reply
  // Where the bytes in `memory` were read from, when known. After F10 or Alt-G the
  // panel's mode names the new area at once, but these bytes stay those of the area
  // asked for before until the next reply.
  std::optional<uint16_t> memory_address;
  // The user's SP as the chip has it: from a reply that carried it, or followed through
  // the steps that move it by a known amount; unknown after a restart of the talker and
  // after a step that leaves it to the program (LDS from memory, a JSR run on the chip).
  std::optional<uint16_t> stack_pointer;
  // The address of the cursor's line when it has code: where the next step starts.
  std::optional<uint16_t> program_counter;
  GoSession go;
  CycleCounter cycles;            // E cycles of the steps since a reset
  std::vector<EditedByte> edits;  // RAM and EEPROM bytes the user changed (Alt-E)
  std::string register_entry;     // the last text typed for Alt-R
  PanelFreshness freshness;       // whether a running step brings the memory dump
};

}  // namespace morva
