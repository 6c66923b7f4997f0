/*
 * Turns keystrokes into a changed copy of a block of chip memory, one hex digit at a time, without
 * touching the chip. StartMemoryEdit makes two equal copies; EditKey changes only the edited one,
 * asking WriteRefusal before each digit, and tells the caller when to write or cancel. ChangedRuns
 * then compares the copies and groups the differences into runs to write.
 */
#include "debugger/memory_edit.h"

#include <algorithm>

#include "debugger/register_entry.h"
#include "frame/key_codes.h"

namespace morva {

namespace {

constexpr uint16_t kRamEnd = 0x0100;          // RAM $0000-$00FF
constexpr uint16_t kTalkerRamFirst = 0x0050;  // the load area, where the writers run,
constexpr uint16_t kTalkerRamLast = 0x00AA;   // and the talker's count, dump address, buffer
constexpr uint16_t kRegistersFirst = 0x1000;
constexpr uint16_t kRegistersEnd = 0x1040;
constexpr uint16_t kTalkerPageBytes = 0x100;
// The registers the link stands on: the serial interface, the EEPROM's programming,
// the chip's mode, the places of RAM and registers, the test register, CONFIG.
constexpr uint16_t kLinkRegisters[] = {0x102B, 0x102C, 0x102D, 0x102E, 0x102F,
                                       0x103B, 0x103C, 0x103D, 0x103E, 0x103F};

int HexDigit(uint16_t key_code) {
  if (key_code >= '0' && key_code <= '9') return key_code - '0';
  if (key_code >= 'A' && key_code <= 'F') return key_code - 'A' + 10;
  if (key_code >= 'a' && key_code <= 'f') return key_code - 'a' + 10;
  return -1;
}

bool InEepromOf(uint16_t address, const ChipMap& map) {
  return address >= map.eeprom_first && address < map.eeprom_end;
}

// Sets the digit `cursor` of the bytes to `value` (0 … 15).
void SetDigit(std::array<uint8_t, kEditBytes>& bytes, int cursor, uint8_t value) {
  // Two digits share a byte and the even one is the high half: cursor 5 with value 3 turns byte 2
  // from $A7 into $A3.
  uint8_t& byte = bytes[static_cast<size_t>(cursor / 2)];
  byte = cursor % 2 == 0 ? static_cast<uint8_t>((byte & 0x0F) | value << 4)
                         : static_cast<uint8_t>((byte & 0xF0) | value);
}

uint8_t Digit(const std::array<uint8_t, kEditBytes>& bytes, int cursor) {
  const uint8_t byte = bytes[static_cast<size_t>(cursor / 2)];
  return cursor % 2 == 0 ? static_cast<uint8_t>(byte >> 4) : static_cast<uint8_t>(byte & 0x0F);
}

}  // namespace

// An empty result means the address may be written. The areas are tested in the order RAM,
// registers, EEPROM, and an address in none of them is refused.
std::optional<Message> WriteRefusal(uint16_t address, const ChipMap& map) {
  if (address < kRamEnd) {
    if (address >= kTalkerRamFirst && address <= kTalkerRamLast) return Message::kEditTalkersRam;
    // The frame and, below it, the talker's calls, whose return addresses a write
    // there would break while the writer itself runs.
    const int lowest = static_cast<int>(map.user_sp) - (kTalkerStackBytes - 1);
    // The bounds are compared as int, so a stack pointer near zero gives a negative lower bound
    // instead of one wrapped to the top of memory.
    if (static_cast<int>(address) <= map.user_sp && static_cast<int>(address) >= lowest)
      return Message::kEditTalkersStack;
    return std::nullopt;
  }
  if (address >= kRegistersFirst && address < kRegistersEnd) {
    if (std::find(std::begin(kLinkRegisters), std::end(kLinkRegisters), address) !=
        std::end(kLinkRegisters))
      return Message::kEditLinkRegister;
    return std::nullopt;
  }
  if (InEepromOf(address, map)) {
    // Only the first 256 bytes of the EEPROM are refused here: with eeprom_first at $F800, that is
    // $F800 to $F8FF.
    if (address < map.eeprom_first + kTalkerPageBytes) return Message::kEditTalkersPage;
    return std::nullopt;
  }
  return Message::kEditNotWritable;
}

MemoryEdit StartMemoryEdit(uint16_t start, const std::array<uint8_t, kEditBytes>& bytes) {
  MemoryEdit edit;
  edit.start = start;
  edit.original = bytes;
  edit.edited = bytes;
  return edit;
}

// The cursor counts digits, so it is halved: start $0010 with cursor 7 gives $0013.
uint16_t CursorAddress(const MemoryEdit& edit) {
  return static_cast<uint16_t>(edit.start + edit.cursor / 2);
}

EditKeyResult EditKey(MemoryEdit& edit, uint16_t key_code, const ChipMap& map) {
  constexpr int kRowDigits = 2 * kEditBytesPerRow;
  int& cursor = edit.cursor;
  if (const int digit = HexDigit(key_code); digit >= 0) {
    // The check comes before the digit is stored, so a refused key leaves both the bytes and the
    // cursor as they were.
    if (WriteRefusal(CursorAddress(edit), map)) return EditKeyResult::kRefused;
    SetDigit(edit.edited, cursor, static_cast<uint8_t>(digit));
    // At the last digit the cursor stays put, and further typing overwrites that digit.
    cursor = std::min(cursor + 1, kEditDigits - 1);
    return EditKeyResult::kContinue;
  }
  switch (key_code) {
    case key::kEnter:
      return EditKeyResult::kWrite;
    case key::kEsc:
      return EditKeyResult::kCancel;
    case key::kLeft:
      cursor = std::max(cursor - 1, 0);
      break;
    case key::kRight:
      cursor = std::min(cursor + 1, kEditDigits - 1);
      break;
    case key::kUp:
      if (cursor >= kRowDigits) cursor -= kRowDigits;
      break;
    case key::kDown:
      if (cursor + kRowDigits < kEditDigits) cursor += kRowDigits;
      break;
    case key::kHome:
      cursor -= cursor % kRowDigits;
      break;
    case key::kEnd:
      // Moves to the last digit of the row; this stays inside the block only while kEditDigits is
      // a whole number of rows.
      cursor += kRowDigits - 1 - cursor % kRowDigits;
      break;
    case key::kBackspace:
      if (cursor > 0) {
        --cursor;
        // Backspace brings back the original digit rather than a zero, so it needs no refusal
        // check and can make a byte count as unchanged again.
        SetDigit(edit.edited, cursor, Digit(edit.original, cursor));
      }
      break;
    default:
      break;
  }
  return EditKeyResult::kContinue;
}

std::vector<size_t> ChangedBytes(const MemoryEdit& edit) {
  std::vector<size_t> changed;
  for (size_t i = 0; i < kEditBytes; ++i) {
    // Whole bytes are compared, so retyping the digits already there causes no write.
    if (edit.edited[i] != edit.original[i]) changed.push_back(i);
  }
  return changed;
}

std::vector<EditRun> ChangedRuns(const MemoryEdit& edit, const ChipMap& map) {
  std::vector<EditRun> runs;
  for (size_t i : ChangedBytes(edit)) {
    const auto address = static_cast<uint16_t>(edit.start + i);
    if (!runs.empty()) {
      EditRun& last = runs.back();
      const auto last_address = static_cast<uint16_t>(edit.start + last.first + last.count - 1);
      // A run grows only with the very next byte on the same side of the EEPROM's border, so no
      // run mixes EEPROM with other memory. Away from a border, changed bytes 2, 3 and 5 give the
      // runs {2, 2} and {5, 1}.
      if (last.first + last.count == i &&
          InEepromOf(last_address, map) == InEepromOf(address, map)) {
        ++last.count;
        continue;
      }
    }
    runs.push_back({i, 1});
  }
  return runs;
}

}  // namespace morva
