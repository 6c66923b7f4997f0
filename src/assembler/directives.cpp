// The directives: the PseudoOpTable with its pass-1 handlers, and the pass-2 handlers
// of the directive records "a" to "g".
#include <cstdio>
#include <cstring>

#include "assembler/assembler_internal.h"

namespace morva {
namespace {

constexpr size_t kPseudoOpCount = 16;
constexpr char kPseudoOpTable[kPseudoOpCount][7] = {
    "P68H11", "RMB",   "ORG", "EQU", "END", "FDB",  "FCB",    "FCC",
    "FDD",    "BYTES", "LIB", "OPT", "*",   "LIST", "NOLIST", ""};

enum PseudoOp : size_t {
  kP68H11,
  kRMB,
  kORG,
  kEQU,
  kEND,
  kFDB,
  kFCB,
  kFCC,
  kFDD,
  kBYTES,
  kLIB,
  kOPT,
  kStar,
  kLIST,
  kNOLIST,
  kEmpty,
};

// Returns the start of a directive's required operand, or nullptr after error 6 when
// the line ends first.
const uint8_t* RequiredOperand(AssemblerState& state, const uint8_t* position) {
  while (*position < 0x21 && *position != kLineFeed) ++position;
  if (*position == kLineFeed) {
    SetError(state, kErrorMnemonicNotFound);
    return nullptr;
  }
  return position;
}

// Evaluates the operand of ORG, EQU and RMB, which has to be known in pass 1.
bool EvaluateKnownOperand(Assembly& assembly, const uint8_t* operand) {
  AssemblerState& state = assembly.state;
  state.expression_position = operand;
  if (!EvaluateExpression(assembly)) return false;
  state.text_position = state.after_term;
  if (state.undefined) {
    SetError(state, kErrorForwardReference);
    return false;
  }
  return true;
}

// RMB: reserves bytes, writing (or extending) an "a" record from $200 on.
void ReserveBytes(Assembly& assembly, const uint8_t* operand) {
  AssemblerState& state = assembly.state;
  if (!EvaluateKnownOperand(assembly, operand)) return;
  const uint16_t count = state.expression_value;
  // Addresses below $200 are RAM: the bytes exist only as addresses.
  if (state.location_counter < 0x200) {
    state.location_counter = static_cast<uint16_t>(state.location_counter + count);
    state.origin_pending = true;
    return;
  }
  char number[16];
  if (state.last_record_is_reserve && state.location_counter == state.reserve_counter_after &&
      state.reserve_block == state.block_index) {
    state.reserve_count += count;
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(state.reserve_count));
    state.record_write = state.reserve_number_offset;
  } else {
    BeginRecord(assembly, 'a');
    state.reserve_number_offset = state.record_write;
    state.reserve_block = state.block_index;
    state.reserve_count = count;
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(count));
  }
  AppendRecordText(assembly, number);
  EndRecord(assembly);
  state.last_record_is_reserve = true;
  state.location_counter = static_cast<uint16_t>(state.location_counter + count);
  state.reserve_counter_after = state.location_counter;
}

// ORG: sets the location counter and records the new origin for pass 2.
void SetOrigin(Assembly& assembly, const uint8_t* operand) {
  AssemblerState& state = assembly.state;
  if (!EvaluateKnownOperand(assembly, operand)) return;
  state.location_counter = state.expression_value;
  // An origin in the first page is recorded only once bytes follow it (see BeginRecord),
  // so that RAM variables declared after the code cause no overlap in pass 2.
  if (state.location_counter < 0x100) {
    state.origin_pending = true;
    return;
  }
  state.origin_pending = false;
  char address[8];
  std::snprintf(address, sizeof address, "$%04x", static_cast<unsigned>(state.location_counter));
  BeginRecord(assembly, 'b');
  AppendRecordText(assembly, address);
  EndRecord(assembly);
}

// EQU: gives the label of the line the operand's value.
void AssignValue(Assembly& assembly, const uint8_t* operand) {
  AssemblerState& state = assembly.state;
  if (!EvaluateKnownOperand(assembly, operand)) return;
  if (state.line_label >= 0) state.label_values[state.line_label] = state.expression_value;
}

