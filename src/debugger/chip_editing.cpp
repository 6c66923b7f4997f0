#include "debugger/chip_editing.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "debugger/memory_panel.h"
#include "debugger/register_entry.h"
#include "debugger/register_panel.h"
#include "frame/key_codes.h"
#include "frame/notices.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "platform/cp437.h"

namespace morva {

namespace {

constexpr uint16_t kRegisterBlock = 0x1000;
constexpr uint16_t kRegisterBlockEnd = 0x1040;
constexpr uint8_t kOpcodeNop = 0x01;
constexpr uint8_t kOpcodeLdsImmediate = 0x8E;
constexpr uint8_t kCcrXBit = 0x40;
constexpr uint16_t kRamEnd = 0x0100;

// The memory panel's cells: byte k of row r has its digits at column 8 + 3k, row 21 + r.
constexpr int kPanelFirstDigitColumn = 8;
constexpr int kPanelTopRow = 21;

// The entry of Alt-R on the two hint rows, where notices stand: the prompt above, the
// text below.
constexpr int kEntryColumn = 58;
constexpr int kEntryWidth = 23;
constexpr int kPromptRow = 17;
constexpr int kEntryRow = 18;
constexpr size_t kEntryLengthMax = kEntryWidth - 1;

constexpr int kToneHz = 500;
constexpr int kToneMs = 60;
constexpr int64_t kKeyWaitMs = 1000;

// Waits for a key without spinning and returns it (without the editor's Ctrl addition).
KeyEvent WaitForKey(Frame& frame) {
  while (!frame.console.KeyWaiting()) {
    frame.console.WaitUntil(frame.clock.NowMilliseconds() + kKeyWaitMs);
  }
  return frame.console.ReadKey();
}

// Shows a notice from the message table, filled in like printf.
template <typename... Arguments>
void ShowMessage(Frame& frame, Message message, Arguments... arguments) {
  char text[128];
  std::snprintf(text, sizeof text, MessageText(message, frame.language), arguments...);
  const std::vector<uint8_t> cells = Utf8ToCp437(text);
  ShowNotice(frame, std::string_view(reinterpret_cast<const char*>(cells.data()), cells.size()));
}

void NoAnswer(Frame& frame, TargetLink& link) {
  link.talker_answering = false;
  ShowMessage(frame, Message::kGoNoAnswer);
}

// Executes one NOP, which brings the user's registers and SP as the chip holds them,
// and shows them. Returns whether the chip answered.
bool FetchRegisters(Frame& frame, DebuggerState& state, TargetLink& link) {
  CommandRecord nop;
  nop.count = 1;
  nop.bytes[0] = kOpcodeNop;
  if (ExecuteWithoutDump(frame, link, nop) != 0) return false;
  state.stack_pointer = link.last_sp;  // drawn with the registers
  AcceptRegisterReply(frame, state, DecodeRegisterReply(link.last_reply));
  return true;
}

// A reply still on its way is no answer to what comes next.
void QuietLine(Frame& frame, TargetLink& link) {
  if (frame.DumpAwaited()) DrainReply(frame, link);
  frame.memory_dump = MemoryDump::kNone;
}

// Draws the panel from the edited bytes, those typed over in their own colour, and puts
// the cursor on its digit.
void DrawEdit(Frame& frame, DebuggerState& state, const MemoryEdit& edit) {
  std::copy(edit.edited.begin(), edit.edited.end(), state.memory.begin());
  ShowMemory(frame, state);
  VideoMemory& video = frame.video();
  for (size_t i : ChangedBytes(edit)) {
    const int column = kPanelFirstDigitColumn + 3 * static_cast<int>(i % kEditBytesPerRow);
    SetAttributes(video, column, kPanelTopRow + static_cast<int>(i / kEditBytesPerRow), 2,
                  kWhiteOnBlue);
  }
  const int byte = edit.cursor / 2;
  SetCursor(video, kPanelFirstDigitColumn + 3 * (byte % kEditBytesPerRow) + edit.cursor % 2,
            kPanelTopRow + byte / kEditBytesPerRow);
}

// Writes the changed bytes run by run, stopping at the first run that fails, then
// reads the 64 bytes back into `chip`. Returns whether the read-back came.
bool WriteEdit(Frame& frame, TargetLink& link, const MemoryEdit& edit, const ChipMap& map,
               std::array<uint8_t, kEditBytes>& chip) {
  for (const EditRun& run : ChangedRuns(edit, map)) {
    const auto address = static_cast<uint16_t>(edit.start + run.first);
    const auto bytes = std::span<const uint8_t>(edit.edited).subspan(run.first, run.count);
    if (WriteMemory(frame, link, address, bytes) != 0) {
      DrainReply(frame, link);
      break;
    }
  }
  return ReadMemory(frame, link, edit.start, chip) == 0;
}

// The entry of Alt-R: starts with the last text, which the first character typed
// replaces. Returns the text, or nothing for Esc.
std::optional<std::string> AskRegisterEntry(Frame& frame, const std::string& last) {
  VideoMemory& video = frame.video();
  const std::vector<uint8_t> prompt =
      Utf8ToCp437(MessageText(Message::kRegisterPrompt, frame.language));
  ShowNotice(frame, std::string_view(reinterpret_cast<const char*>(prompt.data()), prompt.size()));
  std::string text = last.substr(0, kEntryLengthMax);
  bool replace = true;
  for (;;) {
    std::string row = text;
    row.resize(kEntryWidth, ' ');
    PutText(video, kEntryColumn, kEntryRow, kYellowOnCyan, row);
    SetCursor(video, kEntryColumn + static_cast<int>(text.size()), kEntryRow);
    const KeyEvent key = WaitForKey(frame);
    if (key.code == key::kEsc) return std::nullopt;
    if (key.code == key::kEnter) return text;
    if (key.code == key::kBackspace) {
      if (!text.empty()) text.pop_back();
    } else if (key.code >= ' ' && key.code < 0x7F) {
      if (replace) text.clear();
      if (text.size() < kEntryLengthMax) text += static_cast<char>(key.code);
    }
    replace = false;
  }
}

// Says why an entry was refused.
void ShowRefusal(Frame& frame, const RegisterEntry& entry) {
  switch (entry.refusal) {
    case Message::kRegisterStackOutside: {
      const StackArea(&a)[3] = kStackAreas;
      ShowMessage(frame, entry.refusal, a[0].first, a[0].last, a[1].first, a[1].last, a[2].first,
                  a[2].last);
      return;
    }
    case Message::kRegisterValueTooLarge:
      ShowMessage(frame, entry.refusal, entry.typed_name.c_str(), entry.limit.c_str());
      return;
    case Message::kRegisterUnknown:
    case Message::kRegisterValueMissing:
    case Message::kRegisterValueNotHex:
      ShowMessage(frame, entry.refusal, entry.typed_name.c_str());
      return;
    default:
      ShowMessage(frame, entry.refusal);
      return;
  }
}

// The seven bytes of the talker's frame for the registers.
std::array<uint8_t, kTalkerFrameBytes> FrameBytes(const TalkerRegisters& registers) {
  return {registers.ccr,
          registers.a,
          registers.b,
          static_cast<uint8_t>(registers.x >> 8),
          static_cast<uint8_t>(registers.x),
          static_cast<uint8_t>(registers.y >> 8),
          static_cast<uint8_t>(registers.y)};
}

// Whether a frame below `sp` lies in RAM, where the memory writer can reach it.
bool FrameInRam(uint16_t sp) {
  return sp >= kTalkerFrameBytes - 1 && sp < kRamEnd;
}

}  // namespace

uint16_t MemoryPanelAddress(const DebuggerState& state) {
  return MemoryPanelFirstAddress(state.memory_panel);
}

ChipMap MapOfChip(const TargetLink& link, uint16_t sp) {
  ChipMap map;
  const uint16_t first = EepromStart(link);
  if (first != 0) {
    map.eeprom_first = first;
    uint32_t end = first;
    while (end < 0x10000 && InEeprom(link, static_cast<uint16_t>(end))) ++end;
    map.eeprom_end = end;
  }
  map.user_sp = sp;
  return map;
}

void EditMemoryOnTarget(Frame& frame, DebuggerState& state, TargetLink& link,
                        const ProgramByteAt& program) {
  QuietLine(frame, link);
  const uint16_t start = MemoryPanelAddress(state);
  std::array<uint8_t, kEditBytes> bytes{};
  if (!FetchRegisters(frame, state, link) || ReadMemory(frame, link, start, bytes) != 0) {
    NoAnswer(frame, link);
    return;
  }
  const ChipMap map = MapOfChip(link, link.last_sp);
  VideoMemory& video = frame.video();
  const int cursor_column = video.cursor_column;
  const int cursor_row = video.cursor_row;
  MemoryEdit edit = StartMemoryEdit(start, bytes);
  ShowMessage(frame, Message::kEditKeys);
  bool refusal_shown = false;
  EditKeyResult result = EditKeyResult::kContinue;
  while (result != EditKeyResult::kWrite && result != EditKeyResult::kCancel) {
    DrawEdit(frame, state, edit);
    result = EditKey(edit, WaitForKey(frame).code, map);
    if (result == EditKeyResult::kRefused) {
      frame.console.Tone(kToneHz, kToneMs);
      const uint16_t address = CursorAddress(edit);
      ShowMessage(frame, *WriteRefusal(address, map), address);
      refusal_shown = true;
    } else if (refusal_shown) {
      ShowMessage(frame, Message::kEditKeys);
      refusal_shown = false;
    }
  }
  ClearNotice(frame);
  std::array<uint8_t, kEditBytes> chip = edit.original;
  const bool changed = result == EditKeyResult::kWrite && !ChangedBytes(edit).empty();
  const bool answered = !changed || WriteEdit(frame, link, edit, map, chip);
  std::copy(chip.begin(), chip.end(), state.memory.begin());
  ShowMemory(frame, state);
  SetCursor(video, cursor_column, cursor_row);
  if (!answered) {
    NoAnswer(frame, link);
    return;
  }
  if (!changed) return;
  RememberChipBytes(link, start, chip);
  std::optional<size_t> wrong;
  for (size_t i : ChangedBytes(edit)) {
    const auto address = static_cast<uint16_t>(start + i);
    // The register block is the chip's hardware: what it reads back is its own affair.
    if (address >= kRegisterBlock && address < kRegisterBlockEnd) continue;
    if (chip[i] != edit.original[i]) RecordEdit(state.edits, address, chip[i], program(address));
    if (chip[i] != edit.edited[i] && !wrong) wrong = i;
  }
  if (wrong) {
    ShowMessage(frame, Message::kEditReadsBack, static_cast<unsigned>(start + *wrong),
                edit.edited[*wrong], chip[*wrong]);
  }
}

void SetRegisterOnTarget(Frame& frame, DebuggerState& state, TargetLink& link) {
  VideoMemory& video = frame.video();
  const int cursor_column = video.cursor_column;
  const int cursor_row = video.cursor_row;
  const std::optional<std::string> text = AskRegisterEntry(frame, state.register_entry);
  ClearNotice(frame);
  SetCursor(video, cursor_column, cursor_row);
  if (!text) return;
  state.register_entry = *text;
  const RegisterEntry entry = ReadRegisterEntry(*text);
  if (!entry.name) {
    ShowRefusal(frame, entry);
    return;
  }
  QuietLine(frame, link);
  if (!FetchRegisters(frame, state, link)) {
    NoAnswer(frame, link);
    return;
  }
  const uint16_t sp = link.last_sp;
  TalkerRegisters registers = state.registers;
  const auto high = static_cast<uint8_t>(entry.value >> 8);
  const auto low = static_cast<uint8_t>(entry.value);
  int written = 1;
  if (*entry.name == RegisterName::kSp) {
    // The talker pulls the frame, executes the LDS and pushes the frame at the new SP;
    // the LDS set N, Z and V, so the user's CCR goes back into the new frame.
    CommandRecord lds;
    lds.count = 3;
    lds.bytes = {kOpcodeLdsImmediate, high, low};
    const uint8_t ccr[] = {registers.ccr};
    written = ExecuteWithoutDump(frame, link, lds) == 0 && FrameInRam(link.last_sp)
                  ? WriteMemory(frame, link, static_cast<uint16_t>(link.last_sp - 6), ccr)
                  : 1;
  } else if (FrameInRam(sp)) {
    switch (*entry.name) {
      case RegisterName::kA:
        registers.a = low;
        break;
      case RegisterName::kB:
        registers.b = low;
        break;
      case RegisterName::kD:
        registers.a = high;
        registers.b = low;
        break;
      case RegisterName::kX:
        registers.x = entry.value;
        break;
      case RegisterName::kY:
        registers.y = entry.value;
        break;
      case RegisterName::kCcr:
        registers.ccr = low;
        break;
      case RegisterName::kSp:
        break;
    }
    const auto bytes = FrameBytes(registers);
    written = WriteMemory(frame, link, static_cast<uint16_t>(sp - (kTalkerFrameBytes - 1)), bytes);
  } else {
    RegisterEntry outside;
    outside.refusal = Message::kRegisterStackOutside;
    ShowRefusal(frame, outside);
    return;
  }
  // The registers as the chip now holds them, whatever happened.
  if (written != 0) DrainReply(frame, link);
  if (!FetchRegisters(frame, state, link) || written != 0) {
    NoAnswer(frame, link);
    return;
  }
  if (*entry.name == RegisterName::kCcr && (low & kCcrXBit) && !(state.registers.ccr & kCcrXBit))
    ShowMessage(frame, Message::kRegisterCcrXStays, state.registers.ccr);
}

}  // namespace morva
