// The simulator's two ways of running: a board on a pseudo-terminal, paced to a 2 MHz
// E clock and controlled by line commands on standard input and an optional Unix
// socket; and the headless run of an S19 program that prints the SCI's output and one
// line of registers.
#pragma once

#include "options.h"

namespace morva::sim {

// Runs the board on a pseudo-terminal until "quit", end of a signal or a fatal error;
// returns the exit status (0, or 2 when it could not start).
int RunPtySession(const SimOptions& options);

// Loads and runs an S19 program; returns 0 when the stop condition was reached, 1 when
// the program did not get there (cycle limit, STOP), 2 on bad input.
int RunProgram(const SimOptions& options);

}  // namespace morva::sim
