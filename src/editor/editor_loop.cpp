// The editor loop: the file set-up of each document, the passes that recount, redraw
// and show the status, and the idle scheduler that, every second clock tick, gives one
// time slot to the EEPROM download, the step engine or the memory-panel refresh, and
// re-assembles the source once the user has paused for six slots.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "frame/fatal_exit.h"
#include "frame/key_codes.h"
#include "frame/notices.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/screen_images.h"
#include "frame/start_up.h"
#include "platform/cp437.h"

namespace morva {
namespace {

constexpr uint8_t kTickFlagLoop = 0x80;
constexpr uint8_t kTickFlagIdleCount = 0x40;
constexpr int kIdleSlotsBeforeAssembly = 5;  // assembled when the count goes above this
constexpr int kStartLineLimit = 8;
constexpr std::string_view kStepRefusedNotice = "step refused: the source has errors";
constexpr int64_t kMicrosecondsPerByte = 1042;  // ten bits at 9600 baud
// A dump (64 bytes, 67 ms at 9600 baud, after a step's reply or a request) is abandoned
// at a flag tick only when it was asked for in this tick or more before (two whole tick
// periods at least).
constexpr uint32_t kDumpTicks = 3;
// While the user steps, every step brings a fresh dump: the idle refresh, which would
// only hold the line when the next F7 comes, waits this long after a step (about 1 s).
constexpr uint32_t kRefreshPauseAfterStepTicks = 18;

enum class FileKind { kAssemblerSource, kCtFile, kOther };

bool ContainsIgnoringCase(const std::string& text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < part.size() && std::toupper(static_cast<unsigned char>(text[i + k])) == part[k]) ++k;
    if (k == part.size()) return true;
  }
  return false;
}

// Linux keeps the case that DOS folded, so the kind tests ignore it.
FileKind KindOf(const std::string& name) {
  if (ContainsIgnoringCase(name, ".ASS")) return FileKind::kAssemblerSource;
  if (ContainsIgnoringCase(name, ".CT")) return FileKind::kCtFile;
  return FileKind::kOther;
}

// Makes the MainBuffer current with a new document of five empty lines.
void MakeNewDocument(Frame& frame, EditorState& state) {
  SourceBuffer& main = frame.main_buffer;
  main.ObtainIfMissing();
  state.current_buffer = BufferId::kMain;
  state.text_start = main.text_start;
  std::memset(main.data() + main.text_start, 0, main.block.size() - main.text_start);
  for (int i = 0; i < 5; ++i) {
    main.data()[main.text_start + 2 * i] = '\r';
    main.data()[main.text_start + 2 * i + 1] = '\n';
  }
  state.text_end = main.text_start + 10;
  state.line_ending = LineEnding::kCrLf;
  state.added_line_end = false;
  state.disk_stamp = {};
  ResetUndo(state);
  MarkTextSaved(frame, state);
}

// The one place the loop blocks: until the next tick boundary, a key, or, while a
// memory dump is awaited, a byte on the serial line. At other times nobody would read
// the line, and a readable descriptor would keep waking the wait.
// While more than one byte of the dump is still to come, the wait sleeps for as long as
// they need on the wire (keys still wake it) and the next pass takes them in at once,
// instead of waking for every byte.
void WaitForNextTick(Frame& frame, EditorState& state, EditorHooks& hooks) {
  const bool dump_awaited = frame.TargetPresent() && frame.DumpAwaited();
  // While the program runs on the chip, its stop report may come at any time.
  bool awaiting = dump_awaited || (frame.TargetPresent() && frame.run_state == RunState::kGoing);
  int64_t deadline_ms = Clock::TickStartMilliseconds(state.deadline_tick);
  // A run's next step is due a millisecond after the last, once the line is free.
  const int64_t next_step_ms = state.last_step_ms + 1;
  if (frame.run_state == RunState::kRunning && !frame.DumpAwaited() &&
      state.assembled_length == 0 && next_step_ms > frame.clock.NowMilliseconds()) {
    deadline_ms = std::min(deadline_ms, next_step_ms);
  }
  if (dump_awaited) {
    const int missing = hooks.AwaitedMemoryBytes();
    if (missing > 1) {
      const int64_t on_the_wire_ms = (missing * kMicrosecondsPerByte + 999) / 1000;
      deadline_ms = std::min(deadline_ms, frame.clock.NowMilliseconds() + on_the_wire_ms);
      frame.console.WaitUntil(deadline_ms);
      return;
    }
  }
  int serial = awaiting ? hooks.SerialDescriptor() : -1;
  std::array<int, 1> fds{serial};
  std::span<const int> wait_fds = serial >= 0 ? std::span<const int>(fds) : std::span<const int>();
  frame.console.WaitUntil(deadline_ms, wait_fds);
}

