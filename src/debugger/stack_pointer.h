// Following the user's stack pointer through the steps the chip executes with the dump
// reply, which does not carry it: pushes, pulls, INS, DES, TXS, TYS and LDS immediate
// move it by what the instruction says; LDS from memory and the calls the chip runs
// whole leave it to the program, and it is not known until the talker reports it again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "debugger/step_talker.h"

namespace morva {

// Returns the SP after the instruction `code` (its bytes, prebyte included) ran with SP
// `before` and left the registers `after`; nothing when it cannot be told.
std::optional<uint16_t> FollowStackPointer(std::span<const uint8_t> code,
                                           std::optional<uint16_t> before,
                                           const TalkerRegisters& after);

}  // namespace morva
