// The cycle counter: every step adds the E cycles its instruction takes on the chip, from
// the opcode table's cycle counts, so the user can see how long a piece of code runs. The
// 68HC11 spends the same cycles on a branch taken or not taken; the step still says which
// way it went so that the rule lives here and nowhere else.
#pragma once

#include <cstdint>
#include <span>

#include "frame/frame.h"

namespace morva {

struct CycleCounter {
  uint64_t total{0};    // E cycles since the last reset
  unsigned last{0};     // the last step's cycles, 0 before the first step
  bool unknown{false};  // a run at full speed went by uncounted: no total until a reset
};

// Returns the E cycles of the instruction at the start of `bytes` (prebyte included), or
// 0 when the bytes start no instruction.
unsigned InstructionCycles(std::span<const uint8_t> bytes, bool branch_taken);

// Adds one step of `cycles` cycles.
void CountStep(CycleCounter& counter, unsigned cycles);

// Go and step-over: the chip ran at full speed, and the talker cannot count its cycles,
// so the total is unknown ("?") until the next reset; later steps still show theirs.
void MarkCyclesUnknown(CycleCounter& counter);

// Alt-0 and the reset of the chip: the counter starts again from zero.
void ResetCycles(CycleCounter& counter);

// Draws the counter into the register panel's free row 13 (columns 59-79), in the
// registers' attribute: the caption, the total right-aligned in eight digits (">" before
// 99999999 once it is past that) and "+" with the last step's cycles.
void ShowCycleCaption(Frame& frame, const CycleCounter& counter);

}  // namespace morva
