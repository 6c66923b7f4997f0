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
const uint8_t* RequiredOperand(PassState& pass, const uint8_t* position) {
  while (*position < 0x21 && *position != kLineFeed) ++position;
  if (*position == kLineFeed) {
    SetError(pass, kErrorMnemonicNotFound);
    return nullptr;
  }
  return position;
}

// Evaluates the operand of ORG, EQU and RMB, which has to be known in pass 1.
bool EvaluateKnownOperand(Assembly& assembly, const uint8_t* operand) {
  PassState& pass = assembly.pass;
  pass.expression_position = operand;
  if (!EvaluateExpression(assembly)) return false;
  pass.text_position = pass.after_term;
  if (pass.undefined) {
    SetError(pass, kErrorForwardReference);
    return false;
  }
  return true;
}

// RMB: reserves bytes, writing (or extending) an "a" record from $200 on.
void ReserveBytes(Assembly& assembly, const uint8_t* operand) {
  PassState& pass = assembly.pass;
  if (!EvaluateKnownOperand(assembly, operand)) return;
  const uint16_t count = pass.expression_value;
  // Addresses below $200 are RAM: the bytes exist only as addresses.
  if (pass.location_counter < 0x200) {
    pass.location_counter += count;
    // An ORG before it that pass 2 has not seen yet keeps its line.
    if (!pass.origin_pending) pass.origin_line = pass.line_number;
    pass.origin_pending = true;
    return;
  }
  char number[16];
  if (pass.last_record_is_reserve && pass.location_counter == pass.reserve_counter_after &&
      pass.reserve_block == pass.block_index) {
    pass.reserve_count += count;
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(pass.reserve_count));
    pass.record_write = pass.reserve_number_offset;
    pass.record_start = pass.reserve_record_start;
  } else {
    BeginRecord(assembly, 'a');
    pass.reserve_record_start = pass.record_start;
    pass.reserve_number_offset = pass.record_write;
    pass.reserve_block = pass.block_index;
    pass.reserve_count = count;
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(count));
  }
  AppendRecordText(assembly, number);
  EndRecord(assembly);
  pass.last_record_is_reserve = true;
  pass.location_counter += count;
  pass.reserve_counter_after = pass.location_counter;
}

// ORG: sets the location counter and records the new origin for pass 2.
void SetOrigin(Assembly& assembly, const uint8_t* operand) {
  PassState& pass = assembly.pass;
  if (!EvaluateKnownOperand(assembly, operand)) return;
  pass.location_counter = pass.expression_value;
  // An origin in the first page is recorded only once bytes follow it (see BeginRecord),
  // so that RAM variables declared after the code cause no overlap in pass 2.
  if (pass.location_counter < 0x100) {
    pass.origin_pending = true;
    pass.origin_line = pass.line_number;
    return;
  }
  pass.origin_pending = false;
  char address[8];
  std::snprintf(address, sizeof address, "$%04x", static_cast<unsigned>(pass.location_counter));
  BeginRecord(assembly, 'b');
  AppendRecordText(assembly, address);
  EndRecord(assembly);
}

// EQU: gives the label of the line the operand's value.
void AssignValue(Assembly& assembly, const uint8_t* operand) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  if (!EvaluateKnownOperand(assembly, operand)) return;
  if (pass.line_label >= 0) state.label_values[pass.line_label] = pass.expression_value;
}

// Writes the record of FDB, FCB or FDD: the operand token as written ("." removed for
// FDD); the counter goes up by `item_size` per item, the items counted as pass 2 reads
// them.
void DataList(Assembly& assembly, const uint8_t* operand, char letter, unsigned item_size) {
  PassState& pass = assembly.pass;
  const uint8_t* end = TokenEnd(operand);
  BeginRecord(assembly, letter);
  for (const uint8_t* position = operand; position < end; ++position) {
    if (letter == 'g' && *position == '.') continue;
    AppendRecordByte(assembly, *position);
  }
  EndRecord(assembly);
  const unsigned items = ReadDataItems(assembly, operand, item_size, Placing::kCountOnly);
  pass.location_counter += items * item_size;
  pass.text_position = end;
}

// FCC: writes the characters between the quotes into an "f" record.
void ConstantString(Assembly& assembly, const uint8_t* operand) {
  PassState& pass = assembly.pass;
  BeginRecord(assembly, 'f');
  unsigned count = 0;
  const uint8_t* position = operand + 1;
  for (; *position != '\''; ++position) {
    uint8_t character = *position;
    // The string ends on its own line; a missing quote does not swallow later lines.
    if (character == kLineFeed || character == kCarriageReturn) {
      SetError(pass, kErrorUnterminatedString);
      return;
    }
    if (character == '\t') character = ' ';
    // Pass 2 writes no control characters up to CR, so none is counted either.
    if (character <= kCarriageReturn) continue;
    AppendRecordByte(assembly, character);
    ++count;
  }
  EndRecord(assembly);
  pass.location_counter += count;
  pass.text_position = position;
}