// Assembles the pending change and redraws the listing window.
void AssemblePending(Frame& frame, EditorState& state, AssemblerState& assembler) {
  state.text_changed = false;
  state.idle_count = 0;
  state.assembly_pending = false;
  Assemble(frame, state, assembler);
  frame.text_attribute = kWhiteOnBlue;
  if (state.listing_width != 0) {
    RedrawListingWindow(frame, state, state.line - state.screen_row + 1);
  }
}

// The idle re-assembly: six tick-flag periods without a key after a change.
void IdleAssemblyCheck(Frame& frame, EditorState& state, AssemblerState& assembler) {
  if (!frame.InAssemblerLayout() || !state.assembly_pending || frame.run_state == RunState::kGoing)
    return;
  if (!frame.DumpAwaited() && (state.tick_flags & kTickFlagIdleCount)) {
    ++state.idle_count;
    state.tick_flags &= static_cast<uint8_t>(~kTickFlagIdleCount);
  }
  if (state.idle_count > kIdleSlotsBeforeAssembly) AssemblePending(frame, state, assembler);
}

// A step or a run works on the listing: a change still waiting for its assembly is
// assembled first (its download follows in the next slot, before the step), and a
// listing from a source with errors is not stepped at all.
void AssembleBeforeAStep(Frame& frame, EditorState& state, AssemblerState& assembler) {
  if (frame.InAssemblerLayout() && state.assembly_pending) AssemblePending(frame, state, assembler);
  if (assembler.error_count > 0) {
    frame.run_state = RunState::kEditing;
    ShowNotice(frame, kStepRefusedNotice);
  }
}

}  // namespace

bool AssembleBeforeGo(Frame& frame, EditorState& state, AssemblerState& assembler,
                      EditorHooks& hooks) {
  if (state.assembly_pending) AssemblePending(frame, state, assembler);
  if (assembler.error_count > 0) {
    ShowNotice(frame, kStepRefusedNotice);
    return false;
  }
  if (state.assembled_length != 0) {
    hooks.DownloadAfterAssembly();
    state.assembled_length = 0;
  }
  return true;
}

