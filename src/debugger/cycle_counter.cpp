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

void MarkCyclesUnknown(CycleCounter& counter) {
  counter.unknown = true;
  counter.last = 0;
}

void ResetCycles(CycleCounter& counter) {
  counter = CycleCounter{};
}

namespace {

constexpr int kCycleColumn = 59;
constexpr int kCycleRow = 13;       // the register panel's free row, between D and X
constexpr size_t kCycleWidth = 21;  // the panel's inner width
constexpr uint8_t kRegisterAttribute = 0x30;
constexpr uint64_t kLargestShownTotal = 99999999;
constexpr unsigned kLargestShownLast = 999;

}  // namespace

void ShowCycleCaption(Frame& frame, const CycleCounter& counter) {
  char numbers[32];
  const bool past = counter.total > kLargestShownTotal;
  const unsigned last = counter.last > kLargestShownLast ? kLargestShownLast : counter.last;
  if (counter.unknown) {
    std::snprintf(numbers, sizeof numbers, " %8s +%-3u", "?", last);
  } else {
    std::snprintf(numbers, sizeof numbers, "%c%8llu +%-3u", past ? '>' : ' ',
                  static_cast<unsigned long long>(past ? kLargestShownTotal : counter.total), last);
  }
  std::string text = MessageText(Message::kCycleCaption, frame.language);
  text += numbers;
  text.resize(kCycleWidth, ' ');
  PutText(frame.video(), kCycleColumn, kCycleRow, kRegisterAttribute, text);
}

}  // namespace morva
