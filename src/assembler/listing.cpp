// The listing in the listing area (one line per line of the main text, "%04X " and the
// "%02X" pairs of the bytes a statement wrote), the errors and their texts.
#include <algorithm>
#include <cstring>

#include "assembler/assembler_internal.h"
#include "platform/cp437.h"

namespace morva {

std::string ErrorTextUtf8(int number, Language language) {
  if (number < 0 || number > kHighestErrorNumber) return std::to_string(number);
  const ErrorRow& row = kErrorTable[number];
  return language == Language::kGerman ? row.german : row.english;
}

std::string ErrorText(int number, Language language) {
  const std::vector<uint8_t> text = Utf8ToCp437(ErrorTextUtf8(number, language));
  return std::string(text.begin(), text.end());
}

void StartListing(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  pass.listing_write = 0;
  pass.listing_line_counter = 0;
  pass.listed_depth = 0;
  pass.listing_wrote_line = false;
  pass.listing_full_reported = false;
  if (!state.listing_enabled) return;
  // Only the part an earlier listing wrote needs its line feeds back; the rest of the
  // area still has them.
  size_t dirty = state.listing_dirty_end;
  if (state.listing_area_written != assembly.listing.data()) dirty = SIZE_MAX;
  std::memset(assembly.listing.data(), kLineFeed, std::min(dirty, assembly.listing.size()));
  state.listing_area_written = assembly.listing.data();
  state.listing_dirty_end = 0;
}

void ListingStep(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  const size_t count = pass.record_bytes;
  pass.record_bytes = 0;
  if (pass.listed_depth != 0 || count == 0 || !state.listing_enabled || pass.listing_full_reported)
    return;
  // The line is written whole or not at all: its address, two digits a byte, and room
  // for the line feed or NUL after it. The lines before it are line feeds already.
  const uint32_t line = std::max(pass.previous_record_line, pass.listing_line_counter);
  const size_t start = pass.listing_write + (line - pass.listing_line_counter);
  if (start + 5 + 2 * count + 1 > assembly.listing.size()) {
    pass.listing_full_reported = true;
    ReportErrorAt(assembly, kErrorListingFull, pass.previous_record_line);
    return;
  }
  uint8_t* out = assembly.listing.data() + start;
  const uint16_t address = pass.previous_record_address;
  // "%04X " of the record's address, then "%02X" per byte, through the table of pairs.
  std::memcpy(out, &kHexPairs[(address >> 8) * 2], 2);
  std::memcpy(out + 2, &kHexPairs[(address & 0xFF) * 2], 2);
  out[4] = ' ';
  out += 5;
  const uint8_t* memory = state.object_memory.get();
  for (size_t i = 0; i < count; ++i, out += 2)
    std::memcpy(out, &kHexPairs[memory[(address + i) & 0xFFFF] * 2], 2);
  pass.listing_write = static_cast<size_t>(out - assembly.listing.data());
  pass.listing_line_counter = line;
  pass.listing_wrote_line = true;
}

void FinishListing(Assembly& assembly) {
  ListingStep(assembly);
  AssemblerState& state = assembly.state;
  PassState& pass = assembly.pass;
  if (!state.listing_enabled) return;
  if (pass.listing_wrote_line) assembly.listing[pass.listing_write] = 0;
  state.listing_dirty_end = pass.listing_write + 1;
}

void ReportErrorAt(Assembly& assembly, ErrorNumber number, uint32_t line_number) {
  AssemblerState& state = assembly.state;
  ++state.error_count;
  state.errors.push_back({static_cast<int>(line_number + 1), number, assembly.pass.reading_name});
}

void ReportError(Assembly& assembly) {
  ReportErrorAt(assembly, assembly.pass.statement_error, assembly.pass.line_number);
}

}  // namespace morva