// Writes the record of FDB, FCB or FDD: the operand token as written ("." removed for
// FDD); the counter goes up by `item_size` per item.
void DataList(Assembly& assembly, const uint8_t* operand, char letter, unsigned item_size) {
  AssemblerState& state = assembly.state;
  const uint8_t* end = TokenEnd(operand);
  unsigned items = 1;
  BeginRecord(assembly, letter);
  for (const uint8_t* position = operand; position < end; ++position) {
    if (*position == ',') ++items;
    if (letter == 'g' && *position == '.') continue;
    AppendRecordByte(assembly, *position);
  }
  EndRecord(assembly);
  state.location_counter = static_cast<uint16_t>(state.location_counter + items * item_size);
  state.text_position = end;
}

// FCC: writes the characters between the quotes into an "f" record.
void ConstantString(Assembly& assembly, const uint8_t* operand) {
  AssemblerState& state = assembly.state;
  BeginRecord(assembly, 'f');
  unsigned count = 0;
  const uint8_t* position = operand + 1;
  for (; *position != '\''; ++position) {
    uint8_t character = *position;
    // The string ends on its own line; a missing quote does not swallow later lines.
    if (character == kLineFeed || character == kCarriageReturn) {
      SetError(state, kErrorUnterminatedString);
      return;
    }
    if (character == '\t') character = ' ';
    // Pass 2 writes no control characters up to CR, so none is counted either.
    if (character <= kCarriageReturn) continue;
    AppendRecordByte(assembly, character);
    ++count;
  }
  EndRecord(assembly);
  state.location_counter = static_cast<uint16_t>(state.location_counter + count);
  state.text_position = position;
}

// Writes one byte at the location counter and advances the counter.
void EmitByte(Assembly& assembly, uint8_t byte) {
  WriteObjectByte(assembly, byte);
  ++assembly.state.location_counter;
}

// Returns the number of items of a data record: its commas plus one.
unsigned CountItems(const uint8_t* position) {
  unsigned items = 1;
  for (; *position != kLineFeed; ++position)
    if (*position == ',') ++items;
  return items;
}

// Reads a decimal FDD item as a 32-bit value; returns the position after it, or
// nullptr after error 11 when it does not begin with a digit.
const uint8_t* ReadDoubleItem(AssemblerState& state, const uint8_t* position, uint32_t& value) {
  if (*position < '0' || *position > '9') {
    SetError(state, kErrorOperand);
    return nullptr;
  }
  value = 0;
  for (; *position >= '0' && *position <= '9'; ++position) value = value * 10 + (*position - '0');
  return position;
}

// Writes the items of a "d" (two bytes), "e" (one byte) or "g" (four bytes) record. As
// many bytes as pass 1 counted are always written, zeros standing in for items that
// failed, so that every later byte stays at its address.
void WriteDataItems(Assembly& assembly, const uint8_t* payload, unsigned item_size) {
  AssemblerState& state = assembly.state;
  const unsigned expected = CountItems(payload);
  unsigned written = 0;
  const uint8_t* position = payload;
  while (written < expected) {
    uint32_t value = 0;
    const uint8_t* after = nullptr;
    if (item_size == 4) {
      after = ReadDoubleItem(state, position, value);
    } else {
      state.expression_position = position;
      if (EvaluateExpression(assembly)) {
        after = state.after_term;
        value = state.expression_value;
      }
    }
    if (after == nullptr) break;
    for (unsigned shift = item_size; shift-- > 0;)
      EmitByte(assembly, static_cast<uint8_t>(value >> (shift * 8)));
    ++written;
    if (*after < 0x20) break;
    position = after + 1;
    if (*position <= 0x20) break;
  }
  for (; written < expected; ++written)
    for (unsigned i = 0; i < item_size; ++i) EmitByte(assembly, 0);
}

