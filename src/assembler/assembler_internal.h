// What the assembler's files share among themselves: the context of one assembly and
// the operations of the pass driver, the encoder, the evaluator, the symbol table, the
// directives, the includes and the listing. Other subsystems include assembler.h only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "assembler/assembler.h"

namespace morva {

// One running assembly: the state and the areas it writes.
struct Assembly {
  Frame& frame;
  AssemblerState& state;
  std::span<uint8_t> listing;
  std::span<uint8_t> include_cache;
};

constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;

// --- Text scanning -------------------------------------------------------------------

// Returns the position just after the next line feed from `position`, looking at most
// kLineSearchLimit characters and never beyond `end`.
const uint8_t* NextLine(const uint8_t* position, const uint8_t* end);
// Returns the first position from `position` whose character is at or below 0x20.
const uint8_t* TokenEnd(const uint8_t* position);

// --- Records --------------------------------------------------------------------------

// Starts a record of `letter` for the current line number.
void BeginRecord(Assembly& assembly, char letter);
// Starts a record with an explicit line number.
void BeginRecordForLine(Assembly& assembly, char letter, uint32_t line_number);
// Appends one byte where the block's end is reached: the record moves to the next
// block, or the byte is refused with an error.
void AppendRecordByteAtLimit(Assembly& assembly, uint8_t byte);
// Appends one byte to the record being written.
inline void AppendRecordByte(Assembly& assembly, uint8_t byte) {
  AssemblerState& state = assembly.state;
  if (state.record_write < state.hard_limit) [[likely]] {
    state.current_block[state.record_write++] = byte;
    return;
  }
  AppendRecordByteAtLimit(assembly, byte);
}
void AppendRecordText(Assembly& assembly, std::string_view text);
void AppendRecordSpan(Assembly& assembly, const uint8_t* begin, const uint8_t* end);
// Appends a byte as two lower-case hexadecimal digits.
void AppendLowerHexPair(Assembly& assembly, uint8_t byte);
// Returns the current block's buffer.
uint8_t* CurrentBlock(Assembly& assembly);
// Opens record block `index` (allocating it when needed) with nothing written in it.
void OpenBlock(Assembly& assembly, int index);

// Returns the 512-byte table of the upper-case hexadecimal digits of every byte value.
constexpr std::array<char, 512> BuildHexPairs() {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<char, 512> pairs{};
  for (int value = 0; value < 256; ++value) {
    pairs[value * 2] = kDigits[value >> 4];
    pairs[value * 2 + 1] = kDigits[value & 0x0F];
  }
  return pairs;
}
inline constexpr std::array<char, 512> kHexPairs = BuildHexPairs();

// Appends a byte as two upper-case hexadecimal digits.
inline void AppendHexPair(Assembly& assembly, uint8_t byte) {
  AppendRecordByte(assembly, static_cast<uint8_t>(kHexPairs[byte * 2]));
  AppendRecordByte(assembly, static_cast<uint8_t>(kHexPairs[byte * 2 + 1]));
}

// Appends the opcode field's bytes as hexadecimal pairs.
inline void AppendOpcodePairs(Assembly& assembly, const OpcodeField& field) {
  AppendHexPair(assembly, field.first);
  if (field.second != 0) AppendHexPair(assembly, field.second);
}

// Ends the record with its line feed.
inline void EndRecord(Assembly& assembly) {
  AppendRecordByte(assembly, kLineFeed);
}

// Returns the value of a hexadecimal digit (either case), or -1.
constexpr int HexDigitValue(uint8_t character) {
  if (character >= '0' && character <= '9') return character - '0';
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  return -1;
}

// --- Statements -----------------------------------------------------------------------

// Folds the operation field at `position` into the MnemonicBuffer; returns the position
// after the characters taken.
const uint8_t* FoldMnemonic(AssemblerState& state, const uint8_t* position);
// Returns the OpcodeTable row of the folded mnemonic, or -1.
int LookUpMnemonic(const AssemblerState& state);
// Assembles the statement line at the text position (pass 1).
void AssembleStatement(Assembly& assembly);

// --- Expressions ----------------------------------------------------------------------

// Reads one term at the expression position into the term value; returns false on an
// error (the statement error is then set).
bool EvaluateTerm(Assembly& assembly);
// Evaluates a full expression from the expression position; returns false on error.
bool EvaluateExpression(Assembly& assembly);
// Sets the statement error unless one is already set.
void SetError(AssemblerState& state, ErrorNumber number);

// --- Symbols --------------------------------------------------------------------------

// Clears the symbol table for a new assembly.
void ResetSymbols(AssemblerState& state);
// Defines the label at `position` at the location counter; returns the position after
// its name, or nullptr when the definition failed (the statement error is set).
const uint8_t* DefineLabel(Assembly& assembly, const uint8_t* position);
// Reads the symbol term at `position`: sets the term value (or the undefined flag, an
// X or Y mark, or error 22 in pass 2) and returns the position after the name.
const uint8_t* FindSymbol(Assembly& assembly, const uint8_t* position);

// --- Directives -----------------------------------------------------------------------

// Runs the pass-1 handler of the directive in the MnemonicBuffer, the operand
// beginning at `position`; sets error 6 when there is none.
void FindDirective(Assembly& assembly, const uint8_t* position);
// Runs the pass-2 handler of a directive record, the read position at its letter;
// returns the position after what was read.
const uint8_t* HandleDirectiveRecord(Assembly& assembly, const uint8_t* position,
                                     const uint8_t* record_end);
// Places a byte where no range ends at the location counter: it begins a new one (or is
// refused beyond $FFFF).
void EmitByteOutsideRange(Assembly& assembly, uint8_t byte);
// Places a byte into the ObjectImage at the location counter and advances the counter.
inline void EmitByte(Assembly& assembly, uint8_t byte) {
  AssemblerState& state = assembly.state;
  const uint32_t address = state.location_counter;
  if (!state.ranges.empty() && state.ranges.back().start + state.ranges.back().length == address &&
      address < kAddressSpaceSize) [[likely]] {
    ++state.location_counter;
    ++state.ranges.back().length;
    state.object_memory[address] = byte;
    ++state.placed_bytes;
    ++state.record_bytes;
    return;
  }
  EmitByteOutsideRange(assembly, byte);
}

enum class Placing { kCountOnly, kPlace };
// Reads the items of an FCB (`item_size` 1), FDB (2) or FDD (4) list from `position` to
// the first character at or below 0x20, as pass 2 writes them; returns how many there
// are, placing their bytes with Placing::kPlace. Items are separated by single ","s (a
// "," inside a character constant separates nothing); an empty or missing item is
// error 11, an FDD item that does not end at a "," error 9.
unsigned ReadDataItems(Assembly& assembly, const uint8_t* position, unsigned item_size,
                       Placing placing);

// --- Includes -------------------------------------------------------------------------

// Opens the included text whose name begins at `position`; on success the text
// position and end are those of the included text and state.include_opened is set.
void IncludeFile(Assembly& assembly, const uint8_t* position);
// Returns to the including text at the end of an included one.
void EndInclude(Assembly& assembly);

// --- Listing and errors ---------------------------------------------------------------

// Sets the ListingArea to line feeds and the listing state to its start.
void StartListing(Assembly& assembly);
// Writes the listing line of the record just finished when it wrote bytes.
void ListingStep(Assembly& assembly);
// Marks the end of the listing after the last record.
void FinishListing(Assembly& assembly);
// Counts the statement error, keeps it and shows the first four in the INFO box.
void ReportError(Assembly& assembly);
// Reports an error of a given number on a given line (0-based).
void ReportErrorAt(Assembly& assembly, ErrorNumber number, uint32_t line_number);

// Ends the program through the fatal exit with `message`.
[[noreturn]] void AssemblerFatalExit(Frame& frame, Message message);

}  // namespace morva
