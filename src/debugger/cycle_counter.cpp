#include "debugger/cycle_counter.h"

#include <cstdio>
#include <string>

#include "assembler/opcode_cycles.h"
#include "debugger/disassembler.h"
#include "frame/messages.h"
#include "frame/screen.h"

namespace morva {

unsigned InstructionCycles(std::span<const uint8_t> bytes, bool /*branch_taken*/) {
  const DecodedOpcode* opcode = DecodeOpcodeAt(bytes);
  return opcode != nullptr ? OpcodeCycles(*opcode) : 0;
}

void CountStep(CycleCounter& counter, unsigned cycles) {
  counter.total += cycles;
  counter.last = cycles;
}

void ResetCycles(CycleCounter& counter) {
  counter = CycleCounter{};
}

namespace {

constexpr int kCaptionColumn = 59;
constexpr int kCaptionRow = 16;
constexpr size_t kCaptionWidth = 20;  // up to the border's corner in column 80
constexpr uint8_t kCaptionAttribute = 0x70;
constexpr uint8_t kNormalTextAttribute = 0x1F;
constexpr uint64_t kLargestShownTotal = 99999999;
constexpr unsigned kLargestShownLast = 99;
constexpr uint8_t kBorderLine = 0xCD;  // the double horizontal line
constexpr int kCornerColumn = 80;

}  // namespace

void ShowCycleCaption(Frame& frame, const CycleCounter& counter) {
  char numbers[24];
  const bool past = counter.total > kLargestShownTotal;
  std::snprintf(numbers, sizeof numbers, "%c%8llu +%-2u", past ? '>' : ' ',
                static_cast<unsigned long long>(past ? kLargestShownTotal : counter.total),
                counter.last > kLargestShownLast ? kLargestShownLast : counter.last);
  std::string text = " ";
  text += MessageText(Message::kCycleCaption, frame.language);
  text += numbers;
  if (text.size() > kCaptionWidth) text.resize(kCaptionWidth);
  VideoMemory& video = frame.video();
  PutText(video, kCaptionColumn, kCaptionRow, kCaptionAttribute, text);
  // A shorter caption leaves the border line, in the border's own attribute.
  const size_t corner = static_cast<size_t>((kCaptionRow - 1) * kScreenColumns + kCornerColumn - 1);
  const uint8_t border_attribute = static_cast<uint8_t>(video.cells[corner] >> 8);
  for (size_t cell = text.size(); cell < kCaptionWidth; ++cell)
    video.cells[corner - (kCornerColumn - kCaptionColumn) + cell] =
        MakeCell(kBorderLine, border_attribute);
  frame.text_attribute = kNormalTextAttribute;
}

}  // namespace morva
