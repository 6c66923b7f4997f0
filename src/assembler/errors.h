// The assembler's errors: one name per error number and one table with the texts of
// every number from 1 to kHighestErrorNumber, German (the INFO box's original texts,
// exactly as they have always read) and English (fresh, at most the 22 characters the
// INFO box shows). Numbers without a use keep a row, so that the numbers stay as users
// know them. The build fails while a row is missing, out of order or too long.
//
// Adding an error: a name below with the next number, a row at the end of kErrorTable,
// and kHighestErrorNumber moved on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morva {

// The error numbers, as the INFO box shows them ("Z:line text") and morva-asm prints them.
enum ErrorNumber : uint8_t {
  kErrorNone = 0,
  kErrorCannotOpenFile = 1,  // an included file that cannot be read
  kErrorNameBufferFull = 2,  // the label names fill their buffer
  kErrorTooManyLabels = 3,   // a 301st label
  kErrorUnused4 = 4,
  kErrorUnused5 = 5,
  kErrorMnemonicNotFound = 6,  // neither instruction nor directive; a directive without operand
  kErrorTooManyHexDigits = 7,  // more than four hexadecimal digits
  kErrorUnused8 = 8,
  kErrorArithmetic = 9,  // an instruction without operand; a stray character after a term
  kErrorUnused10 = 10,
  kErrorOperand = 11,  // a term that is no number, symbol or constant
  kErrorUnused12 = 12,
  kErrorUnused13 = 13,
  kErrorUnused14 = 14,
  kErrorBitInstruction = 15,  // bit instruction: a second index register, "#" missing
  kErrorUnused16 = 16,
  kErrorIndexedOperand = 17,  // indexed offset above $FF or undefined, two index registers
  kErrorUnused18 = 18,
  kErrorUnused19 = 19,
  kErrorSyntax = 20,              // operand syntax; no addressing mode of the instruction fits
  kErrorBitOperandExpected = 21,  // bit instruction: "," or "#" missing
  kErrorLabelNotFound = 22,       // an undefined symbol in pass 2
  kErrorUnused23 = 23,
  kErrorUnused24 = 24,
  kErrorDuplicatedLabel = 25,  // a label defined a second time
  kErrorBranchRange = 26,      // a branch offset outside -128 to +127
  kErrorUnused27 = 27,
  kErrorUnused28 = 28,
  kErrorRecord = 29,       // a record that pass 2 cannot read
  kErrorCodeOverlap = 30,  // ORG back below code already written
  kErrorObjectImageFull = 31,
  kErrorListingFull = 32,
  kErrorIncludeNesting = 33,
  kErrorIncludeCacheFull = 34,
  kErrorUnterminatedString = 35,
  kErrorDivisionByZero = 36,
  kErrorNoImmediateMode = 37,
  kErrorForwardReference = 38,
  kErrorCharacterConstant = 39,
  kErrorLineTooLong = 40,
  kErrorFileNameTooLong = 41,
  kErrorValueAboveByte = 42,
  kErrorRecordsFull = 43,         // the records of the source fill all record blocks
  kErrorBeyondAddressSpace = 44,  // a statement would place a byte beyond $FFFF
};
constexpr uint8_t kHighestErrorNumber = kErrorBeyondAddressSpace;

// The most of an error's text the INFO box shows.
constexpr size_t kErrorTextShown = 22;

struct ErrorRow {
  uint8_t number;
  const char* german;   // UTF-8
  const char* english;  // UTF-8, at most kErrorTextShown characters
};

// clang-format off
inline constexpr ErrorRow kErrorTable[] = {
    // number  German                                  English
    {0,  "0",                                     "0"},
    {1,  "kann den File nicht öffnen",            "cannot open the file"},
    {2,  "TO MANY LABELS",                        "too many label names"},
    {3,  "Datei öffnen??",                        "more than 300 labels"},
    {4,  "4",                                     "error 4"},
    {5,  "5",                                     "error 5"},
    {6,  "mnemonic not found",                    "mnemonic not found"},
    {7,  "7",                                     "more than 4 hex digits"},
    {8,  "8",                                     "error 8"},
    {9,  "aritmethic error",                      "expression error"},
    {10, "10",                                    "error 10"},
    {11, "operand_error",                         "bad operand"},
    {12, "12",                                    "error 12"},
    {13, "13",                                    "error 13"},
    {14, "14",                                    "error 14"},
    {15, "OP_Code-Fehler: BITBEFEHL unkorrekt",   "bad bit instruction"},
    {16, "16",                                    "error 16"},
    {17, "Ind. Adressierung (offsX) unkorrekt",   "bad indexed operand"},
    {18, "18",                                    "error 18"},
    {19, "19",                                    "error 19"},
    {20, "Syntax - Fehler im Operationscode",     "operand syntax error"},
    {21, "Im OP-Code wird ein erwartet",          "',' or '#' expected"},
    {22, "Label not found",                       "label not found"},
    {23, "23",                                    "error 23"},
    {24, "24",                                    "error 24"},
    {25, "duplicated Label",                      "label defined twice"},
    {26, "relative jump error",                   "branch out of range"},
    {27, "27",                                    "error 27"},
    {28, "28",                                    "error 28"},
    {29, "opcode_error",                          "bad record"},
    {30, "Code Ueberschneidung",                  "code overlap"},
    {31, "Objektcode zu gross",                   "object code too large"},
    {32, "Listing zu gross",                      "listing too large"},
    {33, "Include zu tief verschachtelt",         "includes too deep"},
    {34, "Include-Speicher voll",                 "include memory full"},
    {35, "FCC ohne schliessendes '",              "FCC without closing '"},
    {36, "Division durch Null",                   "division by zero"},
    {37, "kein Immediate-Modus",                  "no immediate mode"},
    {38, "Vorwaertsreferenz unzulaessig",         "illegal forward ref."},
    {39, "Zeichenkonstante unkorrekt",            "bad character constant"},
    {40, "Zeile zu lang",                         "line too long"},
    {41, "Dateiname zu lang",                     "file name too long"},
    {42, "Wert groesser als $FF",                 "value above $FF"},
    {43, "Zwischencode zu gross",                 "record space full"},
    {44, "Adresse ueber $FFFF",                   "address above $FFFF"},
};
// clang-format on

namespace error_table_check {

constexpr size_t Length(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// A row for every number in order, both texts present, the English one fitting the box.
constexpr bool RowsComplete() {
  if (std::size(kErrorTable) != size_t{kHighestErrorNumber} + 1) return false;
  for (size_t i = 0; i < std::size(kErrorTable); ++i) {
    const ErrorRow& row = kErrorTable[i];
    if (row.number != i || row.german == nullptr || row.english == nullptr) return false;
    if (Length(row.german) == 0 || Length(row.english) == 0) return false;
    if (Length(row.english) > kErrorTextShown) return false;
  }
  return true;
}

}  // namespace error_table_check

static_assert(error_table_check::RowsComplete(),
              "kErrorTable needs one row per error number, in order, English within 22 characters");

}  // namespace morva
