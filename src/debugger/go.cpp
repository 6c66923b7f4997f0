#include "debugger/go.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

#include "debugger/listing_lines.h"
#include "debugger/memory_panel.h"
#include "debugger/register_panel.h"
#include "debugger/step_talker.h"
#include "debugger/target_step_talker.h"
#include "frame/messages.h"
#include "frame/notices.h"
#include "platform/cp437.h"

namespace morva {

namespace {

constexpr uint8_t kOpcodeSwi = 0x3F;
constexpr uint8_t kOpcodeJsrExtended = 0xBD;
constexpr uint8_t kOpcodeBsr = 0x8D;
constexpr uint8_t kOpcodeDes = 0x34;
constexpr size_t kDesPerCommand = 4;  // an even number of bytes per "I"

std::span<const uint8_t> Listing(Frame& frame) {
  return {frame.work_area.ListingArea(), kListingAreaSize};
}

// The instruction on listing line `line`, or nothing for a line without code.
std::optional<ListingInstruction> InstructionOnLine(Frame& frame, int line) {
  const auto listing = Listing(frame);
  const auto start = ListingLineStart(listing, line);
  if (!start || listing[*start] == '\n') return std::nullopt;
  auto instruction = DecodeListingLine(listing, *start);
  if (!instruction || instruction->record.count == 0) return std::nullopt;
  return instruction;
}

// Puts the covered bytes back; returns whether all of them went back.
bool RestoreBreakpoints(Frame& frame, GoSession& go, TargetLink& link) {
  bool all = true;
  for (const PlantedBreakpoint& planted : go.planted) {
    const uint8_t original[] = {planted.original};
    if (WriteMemory(frame, link, planted.address, original) != 0) all = false;
  }
  go.planted.clear();
  return all;
}

// Moves the PC-side return addresses onto the chip's stack, the most recent on top:
// the stack pointer goes down by DES (which changes no flag), then the addresses are
// written above it. Returns 0, or 1 when the chip did not answer.
int PushReturnStackOntoChip(Frame& frame, DebuggerState& state, TargetLink& link) {
  std::vector<uint8_t> bytes;
  while (const auto top = state.return_stack.Top()) {
    bytes.push_back(static_cast<uint8_t>(*top >> 8));
    bytes.push_back(static_cast<uint8_t>(*top));
    state.return_stack.Pop();
  }
  if (bytes.empty()) return 0;
  for (size_t left = bytes.size(); left > 0;) {
    CommandRecord record;
    record.count = static_cast<uint8_t>(std::min(left, kDesPerCommand));
    std::fill_n(record.bytes.begin(), record.count, kOpcodeDes);
    if (ExecuteWithoutDump(frame, link, record) != 0) return 1;
    left -= record.count;
  }
  const auto sp = static_cast<uint16_t>(link.last_sp + 1);
  for (size_t offset = 0; offset < bytes.size(); offset += kDownloadBlockBytes) {
    const size_t count = std::min(kDownloadBlockBytes, bytes.size() - offset);
    if (WriteMemory(frame, link, static_cast<uint16_t>(sp + offset),
                    std::span<const uint8_t>(bytes).subspan(offset, count)) != 0) {
      return 1;
    }
  }
  return 0;
}

// Whether the program's own SWI ends just before `address`: a listing line there holds one.
bool ProgramSwiBefore(Frame& frame, uint16_t address) {
  const int line = FindLine(Listing(frame), static_cast<uint16_t>(address - 1));
  const auto at = line > 0 ? InstructionOnLine(frame, line) : std::nullopt;
  return at && at->record.bytes[0] == kOpcodeSwi;
}

// Shows a notice from the message table; `address` fills its "%04X".
void ShowGoNotice(Frame& frame, Message message, unsigned address = 0) {
  char text[96];
  std::snprintf(text, sizeof text, MessageText(message, frame.language), address);
  const std::vector<uint8_t> cells = Utf8ToCp437(text);
  ShowNotice(frame, std::string_view(reinterpret_cast<const char*>(cells.data()), cells.size()));
}

}  // namespace

namespace {

bool InGoArea(uint16_t address) {
  return (address >= kGoAreaFirst && address <= kGoAreaLast) ||
         (address >= kSwiVectorFirst && address <= kSwiVectorLast);
}

// Returns the address a store instruction writes (direct or extended), or nothing.
std::optional<uint16_t> StoreTarget(const InstructionRecord& record) {
  // STAA STAB STD STX STS: direct, extended; the $18 page's STY.
  static constexpr uint8_t kDirect[] = {0x97, 0xD7, 0xDD, 0xDF, 0x9F};
  static constexpr uint8_t kExtended[] = {0xB7, 0xF7, 0xFD, 0xFF, 0xBF, 0x7F};  // and CLR
  const bool prebyte = record.bytes[0] == 0x18;
  const uint8_t opcode = record.bytes[prebyte ? 1 : 0];
  const size_t operand = prebyte ? 2 : 1;
  const auto in = [&](const auto& table) {
    return std::find(std::begin(table), std::end(table), opcode) != std::end(table);
  };
  if (prebyte && opcode != 0xDF && opcode != 0xFF) return std::nullopt;  // STY only
  if (in(kDirect) && record.count == operand + 1) return record.bytes[operand];
  if (in(kExtended) && record.count == operand + 2) {
    return static_cast<uint16_t>(record.bytes[operand] << 8 | record.bytes[operand + 1]);
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint16_t> ProgramUseOfGoArea(std::span<const uint8_t> listing) {
  // One pass over the lines: the assembler leaves the rest of the area line feeds, with
  // a NUL after the last code line's bytes.
  size_t offset = 0;
  while (offset < listing.size() && listing[offset] != 0) {
    if (listing[offset] != '\n') {
      if (const auto instruction = DecodeListingLine(listing, offset)) {
        const InstructionRecord& record = instruction->record;
        for (uint16_t k = 0; k < record.count; ++k) {
          const auto at = static_cast<uint16_t>(instruction->address + k);
          if (InGoArea(at)) return at;
        }
        if (const auto target = StoreTarget(record); target && InGoArea(*target)) return *target;
      }
    }
    const auto* end = std::find_if(listing.data() + offset, listing.data() + listing.size(),
                                   [](uint8_t c) { return c == '\n' || c == 0; });
    if (end == listing.data() + listing.size() || *end == 0) break;
    offset = static_cast<size_t>(end - listing.data()) + 1;
  }
  return std::nullopt;
}

void WarnAboutGoArea(Frame& frame) {
  const auto used = ProgramUseOfGoArea(Listing(frame));
  if (!used) return;
  VideoMemory& video = frame.video();
  for (int row = kInfoFirstRow; row <= kInfoLastRow; ++row) {
    bool blank = true;
    for (int column = 59; column < 80 && blank; ++column) {
      blank = CellCharacter(video.At(column, row)) == ' ';
    }
    if (!blank) continue;
    char text[64];
    std::snprintf(text, sizeof text, MessageText(Message::kGoAreaUsed, frame.language), *used);
    const std::vector<uint8_t> cells = Utf8ToCp437(text);
    PutInfoLine(frame, row,
                std::string_view(reinterpret_cast<const char*>(cells.data()), cells.size()));
    return;
  }
}

void ShowRunningNotice(Frame& frame, const DebuggerState& state) {
  if (!state.go.running) return;
  ShowGoNotice(frame, state.go.no_answer_shown ? Message::kGoNoAnswer : Message::kGoRunning);
}

int StartGoOnTarget(Frame& frame, DebuggerState& state, TargetLink& link, int current_line,
                    bool step_over, const std::vector<int>& breakpoint_lines) {
  if (!frame.TargetPresent()) return kGoRefused;
  const auto start = InstructionOnLine(frame, current_line);
  if (!start) return kGoRefused;
  std::vector<uint16_t> stops;
  if (step_over) {
    const uint8_t opcode = start->record.bytes[0];
    if (opcode != kOpcodeJsrExtended && opcode != kOpcodeBsr) return kGoSingleStep;
    stops.push_back(static_cast<uint16_t>(start->address + start->record.count));
  }
  if (link.talker_version < kTalkerVersion) {
    ShowGoNotice(frame, Message::kGoNeedsNewTalker);
    return kGoRefused;
  }
  for (int line : breakpoint_lines) {
    if (const auto at = InstructionOnLine(frame, line)) stops.push_back(at->address);
  }
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end()), stops.end());

  if (frame.DumpAwaited()) DrainReply(frame, link);  // the last step's dump
  frame.memory_dump = MemoryDump::kNone;
  GoSession& go = state.go;
  go = GoSession{};
  if (PushReturnStackOntoChip(frame, state, link) != 0) return kGoRefused;
  const auto listing = Listing(frame);
  for (uint16_t address : stops) {
    if (address == start->address) continue;
    const int line = FindLine(listing, address);
    const auto at = line > 0 ? InstructionOnLine(frame, line) : std::nullopt;
    if (!at) continue;
    const uint8_t swi[] = {kOpcodeSwi};
    if (WriteMemory(frame, link, address, swi) != 0) {
      RestoreBreakpoints(frame, go, link);
      return kGoRefused;
    }
    // A byte the user edited there goes back as the user left it.
    go.planted.push_back(
        {address, EditedValue(state.edits, address).value_or(at->record.bytes[0])});
  }
  if (StartProgram(frame, link, start->address) != 0) {
    RestoreBreakpoints(frame, go, link);
    return kGoRefused;
  }
  go.running = true;
  ShowGoNotice(frame, Message::kGoRunning);
  return kGoStarted;
}

int PollGoOnTarget(Frame& frame, DebuggerState& state, TargetLink& link) {
  GoSession& go = state.go;
  if (!go.running) return -1;
  if (CollectStopReport(frame, link) != 0) {
    if (go.stop_requested && !go.no_answer_shown &&
        frame.clock.NowMilliseconds() - go.stop_requested_at >= kStopAnswerMilliseconds) {
      go.no_answer_shown = true;
      ShowGoNotice(frame, Message::kGoNoAnswer);
    }
    return 0;
  }
  go.running = false;
  ClearNotice(frame);
  uint16_t stop = StopReportPc(link);
  // An SWI leaves the PC after it: at a breakpoint the program stands on its address.
  const auto breakpoint_at = static_cast<uint16_t>(stop - 1);
  if (std::any_of(go.planted.begin(), go.planted.end(),
                  [&](const PlantedBreakpoint& p) { return p.address == breakpoint_at; })) {
    stop = breakpoint_at;
  }
  const bool at_breakpoint = stop == breakpoint_at;
  // The timer notes lie in the go routine, which the next routine loaded overwrites.
  RunTimer timer;
  const bool timed = ReadRunTimer(frame, link, timer) == 0;
  RestoreBreakpoints(frame, go, link);
  const StopEntry entry = at_breakpoint || ProgramSwiBefore(frame, StopReportPc(link))
                              ? StopEntry::kSwi
                              : StopEntry::kInterrupt;
  const auto count = timed ? RunCycles(timer, entry) : std::nullopt;
  if (count) {
    CountRun(state.cycles, *count);
  } else {
    MarkCyclesUnknown(state.cycles);
  }
  state.stack_pointer = link.last_sp;
  AcceptRegisterReply(frame, state, DecodeRegisterReply(link.last_reply));
  // The routines loaded with "L" have overwritten the talker's dump address.
  RefreshPanelMemory(frame, state, link);
  const int line = FindLine(Listing(frame), stop);
  if (line > 0) return line;
  ShowGoNotice(frame, Message::kGoStoppedAt, stop);
  return -1;
}

void StopGoOnTarget(Frame& frame, DebuggerState& state, TargetLink& link) {
  GoSession& go = state.go;
  if (!go.running) return;
  RequestStop(frame, link);
  if (!go.stop_requested) {
    go.stop_requested = true;
    go.stop_requested_at = frame.clock.NowMilliseconds();
  }
}

void EndGoAfterReset(Frame& frame, DebuggerState& state, TargetLink& link) {
  GoSession& go = state.go;
  if (!go.running) return;
  go.running = false;
  ClearNotice(frame);
  RestoreBreakpoints(frame, go, link);
}

}  // namespace morva
