// What the assembler's files share among themselves: the context of one assembly and
// the operations of the pass driver, the encoder, the evaluator, the symbol table, the
// directives, the includes and the listing. Other subsystems include assembler.h only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "assembler/assembler.h"
#include "frame/palette.h"

namespace morva {

// One level of the include stack: where reading of the including text resumes.
struct IncludeLevel {
  const uint8_t* text_position{nullptr};  // start of the file name on the include line
  const uint8_t* text_end{nullptr};
  uint32_t line_number{0};  // the line after the include line
  std::string name;         // name of the including text
  // Where the include's opening "c" record begins and ends: when nothing follows it
  // by the include's end, the include leaves no records at all.
  int open_record_block{0};
  size_t open_record_start{0};
  size_t open_record_end{0};
};

// The scratch of one assembly: where the passes read and write, the statement being
// assembled and the expression being evaluated. It starts afresh with every assembly;
// what outlives one is in the AssemblerState.
struct PassState {
  int number{1};  // the pass, 1 or 2
  // 32 bits, so that a statement running past $FFFF is seen; pass 1 reports it.
  uint32_t location_counter{0};
  uint32_t line_number{0};
  ErrorNumber statement_error{kErrorNone};
  const uint8_t* text_position{nullptr};
  const uint8_t* text_end{nullptr};
  bool include_opened{false};  // the statement just read opened an include
  bool origin_pending{false};  // the counter moved without a record that pass 2 reads
  uint32_t origin_line{0};     // the line that moved it

  // Record blocks.
  int block_index{0};
  uint8_t* current_block{nullptr};  // the block of index block_index
  size_t record_write{0};           // offset of the next record byte in the current block
  size_t record_start{0};           // offset of the record being written
  size_t soft_limit{0};
  size_t hard_limit{0};  // no record byte is written at or beyond this offset
  std::array<size_t, kRecordBlockCount> block_end{};
  bool last_record_is_reserve{false};  // the last record written is an "a" record
  uint16_t reserve_counter_after{0};
  uint32_t reserve_count{0};
  size_t reserve_record_start{0};
  size_t reserve_number_offset{0};
  int reserve_block{0};

  // Pass 2.
  uint16_t record_address{0};
  size_t record_bytes{0};  // bytes the record being read placed so far

  // Expression evaluation.
  const uint8_t* expression_position{nullptr};
  const uint8_t* after_term{nullptr};
  uint16_t term_value{0};
  uint16_t expression_value{0};
  bool undefined{false};
  bool x_mark{false};
  bool y_mark{false};
  bool force_extended{false};
  char mnemonic_buffer[kMnemonicBufferSize]{};
  size_t mnemonic_length{0};
  uint64_t mnemonic_packed{0};  // its first characters packed into a number, for the lookup

  int line_label{-1};  // index of the label defined on the current line, or -1

  // Includes.
  std::array<IncludeLevel, kIncludeDepthLimit> include_stack{};
  int include_depth{0};
  std::string reading_name;  // name of the included text being read, empty for the main text

  // Listing.
  size_t listing_write{0};
  uint32_t listing_line_counter{0};
  int listed_depth{0};
  bool listing_wrote_line{false};
  bool listing_full_reported{false};
  uint32_t previous_record_line{0};
  uint16_t previous_record_address{0};
};

// One running assembly: the state, the world it was given, the areas it writes and its
// scratch.
struct Assembly {
  AssemblerState& state;
  const AssemblerWorld& world;
  std::span<uint8_t> listing;
  std::span<uint8_t> include_cache;
  PassState pass;
};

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
  PassState& pass = assembly.pass;
  if (pass.record_write < pass.hard_limit) [[likely]] {
    pass.current_block[pass.record_write++] = byte;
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
const uint8_t* FoldMnemonic(PassState& pass, const uint8_t* position);
// Returns the OpcodeTable row of the folded mnemonic, or -1.
int LookUpMnemonic(const PassState& pass);
// Assembles the statement line at the text position (pass 1).
void AssembleStatement(Assembly& assembly);

// --- Expressions ----------------------------------------------------------------------

// Reads one term at the expression position into the term value; returns false on an
// error (the statement error is then set).
bool EvaluateTerm(Assembly& assembly);
// Evaluates a full expression from the expression position; returns false on error.
bool EvaluateExpression(Assembly& assembly);
// Sets the statement error unless one is already set.
void SetError(PassState& pass, ErrorNumber number);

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
  PassState& pass = assembly.pass;
  const uint32_t address = pass.location_counter;
  if (!state.ranges.empty() && state.ranges.back().start + state.ranges.back().length == address &&
      address < kAddressSpaceSize) [[likely]] {
    ++pass.location_counter;
    ++state.ranges.back().length;
    state.object_memory[address] = byte;
    ++state.placed_bytes;
    ++pass.record_bytes;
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
// position and end are those of the included text and pass.include_opened is set.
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
// Counts the statement error and keeps it.
void ReportError(Assembly& assembly);
// Reports an error of a given number on a given line (0-based).
void ReportErrorAt(Assembly& assembly, ErrorNumber number, uint32_t line_number);

// Ends the program through the world's fatal exit with `message`.
[[noreturn]] void AssemblerFatalExit(const Assembly& assembly, Message message);

}  // namespace morva
