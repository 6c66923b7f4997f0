/*
 * Turns typed text into a 16-bit address or the message that refuses it, and an address into the
 * start of the memory panel. ReadAddressEntry trims the text, then tries a "$" number, a label and
 * a bare hexadecimal number in turn. The label table is only read, and nothing is kept between
 * calls.
 */
#include "debugger/address_entry.h"

#include <cstring>

namespace morva {

namespace {

constexpr size_t kHexDigitsMax = 4;
constexpr uint16_t kRowMask = 0xFFF0;
constexpr uint16_t kLastPanelStart = 0xFFC0;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Empty text fails, so a lone "$" is refused instead of reading as 0.
bool AllHex(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (HexDigit(c) < 0) return false;
  }
  return true;
}

AddressEntry Refused(Message why) {
  AddressEntry entry;
  entry.refusal = why;
  return entry;
}

// Needs text that passed AllHex, since a -1 from HexDigit would corrupt the sum. Leading zeros go
// before the length check: "001234" gives $1234, "12345" is refused, and "000" keeps one digit.
AddressEntry Hexadecimal(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() > kHexDigitsMax) return Refused(Message::kAddressTooLarge);
  unsigned value = 0;
  for (char c : digits) value = value * 16 + static_cast<unsigned>(HexDigit(c));
  AddressEntry entry;
  entry.address = static_cast<uint16_t>(value);
  return entry;
}

}  // namespace

std::optional<uint16_t> LabelValue(const AssemblerState& program, std::string_view name) {
  if (name.empty() || !program.label_names) return std::nullopt;
  for (int index = 0; index < program.label_count; ++index) {
    const char* stored = reinterpret_cast<const char*>(program.label_names.get() +
                                                       program.label_name_offsets[index]);
    // Each stored name ends in a zero byte, which strlen relies on.
    if (std::string_view(stored, std::strlen(stored)) == name) return program.label_values[index];
  }
  return std::nullopt;
}

AddressEntry ReadAddressEntry(std::string_view text, const AssemblerState* program) {
  text = Trimmed(text);
  if (text.empty()) return Refused(Message::kAddressEmpty);
  if (text.front() == '$') {
    text.remove_prefix(1);
    if (!AllHex(text)) return Refused(Message::kAddressNotUnderstood);
    return Hexadecimal(text);
  }
  if (program != nullptr) {
    if (const auto value = LabelValue(*program, text)) {
      AddressEntry entry;
      entry.address = *value;
      return entry;
    }
  }
  if (AllHex(text)) return Hexadecimal(text);
  return Refused(Message::kAddressNotUnderstood);
}

uint16_t MemoryPanelStart(uint16_t address) {
  const uint16_t row = static_cast<uint16_t>(address & kRowMask);
  // $FFD5 rounds to $FFD0, whose 64 bytes would pass $FFFF, so $FFC0 is returned.
  return row > kLastPanelStart ? kLastPanelStart : row;
}

}  // namespace morva