namespace {

// Moves the cursor's line to where the step engine continues.
void FollowStep(Frame& frame, EditorState& state, int target) {
  if (target > 0) {
    int row = state.screen_row + target - state.line;
    state.screen_row = std::clamp(row, 1, state.window_height);
    state.line = static_cast<uint16_t>(target);
  } else if (target == -2) {
    ++state.line;
    ++state.screen_row;
  }
  if (frame.run_state == RunState::kSingleStep) frame.run_state = RunState::kEditing;
}

enum class IdleOutcome { kKeyWaiting, kStepped };

// Idle time until a key is waiting; returns kStepped after a step of the step engine,
// after which the loop continues with a pass so that the cursor follows.
IdleOutcome Idle(Frame& frame, EditorState& state, AssemblerState& assembler, EditorHooks& hooks,
                 int cursor_row) {
  Console& console = frame.console;
  for (;;) {
    uint32_t now = frame.clock.Ticks();
    if (now >= state.deadline_tick) {
      state.deadline_tick = now + 1;
      if (--state.tick_countdown < 1) {
        state.tick_countdown = 2;
        state.tick_flags = 0xFF;
        // A dump still awaited now is abandoned, once it had its time on the wire.
        if (now - state.dump_started_tick >= kDumpTicks) frame.memory_dump = MemoryDump::kNone;
      }
    }
    if (frame.TargetPresent() && frame.DumpAwaited()) {
      frame.memory_dump = hooks.CollectMemory() != 0 ? MemoryDump::kAwaited : MemoryDump::kNone;
    }
    IdleAssemblyCheck(frame, state, assembler);
    if (frame.Stepping()) {
      AssembleBeforeAStep(frame, state, assembler);
    }
    if (frame.run_state == RunState::kGoing) {
      // Nothing is assembled, downloaded or dumped while the program runs.
      if (int stop = hooks.PollGo(); stop != 0) {
        frame.run_state = RunState::kEditing;
        FollowStep(frame, state, stop);
        return IdleOutcome::kStepped;
      }
      state.tick_flags &= static_cast<uint8_t>(~kTickFlagLoop);
    }

    // A step starts as soon as the line is free (no dump on its way, no download due)
    // instead of waiting for the next slot; its dump follows the register panel. A run
    // steps back to back, at most one starting each millisecond, and lets a key typed meanwhile
    // be dispatched before its next step (Esc, F9, Up and Down stop it there).
    const bool key_first = frame.run_state == RunState::kRunning && console.KeyWaiting();
    const bool line_free = !frame.DumpAwaited() && state.assembled_length == 0;
    const bool step_now = line_free && !key_first &&
                          (frame.run_state == RunState::kSingleStep ||
                           (frame.run_state == RunState::kRunning &&
                            frame.clock.NowMilliseconds() > state.last_step_ms));
    if (!frame.DumpAwaited() && ((state.tick_flags & kTickFlagLoop) || step_now)) {
      if (!step_now) state.tick_flags &= static_cast<uint8_t>(~kTickFlagLoop);
      if (state.assembled_length != 0) {
        hooks.DownloadAfterAssembly();
        state.assembled_length = 0;
      } else if (frame.run_state == RunState::kEditing) {
        // The idle refresh: every second slot (about 220 ms), and not for a while after
        // a step, so that the line is mostly free when a key asks for the chip; RAM a
        // run may have changed since its last dump comes in the next slot.
        state.refresh_slot = !state.refresh_slot;
        const bool stale = hooks.MemoryPanelStale();
        const bool pause =
            state.stepped && now - state.last_step_tick < kRefreshPauseAfterStepTicks && !stale;
        if (frame.TargetPresent() && (state.refresh_slot || stale) && !pause) {
          hooks.RequestMemory();
          frame.memory_dump = MemoryDump::kAwaited;
          state.dump_started_tick = frame.clock.Ticks();
        }
      } else if (!key_first) {
        // Counted from the step's start: one on the wire takes longer than the
        // millisecond, so the next follows at once.
        state.last_step_ms = frame.clock.NowMilliseconds();
        int target = hooks.Step();
        state.last_step_tick = frame.clock.Ticks();
        state.stepped = true;
        if (frame.DumpAwaited()) state.dump_started_tick = state.last_step_tick;
        // A key typed during the step stays for the dispatch, which comes before the
        // next step: nothing typed during a run is lost.
        FollowStep(frame, state, target);
        // A stepping run stops when it reaches a breakpoint's line.
        if (frame.run_state == RunState::kRunning && target != 0 && target != -1 &&
            LineHasBreakpoint(frame, state, state.line)) {
          frame.run_state = RunState::kEditing;
        }
        return IdleOutcome::kStepped;
      }
    }

    SetCursor(frame.video(), state.window_left + state.column - state.horizontal_scroll,
              cursor_row);
    SaveCursorCells(frame);
    if (console.KeyWaiting()) return IdleOutcome::kKeyWaiting;
    WaitForNextTick(frame, state, hooks);
  }
}

enum class Step { kFileSetUp, kResynchronise, kRecount, kPass, kDraw };

// The keys that only move through the text, which work while the program runs.
bool KeyAllowedWhileGoing(uint16_t code) {
  static constexpr uint16_t kMoves[] = {key::kUp,
                                        key::kDown,
                                        key::kLeft,
                                        key::kRight,
                                        key::kPgUp,
                                        key::kPgDn,
                                        key::kHome,
                                        key::kEnd,
                                        key::kCtrlPgUpEditor,
                                        key::kCtrlPgDnEditor,
                                        key::kCtrlRightEditor};
  return std::find(std::begin(kMoves), std::end(kMoves), code) != std::end(kMoves);
}

}  // namespace

void ShowEditorNotice(Frame& frame, std::string_view text) {
  std::vector<uint8_t> characters = Utf8ToCp437(text);
  ShowNotice(frame,
             std::string_view(reinterpret_cast<const char*>(characters.data()), characters.size()));
}

void ShowLinkLine(Frame& frame) {
  // Written over the layout's bottom line, where it stays visible.
  if (frame.TargetPresent()) {
    PutFormatted(frame.video(), 60, 25, kWhiteOnBlue, "TAVIN -> COM%d", frame.com_port + 1);
  }
}

void ShowLineColumn(Frame& frame, const EditorState& state) {
  int row = frame.InAssemblerLayout() ? 16 : 1;
  PutFormatted(frame.video(), 61, row, kBlackOnGrey, "LINE:%3d COL:%2d", state.line, state.column);
}

