// The register panel on the right of the debugger screen: the condition codes above
// their legend, A, B and D in hexadecimal, binary and decimal (unsigned, or signed after
// F4), X and Y, and the F4 caption.
#pragma once

#include "debugger/debugger_state.h"
#include "frame/frame.h"

namespace morva {

// Draws the condition codes and the A, B, D, X and Y lines from the last register reply.
void ShowRegisters(Frame& frame, const DebuggerState& state);
// Draws the F4 caption for the current display mode, then all register lines.
void ShowSignCaption(Frame& frame, const DebuggerState& state);
// F4: switches between unsigned and signed decimal values and redraws the panel.
void ToggleSignedDisplay(Frame& frame, DebuggerState& state);
// Keeps the registers of a reply to "I" (the start-up exchange's included) and draws them.
void AcceptRegisterReply(Frame& frame, DebuggerState& state, const TalkerRegisters& registers);

}  // namespace morva
