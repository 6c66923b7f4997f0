// The PC-side stack of return addresses: the step engine never lets the chip execute
// JSR extended or BSR, so the addresses they would push are kept here instead, in the
// 68HC11's own byte order and growth direction.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace morva {

constexpr size_t kReturnStackCapacity = 125;  // addresses

class ReturnStack {
 public:
  // Pushes an address; returns false (and changes nothing) when the stack is full.
  bool Push(uint16_t address);
  // Returns the most recently pushed address without removing it, or nothing when empty.
  std::optional<uint16_t> Top() const;
  // Removes the most recent address; returns false when the stack is empty.
  bool Pop();

  size_t Depth() const { return (kBytes - top_) / 2; }
  bool Full() const { return Depth() == kReturnStackCapacity; }
  bool Empty() const { return top_ == kBytes; }

 private:
  static constexpr size_t kBytes = kReturnStackCapacity * 2;
  // Like a 68HC11 stack pointer, top_ is the index just past the next free byte and the
  // stack grows downwards: a push stores the low byte at top_ - 1, the high byte below.
  std::array<uint8_t, kBytes> bytes_{};
  size_t top_{kBytes};
};

}  // namespace morva
