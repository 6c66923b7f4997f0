// One statement line of pass 1: its label, its operation and, for an instruction, the
// operand, the addressing mode and the record that carries the bytes or the text that
// pass 2 evaluates.
#include "assembler/assembler_internal.h"

namespace morva {
namespace {

// Returns whether `character` is the index register letter `upper` in either case.
bool IsIndexLetter(uint8_t character, char upper) {
  return character == static_cast<uint8_t>(upper) ||
         character == static_cast<uint8_t>(upper + 0x20);
}

// Returns the position after the character constant that begins at the quote at
// `quote` ("'c'" or "'cd'" of printable characters), or after the quote alone when
// none begins there.
const uint8_t* CharacterConstantEnd(const uint8_t* quote) {
  auto printable = [](uint8_t character) { return character >= 0x20 && character < 0x80; };
  if (printable(quote[1]) && quote[2] == '\'') return quote + 3;
  if (printable(quote[1]) && printable(quote[2]) && quote[3] == '\'') return quote + 4;
  return quote + 1;
}

// Writes an "o" record with the opcode and `count` operand bytes and advances the
// location counter over the instruction.
void WriteKnownInstruction(Assembly& assembly, const OpcodeField& field, const uint8_t* operand,
                           unsigned count) {
  BeginRecord(assembly, 'o');
  AppendOpcodePairs(assembly, field);
  for (unsigned i = 0; i < count; ++i) AppendHexPair(assembly, operand[i]);
  EndRecord(assembly);
  assembly.state.location_counter += OpcodeLength(field) + count;
}

// Writes the "r" record of a relative branch; the target is evaluated in pass 2.
void EncodeRelative(Assembly& assembly, const OpcodeRow& row, const uint8_t* operand) {
  const uint8_t* token_end = TokenEnd(operand);
  BeginRecord(assembly, 'r');
  AppendHexPair(assembly, row.fields[0].first);
  AppendRecordByte(assembly, ' ');
  AppendRecordSpan(assembly, operand, token_end);
  EndRecord(assembly);
  assembly.state.location_counter += 2;
  assembly.state.text_position = token_end;
}

// Writes the "i" or "k" record of an immediate operand; `operand` is at the "#".
void EncodeImmediate(Assembly& assembly, const OpcodeRow& row, const uint8_t* operand) {
  AssemblerState& state = assembly.state;
  const char letter = row.mode_string[0];
  if (letter != 'i' && letter != 'k') {
    SetError(state, kErrorNoImmediateMode);
    return;
  }
  const uint8_t* begin = operand + 1;
  const uint8_t* end = begin;
  // The value's text ends at the first blank outside a character constant, so that
  // "#' '" keeps its blank and the comment after the value stays out of the record.
  while (*end > 0x20 && *end < 0x80) end = *end == '\'' ? CharacterConstantEnd(end) : end + 1;
  const OpcodeField& field = row.fields[0];
  BeginRecord(assembly, letter);
  AppendOpcodePairs(assembly, field);
  AppendRecordByte(assembly, ' ');
  AppendRecordSpan(assembly, begin, end);
  EndRecord(assembly);
  state.location_counter += OpcodeLength(field) + 1 + (letter == 'k' ? 1 : 0);
  state.text_position = end;
}

// Evaluates a direct, extended or indexed operand in its restricted form: terms joined
// by "+" and "-" only, optionally followed by ",X" or ",Y". Returns false on error.
bool EvaluateRestrictedOperand(Assembly& assembly, const uint8_t* operand,
                               const uint8_t* token_end) {
  AssemblerState& state = assembly.state;
  state.undefined = false;
  state.force_extended = false;
  state.expression_position = operand;
  if (!EvaluateTerm(assembly)) return false;
  uint16_t value = state.term_value;
  while (state.after_term < token_end) {
    const uint8_t character = *state.after_term;
    if (character == '+' || character == '-') {
      state.expression_position = state.after_term + 1;
      if (!EvaluateTerm(assembly)) return false;
      value = static_cast<uint16_t>(character == '+' ? value + state.term_value
                                                     : value - state.term_value);
    } else if (character == ',') {
      const uint8_t index = state.after_term[1];
      const bool x = IsIndexLetter(index, 'X');
      const bool y = IsIndexLetter(index, 'Y');
      if (!x && !y) {
        SetError(state, kErrorSyntax);
        return false;
      }
      if (state.x_mark || state.y_mark) {
        SetError(state, kErrorIndexedOperand);
        return false;
      }
      state.x_mark = x;
      state.y_mark = y;
      state.after_term += 2;
      break;
    } else {
      SetError(state, kErrorSyntax);
      return false;
    }
  }
  if (state.after_term != token_end) {
    SetError(state, kErrorSyntax);
    return false;
  }
  state.expression_value = value;
  return true;
}

// Encodes an instruction with a direct, extended or indexed operand: the first mode
// letter that fits the operand decides.
void EncodeAddressed(Assembly& assembly, const OpcodeRow& row, const uint8_t* operand) {
  AssemblerState& state = assembly.state;
  const uint8_t* token_end = TokenEnd(operand);
  state.text_position = token_end;
  if (!EvaluateRestrictedOperand(assembly, operand, token_end)) return;
  const uint16_t value = state.expression_value;
  const bool indexed = state.x_mark || state.y_mark;
  for (unsigned position = 0; position < kModeStringSize && row.mode_string[position]; ++position) {
    const OpcodeField& field = row.fields[position];
    switch (row.mode_string[position]) {
      case 'd':
        if (indexed || state.undefined || state.force_extended || value >= 0x100) continue;
        {
          const uint8_t operand_bytes[1] = {static_cast<uint8_t>(value)};
          WriteKnownInstruction(assembly, field, operand_bytes, 1);
        }
        return;
      case 'e':
        if (indexed) continue;
        if (state.undefined) {
          BeginRecord(assembly, 'k');
          AppendOpcodePairs(assembly, field);
          AppendRecordByte(assembly, ' ');
          AppendRecordSpan(assembly, operand, token_end);
          EndRecord(assembly);
          state.location_counter += OpcodeLength(field) + 2;
        } else {
          const uint8_t operand_bytes[2] = {static_cast<uint8_t>(value >> 8),
                                            static_cast<uint8_t>(value)};
          WriteKnownInstruction(assembly, field, operand_bytes, 2);
        }
        return;
      case 'x':
      case 'y':
        if (row.mode_string[position] == 'x' ? !state.x_mark : !state.y_mark) continue;
        if (state.undefined || value > 0xFF) {
          SetError(state, kErrorIndexedOperand);
          return;
        }
        {
          const uint8_t operand_bytes[1] = {static_cast<uint8_t>(value)};
          WriteKnownInstruction(assembly, field, operand_bytes, 1);
        }
        return;
      default:
        continue;
    }
  }
  SetError(state, kErrorSyntax);
}

// Encodes BSET and BCLR ("s") and BRSET and BRCLR ("s2"):
// address "," ["X," | "Y,"] "#" mask [separator target].
void EncodeBitInstruction(Assembly& assembly, const OpcodeRow& row, const uint8_t* operand) {
  AssemblerState& state = assembly.state;
  const bool branch = row.mode_string[1] == '2';
  state.expression_position = operand;
  if (!EvaluateExpression(assembly)) return;
  if (state.undefined) return SetError(state, kErrorLabelNotFound);
  // A bare register name is no address.
  if (state.x_mark || state.y_mark) return SetError(state, kErrorSyntax);
  const uint16_t address = state.expression_value;
  const uint8_t* position = state.after_term;
  if (*position != ',') return SetError(state, kErrorBitOperandExpected);
  ++position;
  unsigned field_index = 0;
  if (IsIndexLetter(*position, 'X') || IsIndexLetter(*position, 'Y')) {
    field_index = IsIndexLetter(*position, 'X') ? 1 : 2;
    ++position;
    if (*position != ',') return SetError(state, kErrorBitOperandExpected);
    ++position;
    if (IsIndexLetter(*position, 'X') || IsIndexLetter(*position, 'Y'))
      return SetError(state, kErrorBitInstruction);
  }
  if (*position != '#')
    return SetError(state, branch ? kErrorBitInstruction : kErrorBitOperandExpected);
  state.expression_position = position + 1;
  if (!EvaluateExpression(assembly)) return;
  if (state.undefined) return SetError(state, kErrorLabelNotFound);
  const uint16_t mask = state.expression_value;
  // Wider values would not fit the one byte that pass 1 counted for them.
  if (address > 0xFF || mask > 0xFF) return SetError(state, kErrorValueAboveByte);
  const OpcodeField& field = row.fields[field_index];
  if (!branch) {
    BeginRecord(assembly, 'o');
    AppendOpcodePairs(assembly, field);
    AppendLowerHexPair(assembly, static_cast<uint8_t>(address));
    AppendLowerHexPair(assembly, static_cast<uint8_t>(mask));
    EndRecord(assembly);
    state.location_counter += OpcodeLength(field) + 2;
    state.text_position = state.after_term;
    return;
  }
  position = state.after_term;
  // The separator may be any character, but not the line's end.
  if (*position == kLineFeed) return SetError(state, kErrorArithmetic);
  ++position;
  const uint8_t* target_end = TokenEnd(position);
  if (target_end == position) return SetError(state, kErrorArithmetic);
  BeginRecord(assembly, 'r');
  AppendOpcodePairs(assembly, field);
  AppendHexPair(assembly, static_cast<uint8_t>(address));
  AppendHexPair(assembly, static_cast<uint8_t>(mask));
  AppendRecordByte(assembly, ' ');
  AppendRecordSpan(assembly, position, target_end);
  EndRecord(assembly);
  state.location_counter += OpcodeLength(field) + 3;
  state.text_position = target_end;
}

// Encodes the instruction of OpcodeTable row `row_index`, its operand field at `position`.
void EncodeInstruction(Assembly& assembly, int row_index, const uint8_t* position) {
  AssemblerState& state = assembly.state;
  const OpcodeRow& row = OpcodeTable[row_index];
  if (row.mode_string[0] == 'h') {
    WriteKnownInstruction(assembly, row.fields[0], nullptr, 0);
    return;
  }
  while (*position <= 0x21 && *position != kLineFeed) ++position;
  state.text_position = position;
  if (*position == kLineFeed) return SetError(state, kErrorArithmetic);
  if (row.mode_string[0] == 'r') return EncodeRelative(assembly, row, position);
  if (*position == '#') return EncodeImmediate(assembly, row, position);
  if (row.mode_string[0] == 's') return EncodeBitInstruction(assembly, row, position);
  EncodeAddressed(assembly, row, position);
}

}  // namespace

void AssembleStatement(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  state.line_label = -1;
  const uint8_t* position = state.text_position;
  if (*position >= '0') {
    position = DefineLabel(assembly, position);
    if (position == nullptr) return;
  }
  while (*position <= 0x21 && *position != kLineFeed) ++position;
  state.text_position = position;
  if (*position == kLineFeed) return;
  position = FoldMnemonic(state, position);
  state.text_position = position;
  const int row = LookUpMnemonic(state);
  if (row >= 0) return EncodeInstruction(assembly, row, position);
  if (state.mnemonic_buffer[0] == '*') return;
  FindDirective(assembly, position);
}

}  // namespace morva
