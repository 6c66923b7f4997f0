// Go and step over: the user's program runs at full speed on the chip from the
// cursor's line until a breakpoint, an SWI of its own or Esc. Breakpoints are SWI
// opcodes put at their addresses before the start (RAM through the memory writer,
// the EEPROM through the EEPROM writer) and put back at every stop, so the chip
// holds the image whenever the program is not running. The PC-side return stack is
// pushed onto the chip's stack first, so a Go inside a subroutine entered with F7
// returns through its RTS; a breakpoint on the start line is not planted (the
// program could not leave it).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "debugger/debugger_state.h"
#include "frame/frame.h"
#include "target/target.h"

namespace morva {

constexpr int kGoStarted = 0;
constexpr int kGoSingleStep = 1;  // step over on a line that is not a call
constexpr int kGoRefused = -1;
constexpr int64_t kStopAnswerMilliseconds = 500;

// Starts the program at 1-based listing line `current_line`; with `step_over` only on
// a JSR extended or BSR line, with a temporary breakpoint on the line after it.
// Returns kGoStarted, kGoSingleStep or kGoRefused.
int StartGoOnTarget(Frame& frame, DebuggerState& state, TargetLink& link, int current_line,
                    bool step_over, const std::vector<int>& breakpoint_lines);
// While the program runs: 0; after its stop the line of the stop address, or -1 when
// no line has it (a notice then names the address). Shows the no-answer notice when
// Esc got no stop report within half a second.
int PollGoOnTarget(Frame& frame, DebuggerState& state, TargetLink& link);
// Esc: asks the program to stop.
void StopGoOnTarget(Frame& frame, DebuggerState& state, TargetLink& link);
// The RAM the talker, Go's stop handler and its two pseudo-vectors need while the
// program runs: a program must not be put there or write there.
constexpr uint16_t kGoAreaFirst = 0x0050;  // the load area, the talker's buffers and frame
constexpr uint16_t kGoAreaLast = 0x00C6;   // through the SCI pseudo-vector
constexpr uint16_t kSwiVectorFirst = 0x00F4;
constexpr uint16_t kSwiVectorLast = 0x00F6;

// The first address of the Go area the listing puts code at or stores into with a
// direct or extended store, or nothing.
std::optional<uint16_t> ProgramUseOfGoArea(std::span<const uint8_t> listing);
// After an assembly: a line in the INFO box, below the errors, when the program uses
// the Go area.
void WarnAboutGoArea(Frame& frame);

// Shows the running notice again (a key took it away) while the program runs.
void ShowRunningNotice(Frame& frame, const DebuggerState& state);
// After F8 during a run: the talker restarted, the breakpoints go back.
void EndGoAfterReset(Frame& frame, DebuggerState& state, TargetLink& link);

}  // namespace morva
