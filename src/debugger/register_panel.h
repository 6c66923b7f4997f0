// The register panel on the right of the debugger screen: the condition codes above
// their legend, A, B and D in hexadecimal, binary and decimal (unsigned, or signed after
// F4), X and Y, the F4 caption, and the program counter and stack pointer in the free
// cells right of the condition-code legend.
#pragma once

#include "debugger/debugger_state.h"
#include "frame/frame.h"

namespace morva {

// Draws the condition codes and the A, B, D, X and Y lines from the last register reply,
// and the program counter and stack pointer.
void ShowRegisters(Frame& frame, const DebuggerState& state);
// Draws the program counter and the stack pointer with their captions, in the registers'
// attribute: "PC" in the panel's top edge above the cursor line's address (row 3, "----"
// on a line without code), "SP" above the stack pointer (row 8, "????" while unknown),
// both in columns 76-79. Signed display does not apply to addresses.
void ShowProgramCounterAndStack(Frame& frame, const DebuggerState& state);
// Takes the address of the listing line `line` as the program counter (none when the
// line has no code) and draws it.
void FollowCursorLine(Frame& frame, DebuggerState& state, int line);
// Draws the F4 caption for the current display mode, then all register lines.
void ShowSignCaption(Frame& frame, const DebuggerState& state);
// F4: switches between unsigned and signed decimal values and redraws the panel.
void ToggleSignedDisplay(Frame& frame, DebuggerState& state);
// Keeps the registers of a reply to "I" (the start-up exchange's included) and draws them.
void AcceptRegisterReply(Frame& frame, DebuggerState& state, const TalkerRegisters& registers);

}  // namespace morva
