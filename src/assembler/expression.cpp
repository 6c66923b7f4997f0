// The expression evaluator of both passes: terms (numbers in four notations, the
// location counter, symbols, character constants) joined by + - * / strictly from left
// to right, in unsigned 16-bit arithmetic.
#include "assembler/assembler_internal.h"

namespace morva {
namespace {

// Character classes of the term forms.
bool IsBinaryDigit(uint8_t character) {
  return character == '0' || character == '1';
}
bool IsDecimalDigit(uint8_t character) {
  return character >= '0' && character <= '9';
}
bool IsLetter(uint8_t character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

// Reads hexadecimal digits at `position` into the term value; returns the position
// after them, or nullptr on error 6 (no digit) or 7 (more than four digits).
const uint8_t* ReadHexadecimal(PassState& pass, const uint8_t* position) {
  uint16_t value = 0;
  int digits = 0;
  for (int digit = HexDigitValue(*position); digit >= 0; digit = HexDigitValue(*++position)) {
    value = static_cast<uint16_t>((value << 4) + digit);
    ++digits;
  }
  if (digits == 0) {
    SetError(pass, kErrorMnemonicNotFound);
    return nullptr;
  }
  if (digits > 4) {
    SetError(pass, kErrorTooManyHexDigits);
    return nullptr;
  }
  pass.term_value = value;
  return position;
}

// Reads "'c'" or "'cd'" at `position`; returns the position after it or nullptr on
// error 39. Never looks past a line feed.
const uint8_t* ReadCharacterConstant(PassState& pass, const uint8_t* position) {
  const uint8_t first = position[1];
  if (first == kLineFeed) {
    SetError(pass, kErrorCharacterConstant);
    return nullptr;
  }
  if (position[2] == '\'') {
    pass.term_value = first;
    return position + 3;
  }
  if (position[2] == kLineFeed || position[3] != '\'') {
    SetError(pass, kErrorCharacterConstant);
    return nullptr;
  }
  pass.term_value = static_cast<uint16_t>(first * 256 + position[2]);
  return position + 4;
}

}  // namespace

void SetError(PassState& pass, ErrorNumber number) {
  if (pass.statement_error == 0) pass.statement_error = number;
}

bool EvaluateTerm(Assembly& assembly) {
  PassState& pass = assembly.pass;
  pass.x_mark = false;
  pass.y_mark = false;
  const uint8_t* position = pass.expression_position;
  // ">" asks for the extended form; the term after it gives the value.
  while (*position == '>') {
    pass.force_extended = true;
    ++position;
  }
  const uint8_t first = *position;
  if (first == '$') {
    position = ReadHexadecimal(pass, position + 1);
  } else if (first == '0' && position[1] == 'x') {
    position = ReadHexadecimal(pass, position + 2);
  } else if (first == '*') {
    pass.term_value =
        pass.number == 1 ? static_cast<uint16_t>(pass.location_counter) : pass.record_address;
    ++position;
  } else if (IsLetter(first) || first == '?' || first == '_') {
    position = FindSymbol(assembly, position);
  } else if (first == '%') {
    uint16_t value = 0;
    for (++position; IsBinaryDigit(*position); ++position)
      value = static_cast<uint16_t>((value << 1) | (*position - '0'));
    pass.term_value = value;
  } else if (first == '\'') {
    position = ReadCharacterConstant(pass, position);
  } else if (IsDecimalDigit(first)) {
    const uint8_t* binary_end = position;
    while (IsBinaryDigit(*binary_end)) ++binary_end;
    uint16_t value = 0;
    if (binary_end > position && *binary_end == 'B') {
      for (; position < binary_end; ++position)
        value = static_cast<uint16_t>((value << 1) | (*position - '0'));
      ++position;
    } else {
      for (; IsDecimalDigit(*position); ++position)
        value = static_cast<uint16_t>(value * 10 + (*position - '0'));
    }
    pass.term_value = value;
  } else {
    SetError(pass, kErrorOperand);
    return false;
  }
  if (position == nullptr || pass.statement_error != 0) return false;
  pass.after_term = position;
  return true;
}

bool EvaluateExpression(Assembly& assembly) {
  PassState& pass = assembly.pass;
  pass.undefined = false;
  pass.force_extended = false;
  pass.term_value = 0;
  if (!EvaluateTerm(assembly)) return false;
  uint16_t value = pass.term_value;
  for (;;) {
    const uint8_t character = *pass.after_term;
    if (character < 0x21 || character == ',') break;
    if (character != '+' && character != '-' && character != '*' && character != '/') {
      SetError(pass, kErrorArithmetic);
      return false;
    }
    pass.expression_position = pass.after_term + 1;
    if (!EvaluateTerm(assembly)) return false;
    const uint16_t term = pass.term_value;
    switch (character) {
      case '+':
        value = static_cast<uint16_t>(value + term);
        break;
      case '-':
        value = static_cast<uint16_t>(value - term);
        break;
      case '*':
        value = static_cast<uint16_t>(static_cast<uint32_t>(value) * term);
        break;
      default:
        if (term == 0) {
          // An undefined symbol of pass 1 has no value yet; only a real zero is refused.
          if (pass.undefined) break;
          SetError(pass, kErrorDivisionByZero);
          return false;
        }
        value = static_cast<uint16_t>(value / term);
        break;
    }
    pass.expression_value = value;
  }
  pass.expression_value = value;
  return true;
}

}  // namespace morva