void Assemble(Frame& frame, EditorState& state, AssemblerState& assembler) {
  DrawImageRows(frame.video(), InfoBoxImage(), 58, 19, 6);
  SourceBuffer& main = frame.main_buffer;
  size_t end = state.current_buffer == BufferId::kMain ? state.text_end : main.limit;
  // An end before the start or past the block (a limit not yet set) gives no text.
  if (end < main.text_start || end > main.block.size()) end = main.text_start;
  const size_t length = end - main.text_start;
  const AssemblyResult result = AssembleText(WorkAreaWorld(frame.work_area, FatalExitOf(frame)),
                                             assembler, main.data() + main.text_start, length);
  ShowAssemblerErrors(frame, result.errors);
  // A program can place all 65,536 bytes; the length only has to stay non-zero.
  state.assembled_length = static_cast<uint16_t>(std::clamp(result.placed_bytes, 0, 0xFFFF));
}

namespace {

// Where the text window lies on the screen: its first column, width and height.
struct WindowLayout {
  int left;
  int width;
  int height;
};

// The listing column left of the text in the assembler layout.
constexpr int kListingWidth = 11;
// An assembler source: the listing on the left, the text beside it above the panels.
constexpr WindowLayout kAssemblerLayout{kListingWidth + 2, 56 - kListingWidth, 18};
// Any other file: the text over the whole width between the menu and the bottom line.
constexpr WindowLayout kEditorOnlyLayout{1, 80, 23};

void ApplyLayout(EditorState& state, const WindowLayout& layout) {
  state.window_left = layout.left;
  state.window_width = layout.width;
  state.window_height = layout.height;
}

// The file set-up proper, for a file that may be opened.
void SetUpDocument(Frame& frame, EditorState& state, AssemblerState& assembler,
                   EditorHooks& hooks) {
  frame.notice_shown = false;  // the layout is drawn anew
  FileKind kind = KindOf(frame.current_file_name);
  if (kind == FileKind::kAssemblerSource) {
    frame.layout = Layout::kAssembler;
    // After a set-up that found no target, or a link that was lost, only "Q" is asked
    // again (the line reopened first): a board that is back is found without a reset.
    const bool linked =
        frame.target_mode == TargetMode::kAbsent ? hooks.ReconnectTarget() : hooks.LinkSetUp();
    frame.target_mode = linked ? TargetMode::kPresent : TargetMode::kAbsent;
  }
  if (kind != FileKind::kOther) {
    state.breakpoints.clear();  // they belonged to the MainBuffer's old text
    state.files_loaded = 0;
    MarkIncludeCacheUninitialised(assembler);
    ResetWorkArea(frame);
  }
  state.horizontal_scroll = 1;
  state.window_top = 2;
  state.last_drawn_line = 0;
  state.modified = false;

  const LoadResult loaded = hooks.LoadFile(frame.current_file_name);
  switch (loaded) {
    case LoadResult::kNewEntry:
      ++state.files_loaded;
      state.line = 1;
      state.screen_row = 1;
      state.column = 1;
      break;
    case LoadResult::kKnownEntry:
      break;
    case LoadResult::kFailed:
      if (state.files_loaded == 0) {
        frame.current_file_name = "NONAME.ASS";
        MakeNewDocument(frame, state);
      }
      break;
  }
  state.cursor = state.text_start;
  state.block_start = state.text_start;
  state.block_end = state.text_start;
  state.document_name = frame.current_file_name;

  state.listing_width = kListingWidth;
  if (frame.InAssemblerLayout()) {
    ApplyLayout(state, kAssemblerLayout);
    if (frame.TargetPresent()) hooks.StartupExchange();
  } else {
    ApplyLayout(state, kEditorOnlyLayout);
    state.window_top = 2;
  }
  PutFileNameInTitle(frame, frame.current_file_name);
  if (!frame.InAssemblerLayout()) {
    DrawImage(frame.video(), frame.editor_menu_line, 1, 1);
    DrawImage(frame.video(), EditorBottomLineImage(), 1, 25);
  } else {
    DrawImage(frame.video(), MainScreenImage(frame.language), 1, 1);
    ShowLinkLine(frame);
  }

  if (frame.InAssemblerLayout()) {
    hooks.ShowMemoryCaption();
    hooks.ShowSignCaption();
    Assemble(frame, state, assembler);
    hooks.ShowLinkReport();
  }
  // Listing lines of source lines without output are bare LFs: the cursor starts on the
  // source's first line that produced code when that is near the top. The listing says
  // nothing about another file, and a file coming back from the pick list keeps the
  // position it was left at.
  if (frame.InAssemblerLayout() && loaded != LoadResult::kKnownEntry &&
      state.current_buffer == BufferId::kMain) {
    const uint8_t* listing = frame.work_area.ListingArea();
    size_t empty_lines = 0;
    while (empty_lines < kListingAreaSize && listing[empty_lines] == '\n') ++empty_lines;
    unsigned line = state.line + empty_lines;
    if (line > kStartLineLimit) {
      state.line = 1;
    } else {
      state.line = static_cast<uint16_t>(line);
      state.screen_row = static_cast<int>(line);
    }
  }
}

}  // namespace

