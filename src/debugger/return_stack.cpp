/*
 * Keeps 16-bit addresses as byte pairs, moving top_ down to push and up to pop.
 */
#include "debugger/return_stack.h"

namespace morva {

bool ReturnStack::Push(uint16_t address) {
  if (Full()) return false;
  // Pushing $1234 on an empty stack puts $34 at index 249 and $12 at 248.
  bytes_[top_ - 1] = static_cast<uint8_t>(address & 0xFF);
  bytes_[top_ - 2] = static_cast<uint8_t>(address >> 8);
  top_ -= 2;
  return true;
}

std::optional<uint16_t> ReturnStack::Top() const {
  if (Empty()) return std::nullopt;
  return static_cast<uint16_t>(bytes_[top_] << 8 | bytes_[top_ + 1]);
}

bool ReturnStack::Pop() {
  if (Empty()) return false;
  top_ += 2;
  return true;
}

}  // namespace morva
