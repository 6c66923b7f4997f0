// What the debugger needs from the talker on the chip: execute one instruction with the
// user's registers and report the registers back, and reset the chip so that the talker
// starts again. The application adapts the target link onto this interface; tests use a
// scripted talker.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace morva {

constexpr uint8_t kExecuteLetter = 'I';
constexpr size_t kInstructionBytesMax = 5;

// One "I" command: the letter, the number of code bytes and the bytes as the listing
// holds them, prebyte included, a branch offset possibly rewritten.
struct InstructionRecord {
  uint8_t letter{kExecuteLetter};
  uint8_t count{0};
  std::array<uint8_t, kInstructionBytesMax> bytes{};
};

constexpr uint8_t kResultTaken = 'B';
constexpr uint8_t kResultNext = 'N';
constexpr size_t kRegisterReplySize = 8;

// The eight register bytes of the talker's reply, decoded.
struct TalkerRegisters {
  uint8_t result_letter{kResultNext};  // "B" when a branch was taken, "N" otherwise
  uint8_t ccr{0};
  uint8_t a{0};
  uint8_t b{0};
  uint16_t x{0};
  uint16_t y{0};
};

// Decodes the eight bytes in the order received: letter, CCR, A, B, X high, X low,
// Y high, Y low.
constexpr TalkerRegisters DecodeRegisterReply(
    const std::array<uint8_t, kRegisterReplySize>& bytes) {
  TalkerRegisters registers;
  registers.result_letter = bytes[0];
  registers.ccr = bytes[1];
  registers.a = bytes[2];
  registers.b = bytes[3];
  registers.x = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  registers.y = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
  return registers;
}

// The start byte the bootloader answers by jumping to the talker in the EEPROM.
constexpr uint8_t kStartFromEeprom = 0x00;

class StepTalker {
 public:
  virtual ~StepTalker() = default;

  // Sends the record, waits for its echoes and the eight register bytes (the memory
  // bytes that follow are left to the loop's memory collection). Returns 0 with the
  // decoded registers in `reply`, or -1 when an echo or register byte did not come;
  // `reply` is then left alone. Must not draw the register panel itself.
  virtual int ExecuteInstruction(const InstructionRecord& record, TalkerRegisters& reply) = 0;

  // Resets the chip into its bootloader, sends the start byte and sets the line back to
  // the talker's 9600 baud, 8N1. Returns 0, or non-zero when the user cancelled.
  virtual int ResetTarget(uint8_t start_byte) = 0;

  // The return address on top of the chip's own stack (a Go stopped inside a
  // subroutine leaves it there). Returns 0 with the address, or -1 when the talker
  // cannot tell.
  virtual int ReadChipReturn(uint16_t& address) {
    (void)address;
    return -1;
  }
  // Takes that address off the chip's stack. Returns 0, or -1.
  virtual int DropChipReturn() { return -1; }

  // The user's SP when an exchange of this talker reported it (an execute without the
  // dump, the chip's return read or dropped), the latest one; nothing otherwise.
  virtual std::optional<uint16_t> ReportedStackPointer() const { return std::nullopt; }
};

}  // namespace morva
