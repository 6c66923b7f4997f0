/*
 * Turns one typed line into a register and a value, or into a refusal with its reason.
 * ReadRegisterEntry splits the text at the first "=", looks the name up in kRegisters and parses
 * the rest against that row's width. A stack pointer value must also pass StackPointerAllowed. No
 * register is changed here.
 */
#include "debugger/register_entry.h"

#include <algorithm>
#include <cctype>

namespace morva {

namespace {

struct RegisterRow {
  const char* name;
  RegisterName register_name;
  bool sixteen_bits;
};
constexpr RegisterRow kRegisters[] = {
    {"A", RegisterName::kA, false},  {"B", RegisterName::kB, false},
    {"D", RegisterName::kD, true},   {"X", RegisterName::kX, true},
    {"Y", RegisterName::kY, true},   {"CCR", RegisterName::kCcr, false},
    {"SP", RegisterName::kSp, true},
};
constexpr size_t kTypedNameMax = 8;  // what a refusal repeats of a long name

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

// Leaves `name` unset, which is what marks the entry as refused.
RegisterEntry Refused(Message why, std::string typed_name = {}) {
  RegisterEntry entry;
  entry.refusal = why;
  entry.typed_name = std::move(typed_name);
  return entry;
}

}  // namespace

RegisterEntry ReadRegisterEntry(std::string_view text) {
  text = Trimmed(text);
  const size_t equals = text.find('=');
  if (text.empty() || equals == 0) return Refused(Message::kRegisterNotUnderstood);
  std::string name;
  for (char c : Trimmed(text.substr(0, equals))) {
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Cutting before the lookup cannot create a match, as the table's names have at most three
  // characters.
  if (name.size() > kTypedNameMax) name = name.substr(0, kTypedNameMax);
  const auto* row = std::find_if(std::begin(kRegisters), std::end(kRegisters),
                                 [&](const RegisterRow& r) { return name == r.name; });
  if (row == std::end(kRegisters)) return Refused(Message::kRegisterUnknown, name);
  // Tested after the lookup, so "Q" alone is an unknown register while "A" alone lacks a value.
  if (equals == std::string_view::npos) return Refused(Message::kRegisterValueMissing, name);

  std::string_view digits = Trimmed(text.substr(equals + 1));
  // Only one "$" is dropped and blanks after it stay, so "A=$ 12" is refused as not hexadecimal.
  if (!digits.empty() && digits.front() == '$') digits.remove_prefix(1);
  if (digits.empty()) return Refused(Message::kRegisterValueMissing, name);
  unsigned value = 0;
  bool too_large = false;
  const unsigned limit = row->sixteen_bits ? 0xFFFF : 0xFF;
  // "A=100" passes $FF at the third digit and is too large, but "A=100G" is reported as not
  // hexadecimal.
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return Refused(Message::kRegisterValueNotHex, name);
    value = value * 16 + static_cast<unsigned>(digit);
    if (value > limit) {
      too_large = true;
      value = limit;  // keeps the sum from growing; the digits are still checked
    }
  }
  if (too_large) {
    RegisterEntry entry = Refused(Message::kRegisterValueTooLarge, name);
    entry.limit = row->sixteen_bits ? "FFFF" : "FF";
    return entry;
  }
  if (row->register_name == RegisterName::kSp && !StackPointerAllowed(static_cast<uint16_t>(value)))
    return Refused(Message::kRegisterStackOutside, name);
  // `refusal` keeps its default even on success, so callers must test `name`.
  RegisterEntry entry;
  entry.name = row->register_name;
  entry.value = static_cast<uint16_t>(value);
  entry.typed_name = name;
  return entry;
}

// Both ends are inclusive: $004F passes, $0050 lies between two areas and fails.
bool StackPointerAllowed(uint16_t sp) {
  return std::any_of(std::begin(kStackAreas), std::end(kStackAreas),
                     [sp](const StackArea& area) { return sp >= area.first && sp <= area.last; });
}

}  // namespace morva
