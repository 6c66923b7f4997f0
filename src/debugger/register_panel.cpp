#include "debugger/register_panel.h"

#include <array>
#include <cstdio>
#include <span>

#include "debugger/listing_lines.h"
#include "frame/palette.h"
#include "frame/screen.h"

namespace morva {

namespace {

constexpr int kPanelColumn = 59;
constexpr int kConditionCodeRow = 2;
constexpr int kSignCaptionRow = 9;
constexpr int kARow = 10;
constexpr int kBRow = 11;
constexpr int kDRow = 12;
constexpr int kXRow = 14;
constexpr int kYRow = 15;

// The free cells right of the legend, clear of its longest English word (NEGATIVE): a
// caption at the right above each four-digit value.
constexpr int kAddressColumn = 76;
constexpr int kAddressCaptionColumn = 78;
constexpr int kProgramCounterCaptionRow = 2;  // in the panel's top edge
constexpr int kProgramCounterRow = 3;
constexpr int kStackPointerCaptionRow = 7;
constexpr int kStackPointerRow = 8;

// Writes four hexadecimal digits of `value`, or `unknown` when there is none.
void PutAddress(VideoMemory& video, int row, const std::optional<uint16_t>& value,
                const char* unknown) {
  char text[8];
  if (value) {
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(*value));
  } else {
    std::snprintf(text, sizeof text, "%s", unknown);
  }
  PutText(video, kAddressColumn, row, kBlackOnCyan, text);
}

// Returns the eight bits of a byte as "0"/"1" digits, bit 7 first.
std::array<char, 9> BitDigits(uint8_t value) {
  std::array<char, 9> digits{};
  for (int bit = 7; bit >= 0; --bit) digits[7 - bit] = (value >> bit) & 1 ? '1' : '0';
  return digits;
}

// Returns the condition codes as "S X H I N Z V C" would read them: one digit per bit,
// bit 7 first, each followed by a blank but the last, so each stands above its letter.
std::array<char, 16> ConditionCodeDigits(uint8_t ccr) {
  std::array<char, 16> text{};
  for (int bit = 7; bit >= 0; --bit) {
    const int position = (7 - bit) * 2;
    text[position] = (ccr >> bit) & 1 ? '1' : '0';
    if (bit > 0) text[position + 1] = ' ';
  }
  return text;
}

// Returns a byte's decimal value for the display: 0 … 255, or -128 … 127 when signed.
int ByteValue(uint8_t value, bool signed_display) {
  return signed_display ? static_cast<int8_t>(value) : value;
}

}  // namespace

void ShowRegisters(Frame& frame, const DebuggerState& state) {
  VideoMemory& video = frame.video();
  const TalkerRegisters& registers = state.registers;
  const bool signed_display = state.signed_display;

  PutText(video, kPanelColumn, kConditionCodeRow, kBlackOnCyan,
          ConditionCodeDigits(registers.ccr).data());
  PutFormatted(video, kPanelColumn, kARow, kBlackOnCyan, "A= $  %02X %s%4d", registers.a,
               BitDigits(registers.a).data(), ByteValue(registers.a, signed_display));
  // The unsigned B line keeps the old layout of a blank before three digits.
  PutFormatted(video, kPanelColumn, kBRow, kBlackOnCyan,
               signed_display ? "B= $  %02X %s%4d" : "B= $  %02X %s %3d", registers.b,
               BitDigits(registers.b).data(), ByteValue(registers.b, signed_display));
  const uint16_t d = static_cast<uint16_t>(registers.a << 8 | registers.b);
  if (signed_display) {
    PutFormatted(video, kPanelColumn, kDRow, kBlackOnCyan, "D= $%04X       %6d", d,
                 static_cast<int>(static_cast<int16_t>(d)));
  } else {
    PutFormatted(video, kPanelColumn, kDRow, kBlackOnCyan, "D= $%04X       %6u", d,
                 static_cast<unsigned>(d));
  }
  PutFormatted(video, kPanelColumn, kXRow, kBlackOnCyan, "X= $%04X       %6u", registers.x,
               static_cast<unsigned>(registers.x));
  PutFormatted(video, kPanelColumn, kYRow, kBlackOnCyan, "Y= $%04X       %6u", registers.y,
               static_cast<unsigned>(registers.y));
  ShowProgramCounterAndStack(frame, state);
}

void ShowProgramCounterAndStack(Frame& frame, const DebuggerState& state) {
  VideoMemory& video = frame.video();
  PutText(video, kAddressCaptionColumn, kProgramCounterCaptionRow, kBlackOnCyan, "PC");
  PutAddress(video, kProgramCounterRow, state.program_counter, "----");
  PutText(video, kAddressCaptionColumn, kStackPointerCaptionRow, kBlackOnCyan, "SP");
  PutAddress(video, kStackPointerRow, state.stack_pointer, "????");
}

void FollowCursorLine(Frame& frame, DebuggerState& state, int line) {
  const std::span<const uint8_t> listing(frame.work_area.ListingArea(), kListingAreaSize);
  state.program_counter.reset();
  if (const auto start = ListingLineStart(listing, line)) {
    const auto instruction = DecodeListingLine(listing, *start);
    if (instruction && instruction->record.count > 0) state.program_counter = instruction->address;
  }
  ShowProgramCounterAndStack(frame, state);
}

void ShowSignCaption(Frame& frame, const DebuggerState& state) {
  PutText(frame.video(), kPanelColumn, kSignCaptionRow, kBlueOnCyan,
          state.signed_display ? "F4=TOGGLE SIGNED  " : "F4=TOGGLE UNSIGNED");
  frame.text_attribute = kWhiteOnBlue;
  ShowRegisters(frame, state);
}

void ToggleSignedDisplay(Frame& frame, DebuggerState& state) {
  state.signed_display = !state.signed_display;
  ShowSignCaption(frame, state);
}

void AcceptRegisterReply(Frame& frame, DebuggerState& state, const TalkerRegisters& registers) {
  state.registers = registers;
  ShowRegisters(frame, state);
}

}  // namespace morva
