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
  assembly.pass.location_counter += OpcodeLength(field) + count;
}

// Writes the "r" record of a relative branch; the target is evaluated in pass 2.
void EncodeRelative(Assembly& assembly, const OpcodeRow& row, const uint8_t* operand) {
  const uint8_t* token_end = TokenEnd(operand);
  BeginRecord(assembly, 'r');
  AppendHexPair(assembly, row.fields[0].first);
  AppendRecordByte(assembly, ' ');
  AppendRecordSpan(assembly, operand, token_end);
  EndRecord(assembly);
  assembly.pass.location_counter += 2;
  assembly.pass.text_position = token_end;
}

// Writes the "i" or "k" record of an immediate operand; `operand` is at the "#".
void EncodeImmediate(Assembly& assembly, const OpcodeRow& row, const uint8_t* operand) {
  PassState& pass = assembly.pass;
  const char letter = row.mode_string[0];
  if (letter != 'i' && letter != 'k') {
    SetError(pass, kErrorNoImmediateMode);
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
  pass.location_counter += OpcodeLength(field) + 1 + (letter == 'k' ? 1 : 0);
  pass.text_position = end;
}

// Evaluates a direct, extended or indexed operand in its restricted form: terms joined
// by "+" and "-" only, optionally followed by ",X" or ",Y". Returns false on error.
bool EvaluateRestrictedOperand(Assembly& assembly, const uint8_t* operand,
                               const uint8_t* token_end) {
  PassState& pass = assembly.pass;
  pass.undefined = false;
  pass.force_extended = false;
  pass.expression_position = operand;
  if (!EvaluateTerm(assembly)) return false;
  uint16_t value = pass.term_value;
  while (pass.after_term < token_end) {
    const uint8_t character = *pass.after_term;
    if (character == '+' || character == '-') {
      pass.expression_position = pass.after_term + 1;
      if (!EvaluateTerm(assembly)) return false;
      value = static_cast<uint16_t>(character == '+' ? value + pass.term_value
                                                     : value - pass.term_value);
    } else if (character == ',') {
      const uint8_t index = pass.after_term[1];
      const bool x = IsIndexLetter(index, 'X');
      const bool y = IsIndexLetter(index, 'Y');
      if (!x && !y) {
        SetError(pass, kErrorSyntax);
        return false;
      }
      if (pass.x_mark || pass.y_mark) {
        SetError(pass, kErrorIndexedOperand);
        return false;
      }
      pass.x_mark = x;
      pass.y_mark = y;
      pass.after_term += 2;
      break;
    } else {
      SetError(pass, kErrorSyntax);
      return false;
    }
  }
  if (pass.after_term != token_end) {
    SetError(pass, kErrorSyntax);
    return false;
  }
  pass.expression_value = value;
  return true;
}

// Encodes an instruction with a direct, extended or indexed operand: the first mode
// letter that fits the operand decides.
void EncodeAddressed(Assembly& assembly, const OpcodeRow& row, const uint8_t* operand) {
  PassState& pass = assembly.pass;
  const uint8_t* token_end = TokenEnd(operand);
  pass.text_position = token_end;
  if (!EvaluateRestrictedOperand(assembly, operand, token_end)) return;
  const uint16_t value = pass.expression_value;
  const bool indexed = pass.x_mark || pass.y_mark;
  for (unsigned position = 0; position < kModeStringSize && row.mode_string[position]; ++position) {
    const OpcodeField& field = row.fields[position];
    switch (row.mode_string[position]) {
      case 'd':
        if (indexed || pass.undefined || pass.force_extended || value >= 0x100) continue;
        {
          const uint8_t operand_bytes[1] = {static_cast<uint8_t>(value)};
          WriteKnownInstruction(assembly, field, operand_bytes, 1);
        }
        return;
      case 'e':
        if (indexed) continue;
        if (pass.undefined) {
          BeginRecord(assembly, 'k');
          AppendOpcodePairs(assembly, field);
          AppendRecordByte(assembly, ' ');
          AppendRecordSpan(assembly, operand, token_end);
          EndRecord(assembly);
          pass.location_counter += OpcodeLength(field) + 2;
        } else {
          const uint8_t operand_bytes[2] = {static_cast<uint8_t>(value >> 8),
                                            static_cast<uint8_t>(value)};
          WriteKnownInstruction(assembly, field, operand_bytes, 2);
        }
        return;
      case 'x':
      case 'y':
        if (row.mode_string[position] == 'x' ? !pass.x_mark : !pass.y_mark) continue;
        if (pass.undefined || value > 0xFF) {
          SetError(pass, kErrorIndexedOperand);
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
  SetError(pass, kErrorSyntax);
}

// Encodes BSET and BCLR ("s") and BRSET and BRCLR ("s2"):
// address "," ["X," | "Y,"] "#" mask [separator target].
void EncodeBitInstruction(Assembly& assembly, const OpcodeRow& row, const uint8_t* operand) {
  PassState& pass = assembly.pass;
  const bool branch = row.mode_string[1] == '2';
  pass.expression_position = operand;
  if (!EvaluateExpression(assembly)) return;
  if (pass.undefined) return SetError(pass, kErrorLabelNotFound);
  // A bare register name is no address.
  if (pass.x_mark || pass.y_mark) return SetError(pass, kErrorSyntax);
  const uint16_t address = pass.expression_value;
  const uint8_t* position = pass.after_term;
  if (*position != ',') return SetError(pass, kErrorBitOperandExpected);
  ++position;
  unsigned field_index = 0;
  if (IsIndexLetter(*position, 'X') || IsIndexLetter(*position, 'Y')) {
    field_index = IsIndexLetter(*position, 'X') ? 1 : 2;
    ++position;
    if (*position != ',') return SetError(pass, kErrorBitOperandExpected);
    ++position;
    if (IsIndexLetter(*position, 'X') || IsIndexLetter(*position, 'Y'))
      return SetError(pass, kErrorBitInstruction);
  }
  if (*position != '#')
    return SetError(pass, branch ? kErrorBitInstruction : kErrorBitOperandExpected);
  pass.expression_position = position + 1;
  if (!EvaluateExpression(assembly)) return;
  if (pass.undefined) return SetError(pass, kErrorLabelNotFound);
  const uint16_t mask = pass.expression_value;
  // Wider values would not fit the one byte that pass 1 counted for them.
  if (address > 0xFF || mask > 0xFF) return SetError(pass, kErrorValueAboveByte);
  const OpcodeField& field = row.fields[field_index];
  if (!branch) {
    BeginRecord(assembly, 'o');
    AppendOpcodePairs(assembly, field);
    AppendLowerHexPair(assembly, static_cast<uint8_t>(address));
    AppendLowerHexPair(assembly, static_cast<uint8_t>(mask));
    EndRecord(assembly);
    pass.location_counter += OpcodeLength(field) + 2;
    pass.text_position = pass.after_term;
    return;
  }
  position = pass.after_term;
  // The separator may be any character, but not the line's end.
  if (*position == kLineFeed) return SetError(pass, kErrorArithmetic);
  ++position;
  const uint8_t* target_end = TokenEnd(position);
  if (target_end == position) return SetError(pass, kErrorArithmetic);
  BeginRecord(assembly, 'r');
  AppendOpcodePairs(assembly, field);
  AppendHexPair(assembly, static_cast<uint8_t>(address));
  AppendHexPair(assembly, static_cast<uint8_t>(mask));
  AppendRecordByte(assembly, ' ');
  AppendRecordSpan(assembly, position, target_end);
  EndRecord(assembly);
  pass.location_counter += OpcodeLength(field) + 3;
  pass.text_position = target_end;
}

// Encodes the instruction of OpcodeTable row `row_index`, its operand field at `position`.
void EncodeInstruction(Assembly& assembly, int row_index, const uint8_t* position) {
  PassState& pass = assembly.pass;
  const OpcodeRow& row = OpcodeTable[row_index];
  if (row.mode_string[0] == 'h') {
    WriteKnownInstruction(assembly, row.fields[0], nullptr, 0);
    return;
  }
  while (*position <= 0x21 && *position != kLineFeed) ++position;
  pass.text_position = position;
  if (*position == kLineFeed) return SetError(pass, kErrorArithmetic);
  if (row.mode_string[0] == 'r') return EncodeRelative(assembly, row, position);
  if (*position == '#') return EncodeImmediate(assembly, row, position);
  if (row.mode_string[0] == 's') return EncodeBitInstruction(assembly, row, position);
  EncodeAddressed(assembly, row, position);
}

}  // namespace

void AssembleStatement(Assembly& assembly) {
  PassState& pass = assembly.pass;
  pass.line_label = -1;
  const uint8_t* position = pass.text_position;
  if (*position >= '0') {
    position = DefineLabel(assembly, position);
    if (position == nullptr) return;
  }
  while (*position <= 0x21 && *position != kLineFeed) ++position;
  pass.text_position = position;
  if (*position == kLineFeed) return;
  position = FoldMnemonic(pass, position);
  pass.text_position = position;
  const int row = LookUpMnemonic(pass);
  if (row >= 0) return EncodeInstruction(assembly, row, position);
  if (pass.mnemonic_buffer[0] == '*') return;
  FindDirective(assembly, position);
}

}  // namespace morva
