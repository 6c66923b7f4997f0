// What the user types to set a register (Alt-R): a register's name, "=" and a
// hexadecimal value, "$" optional, blanks around the parts ignored, names in either
// case: "A=12", "X=$1234", "CCR=D0", "SP=$00C3". The stack pointer may only be put
// where the talker's frame and its calls below it find free RAM.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/messages.h"

namespace morva {

enum class RegisterName : uint8_t { kA, kB, kD, kX, kY, kCcr, kSp };

struct RegisterEntry {
  std::optional<RegisterName> name;  // set when the whole entry was understood
  uint16_t value{0};
  Message refusal{Message::kRegisterNotUnderstood};  // why not, otherwise
  std::string typed_name;  // the name as typed (upper case), for the refusal's text
  std::string limit;       // "FF" or "FFFF" for kRegisterValueTooLarge
};

// Reads the entry.
RegisterEntry ReadRegisterEntry(std::string_view text);

// The RAM a user stack may lie in, each range whole: the user's RAM, the top of the
// talker's own stack area (where a restart puts the frame) and the pseudo-vectors
// between the SCI and SWI slots that Go uses.
struct StackArea {
  uint16_t first;  // lowest SP allowed
  uint16_t last;   // highest
};
// Bytes the talker needs at and below the user's SP: its seven-byte frame, then its own
// calls (a routine loaded with "L" and that routine's calls) with room to spare.
constexpr uint16_t kTalkerFrameBytes = 7;
constexpr uint16_t kTalkerCallBytes = 16;
constexpr uint16_t kTalkerStackBytes = kTalkerFrameBytes + kTalkerCallBytes;
constexpr StackArea kStackAreas[] = {
    {0x0000 + kTalkerStackBytes - 1, 0x004F},
    {0x00AB + kTalkerStackBytes - 1, 0x00C3},
    {0x00C7 + kTalkerStackBytes - 1, 0x00F3},
};

// Returns whether the user's SP may be set to `sp`.
bool StackPointerAllowed(uint16_t sp);

}  // namespace morva
