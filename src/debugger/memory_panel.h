// The memory panel at the bottom left of the debugger screen: 4 rows of 16 bytes from
// the register block or page-zero RAM, its caption, and the choice of what the memory
// request asks the talker for.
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
// F10: switches between the register block and RAM and redraws the caption; the rows
// follow with the next memory reply.
void ToggleMemoryPanel(Frame& frame, DebuggerState& state);
// Takes a memory reply: with at least 64 bytes, keeps the first 64 and draws the panel;
// a shorter reply changes nothing. Returns whether the panel was drawn.
bool AcceptMemoryReply(Frame& frame, DebuggerState& state, std::span<const uint8_t> bytes);

// The talker's dump command for the panel's mode: "B" (RAM from $00) or "D" (the
// register block); the argument byte is 0 in both cases.
constexpr uint8_t kRamDumpLetter = 'B';
constexpr uint8_t kRegisterDumpLetter = 'D';
constexpr uint8_t MemoryRequestLetter(const DebuggerState& state) {
  return state.memory_panel_mode == kMemoryPanelRam ? kRamDumpLetter : kRegisterDumpLetter;
}

}  // namespace morva
