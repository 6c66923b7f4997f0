// The memory panel at the bottom left of the debugger screen: 4 rows of 16 bytes from
// the register block, page-zero RAM or an address chosen with Alt-G, its caption, and
// the choice of what the memory request asks the talker for.
#pragma once

#include <cstdint>
#include <span>

#include "debugger/debugger_state.h"
#include "frame/frame.h"

namespace morva {

// Draws the caption naming the area the panel shows.
void ShowMemoryCaption(Frame& frame, const DebuggerState& state);
// Draws the panel from the last complete memory reply, all four rows at once.
void ShowMemory(Frame& frame, const DebuggerState& state);
// F10: switches between the register block and RAM, or from an address back to the one
// of the two shown before, and redraws the caption; the rows follow with the next
// memory reply.
void ToggleMemoryPanel(Frame& frame, DebuggerState& state);
// Alt-G: the panel shows the 64 bytes from `address`, rounded down to a row of 16 (and
// kept below $10000), and the caption names them; the rows follow with the next reply.
void ShowMemoryPanelAt(Frame& frame, DebuggerState& state, uint16_t address);
// Takes a memory reply: with at least 64 bytes, keeps the first 64 and draws the panel;
// a shorter reply changes nothing. Returns whether the panel was drawn.
bool AcceptMemoryReply(Frame& frame, DebuggerState& state, std::span<const uint8_t> bytes);

// The talker's dump command for the panel's mode: "B" (RAM from $00) or "D" (the
// register block), each with the argument byte 0, or "M" with the panel's first
// address, low byte first.
constexpr uint8_t kRamDumpLetter = 'B';
constexpr uint8_t kRegisterDumpLetter = 'D';
constexpr uint8_t kDumpAtLetter = 'M';
constexpr uint8_t MemoryRequestLetter(const DebuggerState& state) {
  switch (state.memory_panel.mode) {
    case MemoryPanelMode::kRam:
      return kRamDumpLetter;
    case MemoryPanelMode::kAddress:
      return kDumpAtLetter;
    case MemoryPanelMode::kRegisters:
      break;
  }
  return kRegisterDumpLetter;
}

}  // namespace morva
