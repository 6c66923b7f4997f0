// The inspection and control commands that hc11sim takes on standard input and on its
// control socket, one per line. Every reply ends with a line "ok" or "error: <why>", so a
// test harness can read up to it.
#pragma once

#include <cstdint>
#include <string>

#include "board.h"

namespace morva::sim {

// What commands may change besides the board.
struct CommandContext {
  bool trace_enabled{false};
  bool quit{false};
};

// Returns "A=12 B=34 X=5678 Y=9ABC SP=00FF PC=B612 CCR=D4 cycles=1234" for the board.
std::string FormatRegisters(const Board& board);
// Returns memory as lines "B600: 01 02 ..." of up to 16 bytes.
std::string FormatMemory(const Board& board, uint16_t address, unsigned length);
// Runs one command line; returns the reply text including its final "ok"/"error" line.
std::string ExecuteCommand(Board& board, CommandContext& context, const std::string& line);

}  // namespace morva::sim
