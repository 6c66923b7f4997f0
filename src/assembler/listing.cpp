// The listing in the ListingArea (one line per line of the main text, "%04X " and the
// "%02X" pairs of the bytes a statement wrote) and the error report in the INFO box.
#include <algorithm>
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
  state.listing_write = 0;
  state.listing_line_counter = 0;
  state.listed_depth = 0;
  state.listing_wrote_line = false;
  state.listing_full_reported = false;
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
  const size_t count = state.record_bytes;
  state.record_bytes = 0;
  if (state.listed_depth != 0 || count == 0 || !state.listing_enabled ||
      state.listing_full_reported)
    return;
  // The line is written whole or not at all: its address, two digits a byte, and room
  // for the line feed or NUL after it. The lines before it are line feeds already.
  const uint32_t line = std::max(state.previous_record_line, state.listing_line_counter);
  const size_t start = state.listing_write + (line - state.listing_line_counter);
  if (start + 5 + 2 * count + 1 > assembly.listing.size()) {
    state.listing_full_reported = true;
    ReportErrorAt(assembly, kErrorListingFull, state.previous_record_line);
    return;
  }
  uint8_t* out = assembly.listing.data() + start;
  const uint16_t address = state.previous_record_address;
  // "%04X " of the record's address, then "%02X" per byte, through the table of pairs.
  std::memcpy(out, &kHexPairs[(address >> 8) * 2], 2);
  std::memcpy(out + 2, &kHexPairs[(address & 0xFF) * 2], 2);
  out[4] = ' ';
  out += 5;
  const uint8_t* memory = state.object_memory.get();
  for (size_t i = 0; i < count; ++i, out += 2)
    std::memcpy(out, &kHexPairs[memory[(address + i) & 0xFFFF] * 2], 2);
  state.listing_write = static_cast<size_t>(out - assembly.listing.data());
  state.listing_line_counter = line;
  state.listing_wrote_line = true;
}

void FinishListing(Assembly& assembly) {
  ListingStep(assembly);
  AssemblerState& state = assembly.state;
  if (!state.listing_enabled) return;
  if (state.listing_wrote_line) assembly.listing[state.listing_write] = 0;
  state.listing_dirty_end = state.listing_write + 1;
}

void ReportErrorAt(Assembly& assembly, ErrorNumber number, uint32_t line_number) {
  AssemblerState& state = assembly.state;
  ++state.error_count;
  state.errors.push_back({static_cast<int>(line_number + 1), number, state.reading_name});
  if (state.error_count > kErrorLinesShown) return;
  char line[64];
  std::snprintf(line, sizeof line, "Z:%u %.*s", static_cast<unsigned>(line_number + 1),
                static_cast<int>(kErrorTextShown),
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
