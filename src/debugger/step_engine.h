// The step engine: moves the user's program forward by one instruction on the chip.
// The listing line under the editor's cursor is the program counter. Ordinary
// instructions are executed by the talker with the user's registers; branches are
// executed with their offset rewritten to +3 so the chip itself decides them; jumps,
// calls and returns are worked out on the PC with a PC-side return stack. The result
// names the listing line of the next instruction, which becomes the cursor line.
#pragma once

#include "debugger/debugger_state.h"
#include "debugger/step_talker.h"
#include "frame/frame.h"

namespace morva {

// Step results other than a line number (> 0).
constexpr int kStepStay = 0;        // no line starts with the next address
constexpr int kStepFailed = -1;     // the exchange failed, or a jump, call or return went nowhere
constexpr int kStepEmptyLine = -2;  // the cursor line has no code: move one line down
constexpr int kStepStackFull = -3;  // a call with the return stack full: nothing was sent

// Takes one step from 1-based listing line `current_line`. Returns the line of the next
// instruction (> 0), kStepEmptyLine for a line without code (nothing is sent),
// kStepStay or kStepFailed when the cursor should stay where it is. Draws the register
// panel after every register reply; the memory bytes that follow are left to the loop.
int Step(Frame& frame, DebuggerState& state, StepTalker& talker, int current_line);

// F8: resets the chip so that its bootloader starts the talker in the EEPROM again
// (start byte 0x00) and the line is back at the talker's speed. The return stack and
// the panels keep their contents. Returns the talker's result (0 on success).
int ResetTalker(StepTalker& talker);

}  // namespace morva
