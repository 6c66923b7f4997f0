#include "target_connection.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/chip_editing.h"
#include "debugger/target_step_talker.h"
#include "frame/notices.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/screen_images.h"
#include "platform/cp437.h"

namespace morva {

namespace {

constexpr int kTargetStatusColumn = 60;
constexpr int kTargetStatusRow = 25;
constexpr int kTargetStatusWidth = 14;        // "TAVIN -> COM2"
constexpr uint32_t kProbeIntervalTicks = 19;  // about a second
constexpr std::string_view kNoAnswerNotice = "no answer from the chip \xC4 F8 resets it";
constexpr std::string_view kStackFullNotice = "return stack full: 125 calls without a return";

// A text of the message table (UTF-8) in the screen's code page.
std::string Cp437(const char* utf8) {
  const std::vector<uint8_t> cells = Utf8ToCp437(utf8);
  return std::string(cells.begin(), cells.end());
}

}  // namespace

// A board that answers with an older talker gets this program's talker, rewritten in
// place; should that fail half way, the second set-up finds no talker and uploads it
// through the bootloader.
bool TargetConnection::LinkSetUp() {
  bool present = morva::LinkSetUp(frame_, link_);
  if (present && EnsureCurrentTalker(frame_, link_) != 0) {
    present = morva::LinkSetUp(frame_, link_) && EnsureCurrentTalker(frame_, link_) == 0;
  }
  // Whatever the chip held before belongs to another run or another board.
  ForgetChipContents(link_);
  ForgetTalkerState();
  link_.talker_answering = present;
  return present;
}

bool TargetConnection::ReconnectTarget() {
  const bool present = ProbeTalker(frame_, link_);
  ForgetChipContents(link_);
  ForgetTalkerState();
  link_.talker_answering = present;
  return present;
}

void TargetConnection::ForgetTalkerState() {
  // The talker starts again: the user's SP is its own until asked, and the dump comes
  // from wherever its variable points.
  debugger_.stack_pointer.reset();
  link_.dump_address.reset();
}

void TargetConnection::ShowLinkReport(int row) {
  const std::string failure = SerialOpenFailure(link_, frame_.com_port, frame_.language);
  if (!failure.empty()) PutInfoLine(frame_, row, failure);
}

void TargetConnection::ShowTargetStatus() {
  if (!frame_.InAssemblerLayout()) return;
  VideoMemory& video = frame_.video();
  if (frame_.TargetPresent() && link_.talker_answering) {
    const int column = video.cursor_column;
    const int row = video.cursor_row;
    PutFormatted(video, kTargetStatusColumn, kTargetStatusRow, kWhiteOnBlue, "TAVIN -> COM%d",
                 frame_.com_port + 1);
    SetCursor(video, column, row);
    return;
  }
  const ScreenImage& image = MainScreenImage();
  for (int i = 0; i < kTargetStatusWidth; ++i) {
    const int column = kTargetStatusColumn + i;
    video.At(column, kTargetStatusRow) = MakeCell(ImageCharacter(image, column, kTargetStatusRow),
                                                  ImageAttribute(image, column, kTargetStatusRow));
  }
}

void TargetConnection::StartupExchange() {
  StartupExchangeOnTarget(frame_, debugger_, link_);
  // The exchange clears the user's RAM, edited bytes and all.
  ForgetEdits(debugger_.edits, 0x0000, kUserRamEnd - 1);
}

int TargetConnection::CollectMemory() {
  return CollectPanelMemory(frame_, debugger_, link_);
}

void TargetConnection::RequestMemory() {
  // While the talker does not answer, the slot asks for it instead of a dump.
  if (!TalkerAnswers()) return;
  LearnStackPointer(frame_, debugger_, link_);
  RequestPanelMemory(frame_, debugger_, link_);
}

bool TargetConnection::TalkerAnswers() {
  if (link_.talker_answering) return true;
  // Asked at most about once a second: a writer cut off in the middle still takes every
  // byte for data until the line has been quiet for 0.4 s.
  const uint32_t now = frame_.clock.Ticks();
  if (now - last_probe_tick_ < kProbeIntervalTicks) return false;
  last_probe_tick_ = now;
  link_.talker_answering = ProbeTalker(frame_, link_);
  ForgetTalkerState();  // "Q" restarts the talker
  ShowTargetStatus();
  return link_.talker_answering;
}

DownloadOutcome TargetConnection::DownloadAfterAssembly(std::span<const ProgramRange> ranges,
                                                        int info_row) {
  WarnAboutGoArea(frame_);
  if (!frame_.TargetPresent()) return DownloadOutcome::kNothingToWrite;
  // Go downloads at once, not in an idle slot: a dump still on its way is taken off the
  // line first, so that its bytes are not read as the writer's echoes.
  if (frame_.DumpAwaited()) {
    DrainReply(frame_, link_);
    frame_.memory_dump = MemoryDump::kNone;
  }
  if (!TalkerAnswers()) {
    PutInfoLine(frame_, info_row, MessageText(Message::kNoAnswerEepromNotWritten, frame_.language));
    return DownloadOutcome::kNoAnswer;
  }
  // Bytes the user edited stay as they are, unless the program's own byte there changed.
  const auto program_byte = [ranges](uint16_t address) -> std::optional<uint8_t> {
    for (const ProgramRange& range : ranges) {
      if (address >= range.address && size_t{address} - range.address < range.bytes.size())
        return range.bytes[address - range.address];
    }
    return std::nullopt;
  };
  // The download writes from the program's lowest to its highest byte in the user's RAM,
  // and likewise in the EEPROM's user area, gaps included.
  const uint32_t eeprom_user_area = EepromStart(link_) + uint32_t{kTalkerPageBytes};
  const auto in_ram = [](uint32_t address) { return address < kUserRamEnd; };
  const auto in_user_eeprom = [this, eeprom_user_area](uint32_t address) {
    return address <= 0xFFFF && InEeprom(link_, static_cast<uint16_t>(address)) &&
           address >= eeprom_user_area;
  };
  struct Span {
    uint32_t first{0x10000};
    uint32_t last{0};
    void Take(uint32_t address) {
      first = std::min(first, address);
      last = std::max(last, address);
    }
    bool Holds(uint32_t address) const { return address >= first && address <= last; }
  } ram_span, eeprom_span;
  for (const ProgramRange& range : ranges) {
    for (size_t i = 0; i < range.bytes.size(); ++i) {
      const uint32_t address = range.address + static_cast<uint32_t>(i);
      if (in_ram(address)) ram_span.Take(address);
      if (in_user_eeprom(address)) eeprom_span.Take(address);
    }
  }
  const auto downloaded = [&](uint16_t address) {
    return ram_span.Holds(address) || eeprom_span.Holds(address);
  };
  std::optional<uint16_t> replaced_first;
  uint16_t replaced_last = 0;
  const std::vector<KeptByte> kept =
      EditsToKeep(debugger_.edits, program_byte, downloaded, replaced_first, replaced_last);
  if (replaced_first) {
    char text[64];
    std::snprintf(text, sizeof text, "$%04X-$%04X %s", *replaced_first, replaced_last,
                  MessageText(Message::kEditsReplaced, frame_.language));
    info_row = PutInfoLine(frame_, info_row, Cp437(text));
  }
  const DownloadOutcome outcome =
      morva::DownloadAfterAssembly(frame_, link_, ranges, info_row, kept);
  if (!link_.talker_answering) last_probe_tick_ = frame_.clock.Ticks();
  ShowTargetStatus();
  return outcome;
}

void TargetConnection::EditMemory(const ProgramByteAt& program) {
  if (!frame_.TargetPresent() || !TalkerAnswers()) {
    ShowNotice(frame_, Cp437(MessageText(Message::kEditNeedsTarget, frame_.language)));
    return;
  }
  EditMemoryOnTarget(frame_, debugger_, link_, program);
}

void TargetConnection::SetRegister() {
  if (!frame_.TargetPresent() || !TalkerAnswers()) {
    ShowNotice(frame_, Cp437(MessageText(Message::kEditNeedsTarget, frame_.language)));
    return;
  }
  SetRegisterOnTarget(frame_, debugger_, link_);
}

int TargetConnection::Step(int current_line) {
  // A talker that stopped answering is asked first; nothing else is sent to a chip that
  // may still be in a routine taking bytes for data.
  if (frame_.TargetPresent() && !TalkerAnswers()) {
    StopRun(kNoAnswerNotice);
    return kStepFailed;
  }
  const int result = StepOnTarget(frame_, debugger_, link_, current_line);
  if (result == kStepStackFull) {
    StopRun(kStackFullNotice);
  } else if (frame_.TargetPresent() && !link_.talker_answering) {
    last_probe_tick_ = frame_.clock.Ticks();
    StopRun(kNoAnswerNotice);
    ShowTargetStatus();
  }
  return result;
}

void TargetConnection::StopRun(std::string_view notice) {
  frame_.run_state = RunState::kEditing;
  ShowNotice(frame_, notice);
}

void TargetConnection::ResetTarget() {
  const int port = frame_.com_port;
  SetLineParameters(link_, port, 9600, 8, Parity::kNone, 1);
  InstallSerialPort(frame_, link_, port);
  bool present = false;
  if (!ReopenSerialPort(link_, port)) {
    ShowNotice(frame_, SerialOpenFailure(link_, port, frame_.language));
  } else {
    ResetTargetForDebugging(frame_, link_);
    present = ProbeTalker(frame_, link_);
  }
  // A run the reset ended: its breakpoints go back.
  EndGoAfterReset(frame_, debugger_, link_);
  // The chip was reset, perhaps another one put in: its EEPROM is read anew.
  ForgetChipContents(link_);
  ForgetTalkerState();
  link_.talker_answering = present;
  if (present && frame_.InAssemblerLayout()) {
    frame_.target_mode = TargetMode::kPresent;
  }
  ShowTargetStatus();
}

bool TargetConnection::DisassemblyWindow(const AssemblerState& assembler) {
  if (!frame_.TargetPresent() || !TalkerAnswers() || link_.talker_version < kTalkerVersion) {
    return false;
  }
  if (frame_.DumpAwaited()) DrainReply(frame_, link_);
  frame_.memory_dump = MemoryDump::kNone;
  // After errors the listing is not the program: nothing is compared.
  std::vector<ProgramRange> ranges;
  if (assembler.error_count == 0) {
    for (const ObjectRange& range : ObjectImageRanges(assembler))
      ranges.push_back({range.start, ObjectRangeBytes(assembler, range)});
  }
  const uint16_t start = ranges.empty() ? 0 : ranges.front().address;
  bool read_any = false;
  ShowDisassemblyWindow(
      frame_,
      [&](uint16_t address, std::span<uint8_t> bytes) {
        read_any = true;
        const bool read = ReadMemory(frame_, link_, address, bytes) == 0;
        link_.talker_answering = read;
        return read;
      },
      ProgramImage(std::move(ranges)), &assembler, start);
  // Reading moved the talker's dump address: the panel's area is asked for again.
  if (read_any) RefreshPanelMemory(frame_, debugger_, link_);
  ShowTargetStatus();
  return true;
}

int TargetConnection::StartGo(int current_line, bool step_over,
                              const std::vector<int>& breakpoint_lines) {
  return StartGoOnTarget(frame_, debugger_, link_, current_line, step_over, breakpoint_lines);
}

int TargetConnection::PollGo() {
  return PollGoOnTarget(frame_, debugger_, link_);
}

void TargetConnection::StopGo() {
  StopGoOnTarget(frame_, debugger_, link_);
}

void TargetConnection::KeyRead() {
  ShowRunningNotice(frame_, debugger_);
}

void TargetConnection::DrainLine() {
  // Until the line has been quiet for a tick, or the user presses a key.
  uint8_t byte = 0;
  while (!frame_.console.KeyWaiting() &&
         ReceiveByte(frame_, link_, frame_.com_port, byte, 1) == 0) {
  }
}

void TargetConnection::ReleasePort() {
  RemoveSerialPort(link_, frame_.com_port);
}

void TargetConnection::TakePortBack() {
  SetLineParameters(link_, frame_.com_port, 9600, 8, Parity::kNone, 1);
  InstallSerialPort(frame_, link_, frame_.com_port);
  FlushPort(link_, frame_.com_port);
}

int TargetConnection::AwaitedMemoryBytes() const {
  if (link_.memory_count >= kMemoryReplyBytes) return 0;
  return static_cast<int>(kMemoryReplyBytes - link_.memory_count);
}

bool TargetConnection::MemoryPanelStale() const {
  return RamAreaStale(debugger_.freshness, link_.dump_address) || PanelAreaWanted(debugger_, link_);
}

int TargetConnection::SerialDescriptor() {
  return morva::SerialDescriptor(link_, frame_.com_port);
}

}  // namespace morva
