#include "debugger/stack_pointer.h"

namespace morva {

namespace {

constexpr uint8_t kPrebyteY = 0x18;

// Returns `before` moved by `distance`, or nothing when `before` is not known.
std::optional<uint16_t> Moved(std::optional<uint16_t> before, int distance) {
  if (!before) return std::nullopt;
  return static_cast<uint16_t>(*before + distance);
}

}  // namespace

std::optional<uint16_t> FollowStackPointer(std::span<const uint8_t> code,
                                           std::optional<uint16_t> before,
                                           const TalkerRegisters& after) {
  if (code.empty()) return before;
  if (code[0] == kPrebyteY) {
    if (code.size() < 2) return before;
    switch (code[1]) {
      case 0x3C:  // PSHY
        return Moved(before, -2);
      case 0x38:  // PULY
        return Moved(before, 2);
      case 0x35:  // TYS
        return static_cast<uint16_t>(after.y - 1);
      case 0xAE:  // LDS ff,Y
      case 0xAD:  // JSR ff,Y
        return std::nullopt;
      default:
        return before;
    }
  }
  switch (code[0]) {
    case 0x36:  // PSHA
    case 0x37:  // PSHB
    case 0x34:  // DES
      return Moved(before, -1);
    case 0x3C:  // PSHX
      return Moved(before, -2);
    case 0x32:  // PULA
    case 0x33:  // PULB
    case 0x31:  // INS
      return Moved(before, 1);
    case 0x38:  // PULX
      return Moved(before, 2);
    case 0x35:  // TXS
      return static_cast<uint16_t>(after.x - 1);
    case 0x8E:  // LDS #hhll
      if (code.size() < 3) return std::nullopt;
      return static_cast<uint16_t>(code[1] << 8 | code[2]);
    case 0x9E:  // LDS dd
    case 0xBE:  // LDS hhll
    case 0xAE:  // LDS ff,X
    case 0x9D:  // JSR dd: the subroutine runs on the chip and may leave SP anywhere
    case 0xAD:  // JSR ff,X
      return std::nullopt;
    default:
      return before;
  }
}

}  // namespace morva