bool FileSetUp(Frame& frame, EditorState& state, AssemblerState& assembler, EditorHooks& hooks) {
  // A file that cannot be opened is refused before anything changes: the current
  // document stays, and the user reads why. Without a document yet, a new one is made.
  std::string refusal = hooks.LoadRefusal(frame.current_file_name);
  if (!refusal.empty()) {
    refusal += ": " + frame.current_file_name;
    if (!state.document_name.empty()) {
      frame.current_file_name = state.document_name;
      ShowEditorNotice(frame, refusal);
      return false;
    }
    frame.current_file_name = "NONAME.ASS";
  }
  SetUpDocument(frame, state, assembler, hooks);
  if (!refusal.empty()) ShowEditorNotice(frame, refusal);
  return true;
}

void EditorLoop(Frame& frame, EditorState& state, AssemblerState& assembler, EditorHooks& hooks) {
  state.line = 1;
  state.screen_row = 1;
  state.column = 1;
  Step step = Step::kFileSetUp;
  int cursor_row = 1;
  for (;;) {
    switch (step) {
      case Step::kFileSetUp:
        if (!FileSetUp(frame, state, assembler, hooks)) {
          step = Step::kResynchronise;
          continue;
        }
        [[fallthrough]];
      case Step::kResynchronise:
        state.deadline_tick = frame.clock.Ticks() + 1;
        state.tick_countdown = 2;
        [[fallthrough]];
      case Step::kRecount:
        state.line_count = CountLines(frame, state);
        [[fallthrough]];
      case Step::kPass:
        if (state.text_changed) {
          state.text_changed = false;
          state.assembly_pending = true;
        }
        [[fallthrough]];
      case Step::kDraw:
        cursor_row = RefreshView(frame, state);
        ShowLineColumn(frame, state);
        if (frame.InAssemblerLayout()) hooks.FollowCursorLine(static_cast<int>(state.line));
        SetCursor(frame.video(), state.window_left + state.column - state.horizontal_scroll,
                  cursor_row);
        state.cursor = PositionAtColumn(frame, state, state.column, state.line, Pad::kNo);
        SetCursorShape(frame.video(), CursorShape::kNormal);
        if (state.emergency_copy != nullptr) {
          PrepareEmergencyCopy(frame, state, *state.emergency_copy);
        }
        break;
    }

    // The mouse counts only here, between commands: a click never answers a dialog.
    frame.console.SetMouseWanted(true);
    const IdleOutcome outcome = Idle(frame, state, assembler, hooks, cursor_row);
    if (outcome == IdleOutcome::kStepped) {
      step = Step::kPass;
      continue;
    }

    state.idle_count = 0;
    KeyEvent event = frame.console.ReadKey();
    ClearNotice(frame);
    frame.console.SetMouseWanted(false);
    state.mouse_column = event.column;
    state.mouse_row = event.row;
    const uint16_t code = key::WithCtrlAddition(event.code, event.shift);
    state.key = code;
    state.shift_state = event.shift;
    // An Esc typed between the steps of a run stops it, as one typed during a step does.
    if (code == key::kEsc && frame.run_state == RunState::kRunning)
      frame.run_state = RunState::kEditing;
    hooks.KeyRead();
    if (frame.run_state == RunState::kGoing && !KeyAllowedWhileGoing(code)) {
      // While the program runs only the cursor keys move; Esc asks it to stop, F8
      // resets the chip; everything else is refused.
      if (code == key::kEsc) {
        hooks.StopGo();
      } else if (code != key::kF8) {
        RefusedBeep(frame);
      }
      if (code != key::kF8) {
        step = Step::kPass;
        continue;
      }
    }

    BeginEditStep(frame, state);
    Continuation continuation = Dispatch(frame, state, assembler, hooks, code, event.shift);
    EndEditStep(frame, state);
    switch (continuation) {
      case Continuation::kNormal:
        step = hooks.FileKeyHandler(code) == FileKeyResult::kFileOpened ? Step::kFileSetUp
                                                                        : Step::kPass;
        break;
      case Continuation::kPass:
        step = Step::kPass;
        break;
      case Continuation::kDraw:
        step = Step::kDraw;
        break;
      case Continuation::kRecount:
        step = Step::kRecount;
        break;
      case Continuation::kFullRedraw:
        step = Step::kResynchronise;
        break;
      case Continuation::kRestart:
        step = Step::kFileSetUp;
        break;
    }
  }
}

}  // namespace morva