// Returns the position after the data item at `position`: the next "," or character at
// or below 0x20 that is not inside a character constant. Used where an item of a
// record that pass 1 read cleanly fails to evaluate in pass 2.
const uint8_t* SkipDataItem(const uint8_t* position) {
  while (*position > 0x20 && *position != ',') {
    if (*position == '\'' && position[1] != kLineFeed && position[2] == '\'')
      position += 3;
    else if (*position == '\'' && position[1] != kLineFeed && position[2] != kLineFeed &&
             position[3] == '\'')
      position += 4;
    else
      ++position;
  }
  return position;
}

// Reads a decimal FDD item as a 32-bit value, passing over the points that group its
// digits; returns the position after it, or nullptr after error 11 when it does not
// begin with a digit.
const uint8_t* ReadDoubleItem(PassState& pass, const uint8_t* position, uint32_t& value) {
  while (*position == '.') ++position;
  if (*position < '0' || *position > '9') {
    SetError(pass, kErrorOperand);
    return nullptr;
  }
  value = 0;
  for (; (*position >= '0' && *position <= '9') || *position == '.'; ++position)
    if (*position != '.') value = value * 10 + (*position - '0');
  return position;
}

// Pass 2 of ORG: the location counter becomes the address. Bytes of later statements
// go to their own addresses, so a forward ORG leaves a gap that nothing fills; going
// back below bytes already placed is an overlap.
void MoveOrigin(Assembly& assembly, const uint8_t* payload) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  pass.expression_position = payload;
  if (!EvaluateTerm(assembly)) return;
  const uint16_t address = pass.term_value;
  if (!state.ranges.empty() && address < pass.location_counter) SetError(pass, kErrorCodeOverlap);
  pass.location_counter = address;
}

}  // namespace

unsigned ReadDataItems(Assembly& assembly, const uint8_t* position, unsigned item_size,
                       Placing placing) {
  PassState& pass = assembly.pass;
  unsigned items = 0;
  for (;;) {
    uint32_t value = 0;
    const uint8_t* after = nullptr;
    if (item_size == 4) {
      after = ReadDoubleItem(pass, position, value);
    } else {
      pass.expression_position = position;
      if (EvaluateExpression(assembly)) {
        after = pass.after_term;
        value = pass.expression_value;
      }
    }
    if (after == nullptr) {
      if (placing == Placing::kCountOnly) return items;
      // The item still takes its bytes, as zeros, so that every later byte stays at
      // the address pass 1 gave it.
      after = SkipDataItem(position);
      value = 0;
    }
    if (placing == Placing::kPlace)
      for (unsigned shift = item_size; shift-- > 0;)
        EmitByte(assembly, static_cast<uint8_t>(value >> (shift * 8)));
    ++items;
    if (*after <= 0x20) return items;
    // Only an FDD item can end at anything else: "1+2" is no decimal number.
    if (*after != ',') {
      SetError(pass, kErrorArithmetic);
      return items;
    }
    position = after + 1;
    // "1," and "1,,2": an item is missing.
    if (*position <= 0x20 || *position == ',') {
      SetError(pass, kErrorOperand);
      return items;
    }
  }
}

void EmitByteOutsideRange(Assembly& assembly, uint8_t byte) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  const uint32_t address = pass.location_counter++;
  // Pass 1 refuses every statement that would reach beyond $FFFF; nothing goes there.
  if (address >= kAddressSpaceSize) {
    SetError(pass, kErrorBeyondAddressSpace);
    return;
  }
  if (state.ranges.empty() || state.ranges.back().start + state.ranges.back().length != address)
    state.ranges.push_back({static_cast<uint16_t>(address), 0});
  ++state.ranges.back().length;
  state.object_memory[address] = byte;
  ++state.placed_bytes;
  ++pass.record_bytes;
}

void FindDirective(Assembly& assembly, const uint8_t* position) {
  PassState& pass = assembly.pass;
  size_t index = 0;
  while (index < kPseudoOpCount && std::strcmp(kPseudoOpTable[index], pass.mnemonic_buffer) != 0)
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
      return SetError(pass, kErrorMnemonicNotFound);
    default:
      break;
  }
  const uint8_t* operand = RequiredOperand(pass, position);
  if (operand == nullptr) return;
  pass.text_position = operand;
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
      pass.expression_position = operand;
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
  PassState& pass = assembly.pass;
  const uint8_t letter = *position;
  const uint8_t* payload = position + 1;
  switch (letter) {
    case 'a': {
      pass.expression_position = payload;
      if (!EvaluateTerm(assembly)) break;
      for (uint32_t count = pass.term_value; count > 0; --count) EmitByte(assembly, 0xFF);
      break;
    }
    case 'b':
      MoveOrigin(assembly, payload);
      break;
    case 'c': {
      unsigned depth = 0;
      const uint8_t* digit = payload;
      for (; *digit >= '0' && *digit <= '9'; ++digit) depth = depth * 10 + (*digit - '0');
      pass.listed_depth = static_cast<int>(depth);
      if (*digit == ' ') ++digit;
      const uint8_t* name_end = digit;
      while (name_end < record_end && *name_end != kLineFeed) ++name_end;
      pass.reading_name.assign(reinterpret_cast<const char*>(digit), name_end - digit);
      break;
    }
    case 'd':
      ReadDataItems(assembly, payload, 2, Placing::kPlace);
      break;
    case 'e':
      ReadDataItems(assembly, payload, 1, Placing::kPlace);
      break;
    case 'g':
      ReadDataItems(assembly, payload, 4, Placing::kPlace);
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
