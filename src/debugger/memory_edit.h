// Editing the bytes the memory panel shows (Alt-E): the 64 bytes as they were read and
// as the user has typed them, and a cursor on one hexadecimal digit. A digit typed
// replaces the one under the cursor, which moves on to the next; Left, Right, Up, Down,
// Home and End move; Backspace goes back one digit and puts back what stood there.
// Which bytes may be written at all is decided from the chip's map: writing must never
// take the link away (the talker's page and RAM, its stack, the registers the serial
// line and the EEPROM depend on), and only RAM, the register block and the EEPROM hold
// what is written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "frame/messages.h"

namespace morva {

constexpr size_t kEditBytes = 64;
constexpr int kEditDigits = 2 * static_cast<int>(kEditBytes);
constexpr int kEditBytesPerRow = 16;

struct MemoryEdit {
  uint16_t start{0};  // the address of the first byte shown
  std::array<uint8_t, kEditBytes> original{};
  std::array<uint8_t, kEditBytes> edited{};
  int cursor{0};  // 0 … 127: byte cursor / 2, its high digit when even
};

enum class EditKeyResult : uint8_t {
  kContinue,  // a key that edits or moves, or one without a meaning here
  kRefused,   // a digit typed on a byte that may not be written
  kWrite,     // Enter
  kCancel,    // Esc
};

// Where the chip keeps what, as far as writing is concerned.
struct ChipMap {
  uint32_t eeprom_first{0};  // the EEPROM's first byte, and one past its last;
  uint32_t eeprom_end{0};    // both 0 when its place is not known
  uint16_t user_sp{0};       // the user's SP: the talker's frame and calls lie below it
};

// Returns why a byte at `address` may not be written, or nothing when it may.
std::optional<Message> WriteRefusal(uint16_t address, const ChipMap& map);

// Starts an edit of the 64 bytes from `start` as read from the chip.
MemoryEdit StartMemoryEdit(uint16_t start, const std::array<uint8_t, kEditBytes>& bytes);
// Takes one key (KeyCode without the Ctrl addition). A digit on a byte the map refuses
// changes nothing and gives kRefused.
EditKeyResult EditKey(MemoryEdit& edit, uint16_t key_code, const ChipMap& map);
// The address under the cursor.
uint16_t CursorAddress(const MemoryEdit& edit);
// Indexes of the bytes that differ from what was read, ascending.
std::vector<size_t> ChangedBytes(const MemoryEdit& edit);

// One run of neighbouring changed bytes, all of one kind (EEPROM or not), for one
// writer call.
struct EditRun {
  size_t first{0};  // index of its first byte
  size_t count{0};
};
std::vector<EditRun> ChangedRuns(const MemoryEdit& edit, const ChipMap& map);

}  // namespace morva