// Pass 2 of ORG: a new counter, gaps filled with $FF, overlaps reported.
void MoveOrigin(Assembly& assembly, const uint8_t* payload) {
  AssemblerState& state = assembly.state;
  state.expression_position = payload;
  if (!EvaluateTerm(assembly)) return;
  const uint16_t address = state.term_value;
  if (!state.image_started) {
    state.location_counter = address;
    return;
  }
  if (address < state.location_counter) {
    SetError(state, kErrorCodeOverlap);
    const size_t back = state.location_counter - address;
    state.object_write = back > state.object_write ? 0 : state.object_write - back;
  } else if (state.location_counter >= 0xFF || address < 0x100) {
    // Gaps are filled; in the first page too, where code in RAM leaves room for data.
    for (uint32_t gap = address - state.location_counter; gap > 0; --gap)
      WriteObjectByte(assembly, 0xFF);
    // The gap bytes are not listed.
    state.listing_read = state.object_write;
  } else {
    SetError(state, kErrorCodeOverlap);
  }
  state.location_counter = address;
}

}  // namespace

void WriteObjectByte(Assembly& assembly, uint8_t byte) {
  AssemblerState& state = assembly.state;
  if (state.object_write >= kObjectImageSize) {
    if (!state.image_full_reported) SetError(state, kErrorObjectImageFull);
    state.image_full_reported = true;
    return;
  }
  if (!state.image_started) {
    state.image_started = true;
    state.image_start = state.location_counter;
  }
  state.object_image[state.object_write++] = byte;
}

void FindDirective(Assembly& assembly, const uint8_t* position) {
  AssemblerState& state = assembly.state;
  size_t index = 0;
  while (index < kPseudoOpCount && std::strcmp(kPseudoOpTable[index], state.mnemonic_buffer) != 0)
    ++index;
  switch (index) {
    case kP68H11:
    case kEND:
    case kOPT:
    case kStar:
    case kLIST:
    case kNOLIST:
    case kEmpty:
      return;
    case kPseudoOpCount:
      return SetError(state, kErrorMnemonicNotFound);
    default:
      break;
  }
  const uint8_t* operand = RequiredOperand(state, position);
  if (operand == nullptr) return;
  state.text_position = operand;
  switch (index) {
    case kRMB:
      return ReserveBytes(assembly, operand);
    case kORG:
      return SetOrigin(assembly, operand);
    case kEQU:
      return AssignValue(assembly, operand);
    case kFDB:
      return DataList(assembly, operand, 'd', 2);
    case kFCB:
      return DataList(assembly, operand, 'e', 1);
    case kFDD:
      return DataList(assembly, operand, 'g', 4);
    case kFCC:
      return ConstantString(assembly, operand);
    case kBYTES:
      state.expression_position = operand;
      EvaluateExpression(assembly);
      return;
    case kLIB:
      return IncludeFile(assembly, operand);
    default:
      return;
  }
}

const uint8_t* HandleDirectiveRecord(Assembly& assembly, const uint8_t* position,
                                     const uint8_t* record_end) {
  AssemblerState& state = assembly.state;
  const uint8_t letter = *position;
  const uint8_t* payload = position + 1;
  switch (letter) {
    case 'a': {
      state.expression_position = payload;
      if (!EvaluateTerm(assembly)) break;
      for (uint16_t count = state.term_value; count > 0; --count) EmitByte(assembly, 0xFF);
      break;
    }
    case 'b':
      MoveOrigin(assembly, payload);
      break;
    case 'c': {
      unsigned depth = 0;
      const uint8_t* digit = payload;
      for (; *digit >= '0' && *digit <= '9'; ++digit) depth = depth * 10 + (*digit - '0');
      state.listed_depth = static_cast<int>(depth);
      if (*digit == ' ') ++digit;
      const uint8_t* name_end = digit;
      while (name_end < record_end && *name_end != kLineFeed) ++name_end;
      state.reading_name.assign(reinterpret_cast<const char*>(digit), name_end - digit);
      break;
    }
    case 'd':
      WriteDataItems(assembly, payload, 2);
      break;
    case 'e':
      WriteDataItems(assembly, payload, 1);
      break;
    case 'g':
      WriteDataItems(assembly, payload, 4);
      break;
    case 'f':
      for (; payload < record_end && *payload != kLineFeed; ++payload)
        if (*payload > kCarriageReturn) EmitByte(assembly, *payload);
      break;
    default:
      break;
  }
  return payload;
}

}  // namespace morva
