// The listing in the ListingArea (one line per line of the main text, "%04X " and the
// "%02X" pairs of the bytes a statement wrote) and the error report in the INFO box.
#include <cstdio>
#include <cstring>

#include "assembler/assembler_internal.h"
#include "frame/screen.h"
#include "platform/cp437.h"

namespace morva {
namespace {

constexpr int kErrorColumn = 58;
constexpr int kErrorFirstRow = 19;  // the first error goes one row below
constexpr uint8_t kErrorAttribute = 0x50;
constexpr uint8_t kNormalAttribute = 0x1F;

// Writes one byte of listing text; returns false when the area is full.
bool PutListingByte(Assembly& assembly, uint8_t byte) {
  AssemblerState& state = assembly.state;
  if (state.listing_write >= assembly.listing.size()) return false;
  assembly.listing[state.listing_write++] = byte;
  return true;
}

}  // namespace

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
  std::memset(assembly.listing.data(), kLineFeed, assembly.listing.size());
  state.listing_write = 0;
  state.listing_line_counter = 0;
  state.listed_depth = 0;
  state.listing_read = 0;
  state.listing_wrote_line = false;
  state.listing_full_reported = false;
}

void ListingStep(Assembly& assembly) {
  AssemblerState& state = assembly.state;
  if (state.listed_depth == 0 && state.object_write > state.listing_read &&
      state.listing_write < assembly.listing.size()) {
    bool fits = true;
    while (fits && state.listing_line_counter < state.previous_record_line) {
      fits = PutListingByte(assembly, kLineFeed);
      ++state.listing_line_counter;
    }
    // "%04X " of the record's address, through the table of hexadecimal pairs.
    const uint16_t address = state.previous_record_address;
    const char text[5] = {kHexPairs[(address >> 8) * 2], kHexPairs[(address >> 8) * 2 + 1],
                          kHexPairs[(address & 0xFF) * 2], kHexPairs[(address & 0xFF) * 2 + 1],
                          ' '};
    for (size_t i = 0; fits && i < 5; ++i)
      fits = PutListingByte(assembly, static_cast<uint8_t>(text[i]));
    for (size_t at = state.listing_read; fits && at < state.object_write; ++at) {
      const uint8_t byte = state.object_image[at];
      fits = PutListingByte(assembly, static_cast<uint8_t>(kHexPairs[byte * 2])) &&
             PutListingByte(assembly, static_cast<uint8_t>(kHexPairs[byte * 2 + 1]));
    }
    state.listing_wrote_line = true;
    if (!fits && !state.listing_full_reported) {
      state.listing_full_reported = true;
      ReportErrorAt(assembly, kErrorListingFull, state.previous_record_line);
    }
  }
  state.listing_read = state.object_write;
}

void FinishListing(Assembly& assembly) {
  ListingStep(assembly);
  AssemblerState& state = assembly.state;
  if (state.listing_wrote_line && state.listing_write < assembly.listing.size())
    assembly.listing[state.listing_write] = 0;
}

void ReportErrorAt(Assembly& assembly, ErrorNumber number, uint16_t line_number) {
  AssemblerState& state = assembly.state;
  ++state.error_count;
  state.errors.push_back({line_number + 1, number, state.reading_name});
  if (state.error_count > kErrorLinesShown) return;
  char line[64];
  std::snprintf(line, sizeof line, "Z:%d %.*s", line_number + 1, static_cast<int>(kErrorTextShown),
                ErrorText(number, assembly.frame.language).c_str());
  // The line stays inside the INFO box's rows: what passes column 80 is cut.
  VideoMemory& video = assembly.frame.video();
  const int row = kErrorFirstRow + state.error_count;
  for (int i = 0; line[i] != '\0' && kErrorColumn + i <= kScreenColumns; ++i)
    video.At(kErrorColumn + i, row) = MakeCell(static_cast<uint8_t>(line[i]), kErrorAttribute);
  assembly.frame.text_attribute = kNormalAttribute;
}

void ReportError(Assembly& assembly) {
  ReportErrorAt(assembly, assembly.state.statement_error, assembly.state.line_number);
}

}  // namespace morva
