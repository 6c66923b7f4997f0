// The cycle counter: every step adds the E cycles its instruction takes on the chip, from
// the opcode table's cycle counts, so the user can see how long a piece of code runs. The
// 68HC11 spends the same cycles on a branch taken or not taken; the step still says which
// way it went so that the rule lives here and nowhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "frame/frame.h"
#include "target/target.h"

namespace morva {

struct CycleCounter {
  uint64_t total{0};        // E cycles since the last reset
  unsigned last{0};         // the last step's cycles, 0 before the first step
  bool unknown{false};      // a run at full speed went by uncounted: no total until a reset
  bool approximate{false};  // a run was timed with a prescaled timer: "~" until a reset
};

// How a run at full speed entered the go routine's stop handler.
enum class StopEntry : uint8_t { kSwi, kInterrupt };

// The E cycles of a run at full speed.
struct RunCount {
  uint64_t cycles{0};
  bool exact{true};  // false: the timer ran prescaled, the count is good to its prescaler
};

// The cycles the user's program ran, from what the go routine noted of the free-running
// timer, without the go routine's own cycles from its reading at the start to the
// program's first instruction and from the stop to its reading there. Nothing when the
// timer wrapped (TOF) since the start: the count is not known.
std::optional<RunCount> RunCycles(const RunTimer& timer, StopEntry entry);

// Returns the E cycles of the instruction at the start of `bytes` (prebyte included), or
// 0 when the bytes start no instruction.
unsigned InstructionCycles(std::span<const uint8_t> bytes, bool branch_taken);

// Adds one step of `cycles` cycles.
void CountStep(CycleCounter& counter, unsigned cycles);

// Go and step-over: the chip ran at full speed for `count`, which the total takes; the
// last step's count goes to 0, as a run is no step.
void CountRun(CycleCounter& counter, const RunCount& count);

// Go and step-over when the run's cycles are not known: the total is unknown ("?") until
// the next reset; later steps still show theirs.
void MarkCyclesUnknown(CycleCounter& counter);

// Alt-0 and the reset of the chip: the counter starts again from zero.
void ResetCycles(CycleCounter& counter);

// Draws the counter into the register panel's free row 13 (columns 59-79), in the
// registers' attribute: the caption, the total right-aligned in eight digits (">" before
// 99999999 once it is past that, "~" before an approximate one) and "+" with the last
// step's cycles.
void ShowCycleCaption(Frame& frame, const CycleCounter& counter);

}  // namespace morva
