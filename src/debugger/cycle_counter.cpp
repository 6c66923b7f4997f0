#include "debugger/cycle_counter.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "assembler/opcode_cycles.h"
#include "debugger/disassembler.h"
#include "frame/messages.h"
#include "frame/palette.h"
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

namespace {

// The go routine between its reading of TCNT at the start and the program's first
// instruction: LDD n,X (the reading), STD dir, INS, INS, RTI.
constexpr uint8_t kStartBytes[] = {0xEC, 0x0E, 0xDD, 0x50, 0x31, 0x31, 0x3B};
// From the stop to the handler's reading: the pseudo-vector's JMP ext. The handler reads
// with LDD ext, which takes TCNT in the same cycle of its instruction as LDD n,X does at
// the start, so the two readings lie exactly the cycles from one LDD to the other apart.
constexpr uint8_t kStopBytes[] = {0x7E, 0x00, 0x00};
constexpr uint8_t kSwi[] = {0x3F};
// An interrupt takes this many cycles from the end of the instruction it follows to the
// first instruction of its handler: the registers stacked and the vector fetched.
constexpr unsigned kInterruptEntryCycles = 12;
constexpr uint8_t kTof = 0x80;
constexpr unsigned kPrescalers[] = {1, 4, 8, 16};

// The cycles of the instructions in `bytes`, one after the other.
unsigned CyclesOf(std::span<const uint8_t> bytes) {
  unsigned cycles = 0;
  while (!bytes.empty()) {
    const DecodedOpcode* opcode = DecodeOpcodeAt(bytes);
    if (opcode == nullptr) break;
    cycles += OpcodeCycles(*opcode);
    bytes = bytes.subspan(std::min<size_t>(opcode->length, bytes.size()));
  }
  return cycles;
}

}  // namespace

std::optional<RunCount> RunCycles(const RunTimer& timer, StopEntry entry) {
  if (timer.tflg2 & kTof) return std::nullopt;
  const unsigned prescaler = kPrescalers[timer.tmsk2 & 3];
  const auto ticks = static_cast<uint16_t>(timer.stop - timer.start);
  const unsigned entry_cycles = entry == StopEntry::kSwi ? CyclesOf(kSwi) : kInterruptEntryCycles;
  const uint64_t overhead = CyclesOf(kStartBytes) + entry_cycles + CyclesOf(kStopBytes);
  const uint64_t elapsed = uint64_t{ticks} * prescaler;
  RunCount count;
  count.cycles = elapsed > overhead ? elapsed - overhead : 0;
  count.exact = prescaler == 1;
  return count;
}

void CountRun(CycleCounter& counter, const RunCount& count) {
  counter.total += count.cycles;
  counter.last = 0;
  if (!count.exact) counter.approximate = true;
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
    const char lead = past ? '>' : counter.approximate ? '~' : ' ';
    std::snprintf(numbers, sizeof numbers, "%c%8llu +%-3u", lead,
                  static_cast<unsigned long long>(past ? kLargestShownTotal : counter.total), last);
  }
  std::string text = MessageText(Message::kCycleCaption, frame.language);
  text += numbers;
  text.resize(kCycleWidth, ' ');
  PutText(frame.video(), kCycleColumn, kCycleRow, kBlackOnCyan, text);
}

}  // namespace morva
