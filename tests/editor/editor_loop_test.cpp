// The editor loop on the fake clock: file set-up and layouts, the automatic
// re-assembly after six idle slots, the order of the idle work, stepping, and the exit.
#include <filesystem>
#include <fstream>

#include "editor_fixture.h"
#include "frame/start_up.h"

namespace morva::testing {
namespace {

class EditorLoopTest : public EditorTest {
 protected:
  EditorLoopTest() {
    char pattern[] = "/tmp/morva_loop_XXXXXX";
    directory_ = mkdtemp(pattern);
    console.SetIdleWaitLimit(40);  // about two seconds of idle ticks once the keys are out
  }
  ~EditorLoopTest() override { std::filesystem::remove_all(directory_); }

  std::string Path(const std::string& name) const { return directory_ + "/" + name; }
  void Open(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    frame.current_file_name = Path(name);
  }
  // Runs the loop until the fatal exit (its message is returned) or the key script and
  // the idle waits run out (empty result).
  std::string Run() {
    try {
      EditorLoop(frame, state, assembler, hooks);
    } catch (const FatalExitCalled& exit) {
      return exit.what();
    } catch (const std::runtime_error&) {
    }
    return "";
  }
  std::vector<std::string> CallsAfter(const std::string& first) {
    auto it = std::find(hooks.calls.begin(), hooks.calls.end(), first);
    return std::vector<std::string>(it, hooks.calls.end());
  }

  std::string directory_;
};

constexpr const char* kSource = "\tORG\t$F800\r\n\tNOP\r\n";

TEST_F(EditorLoopTest, AnAssemblerSourceGetsTheDebuggerLayoutAndItsListing) {
  Open("PROG.ASS", kSource);
  Run();
  EXPECT_TRUE(frame.InAssemblerLayout());
  EXPECT_EQ(frame.target_mode, TargetMode::kAbsent);
  EXPECT_EQ(state.window_left, 13);
  EXPECT_EQ(state.window_width, 45);
  EXPECT_EQ(state.window_height, 18);
  EXPECT_EQ(RowText(1, 3, 7), "F800 01");
  EXPECT_EQ(RowText(13, 3, 11), "        NOP");
  EXPECT_EQ(RowText(61, 16, 15), "LINE:  2 COL: 1");
  EXPECT_EQ(state.line, 2);  // the first line that produced code
  EXPECT_EQ(state.screen_row, 2);
  EXPECT_EQ(hooks.Count("LinkSetUp"), 1);
}

TEST_F(EditorLoopTest, TypingIsAssembledAboutTwoThirdsOfASecondAfterTheLastKey) {
  Open("PROG.ASS", kSource);
  // Line 2 is current: End, Enter, then a second NOP on the new line 3.
  console.AddKey(key::kEnd);
  console.AddKey(key::kEnter);
  console.AddText("NOP");
  Run();
  int64_t shown = console.FirstShown(1, 4, "F801 01");
  ASSERT_GE(shown, 0);
  EXPECT_GE(shown, 560);
  EXPECT_LE(shown, 780);
  EXPECT_EQ(RowText(21, 4, 3), "NOP");
}

TEST_F(EditorLoopTest, TypingContinuouslyPostponesTheAssembly) {
  Open("PROG.ASS", kSource);
  console.AddKey(key::kEnd);
  console.AddKey(key::kEnter);
  console.AddKey('N', 0, 0);
  console.AddKey('O', 0, 400);
  console.AddKey('P', 0, 800);
  Run();
  int64_t shown = console.FirstShown(1, 4, "F801 01");
  ASSERT_GE(shown, 0);
  EXPECT_GE(shown, 800 + 560);
  EXPECT_LE(shown, 800 + 780);
}

TEST_F(EditorLoopTest, IdleSlotsDownloadFirstThenRefreshTheMemoryPanel) {
  hooks.target_present = true;
  Open("PROG.ASS", kSource);
  console.SetIdleWaitLimit(8);
  Run();
  EXPECT_TRUE(frame.InAssemblerLayout());
  EXPECT_EQ(frame.target_mode, TargetMode::kPresent);
  std::vector<std::string> idle = CallsAfter("StartupExchange");
  ASSERT_GE(idle.size(), 5u);
  EXPECT_EQ(idle[1], "DownloadAfterAssembly");
  EXPECT_EQ(idle[2], "RequestMemory");
  EXPECT_EQ(idle[3], "CollectMemory");
  EXPECT_EQ(idle[4], "RequestMemory");
  EXPECT_EQ(state.assembled_length, 0);
  EXPECT_EQ(RowText(60, 25, 13), "TAVIN -> COM2");
}

TEST_F(EditorLoopTest, AnIncompleteDumpIsPolledUntilTheNextFlagTick) {
  hooks.target_present = true;
  hooks.collect_result = 1;
  Open("PROG.ASS", kSource);
  console.SetIdleWaitLimit(12);
  Run();
  std::vector<std::string> idle = CallsAfter("RequestMemory");
  // Collect runs on every repetition while the dump is awaited; the flag tick abandons
  // the dump and the next slot asks again.
  int requests = 0;
  for (const std::string& call : idle) requests += call == "RequestMemory";
  EXPECT_GE(requests, 2);
  EXPECT_GE(hooks.Count("CollectMemory"), 2);
}

TEST_F(EditorLoopTest, F7StepsOnceOnTheNextSlotAndMovesTheCursorLine) {
  std::string text = kSource;
  for (int i = 0; i < 6; ++i) text += "\tNOP\r\n";
  Open("PROG.ASS", text);
  hooks.step_result = 5;
  console.AddKey(key::kF7);
  Run();
  EXPECT_EQ(hooks.Count("Step"), 1);
  EXPECT_EQ(frame.run_state, RunState::kEditing);
  EXPECT_EQ(state.line, 5);
  EXPECT_EQ(state.screen_row, 5);
}

TEST_F(EditorLoopTest, EscStopsARunBetweenSteps) {
  Open("PROG.ASS", kSource);
  hooks.step_result = 0;
  console.AddKey(key::kF9);
  console.AddKey(key::kEsc, 0, 600);
  Run();
  EXPECT_EQ(frame.run_state, RunState::kEditing);
  // The first slot downloads the fresh assembly; then the steps come back to back (on
  // this board with nothing on the wire, one a millisecond) until Esc.
  EXPECT_GE(hooks.Count("Step"), 400);
  EXPECT_LE(hooks.Count("Step"), 600);
}

TEST_F(EditorLoopTest, AKeyTypedDuringARunIsDispatchedNotLost) {
  Open("PROG.ASS", kSource);
  hooks.step_result = 0;
  console.AddKey(key::kF9);
  console.AddKey('Z', 0, 300);
  console.AddKey(key::kF9, 0, 400);  // F9 again ends the run
  Run();
  EXPECT_EQ(frame.run_state, RunState::kEditing);
  EXPECT_GE(hooks.Count("Step"), 100);
  std::string window;
  for (int row = 2; row <= 19; ++row) window += RowText(13, row, 45);
  EXPECT_EQ(std::count(window.begin(), window.end(), 'Z'), 1) << window;
}

struct StopKeyCase {
  const char* name;
  uint16_t key;
  int line_after;  // the cursor line once the key has been dispatched
};

void PrintTo(const StopKeyCase& stop, std::ostream* out) {
  *out << stop.name;
}

class StopKeyTest : public EditorLoopTest, public ::testing::WithParamInterface<StopKeyCase> {};

// A key pressed while a step talks to the chip is the one read right after the step.
TEST_P(StopKeyTest, AKeyPressedDuringAStepStopsTheRun) {
  std::string text = kSource;
  for (int i = 0; i < 6; ++i) text += "\tNOP\r\n";
  Open("PROG.ASS", text);  // the cursor starts on line 2, the first with code
  hooks.step_result = 0;   // and stays there: only the key moves it
  int steps = 0;
  hooks.on_step = [&] {
    if (++steps == 3) console.AddKey(GetParam().key);
  };
  console.AddKey(key::kF9);
  console.SetIdleWaitLimit(30);
  Run();
  EXPECT_EQ(frame.run_state, RunState::kEditing);
  EXPECT_EQ(hooks.Count("Step"), 3);
  EXPECT_EQ(state.line, GetParam().line_after);
}

INSTANTIATE_TEST_SUITE_P(Keys, StopKeyTest,
                         ::testing::Values(StopKeyCase{"Esc", key::kEsc, 2},
                                           StopKeyCase{"F9", key::kF9, 2},
                                           StopKeyCase{"Up", key::kUp, 1},
                                           StopKeyCase{"Down", key::kDown, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorLoopTest, ARunFollowsATargetBelowTheWindowToItsLastRow) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "\tNOP\r\n";
  Open("PROG.ASS", text);
  hooks.step_result = 30;
  console.AddKey(key::kF7);
  Run();
  EXPECT_EQ(state.line, 30);
  EXPECT_EQ(state.screen_row, 18);
}

// Go starts the program at once: a change typed just before it is assembled and
// downloaded first, so the chip runs what the listing shows; a source with errors is
// not started.
struct GoAfterAChangeCase {
  const char* name;
  const char* typed;
  bool started;
};

void PrintTo(const GoAfterAChangeCase& change, std::ostream* out) {
  *out << change.name;
}

class GoAfterAChangeTest : public EditorLoopTest,
                           public ::testing::WithParamInterface<GoAfterAChangeCase> {};

TEST_P(GoAfterAChangeTest, ShiftF9AssemblesAndDownloadsAPendingChangeFirst) {
  Open("PROG.ASS", kSource);
  std::string listing_at_start;
  hooks.on_start_go = [&] {
    listing_at_start.assign(reinterpret_cast<const char*>(frame.work_area.ListingArea()), 20);
  };
  // After the first slot has downloaded the file's own assembly, well before the idle
  // re-assembly of the change would come.
  console.AddKey(key::kEnd, 0, 300);
  console.AddKey(key::kEnter);
  console.AddText(GetParam().typed);
  console.AddKey(key::kShiftF9, kShiftLeft);
  Run();
  const auto go = std::find_if(hooks.calls.begin(), hooks.calls.end(), [](const std::string& call) {
    return call.rfind("StartGo", 0) == 0;
  });
  if (!GetParam().started) {
    EXPECT_EQ(go, hooks.calls.end());
    EXPECT_TRUE(console.EverShown(58, 17, "step refused: the")) << RowText(58, 17, 23);
    return;
  }
  ASSERT_NE(go, hooks.calls.end());
  EXPECT_EQ(*go, "StartGo 3");
  EXPECT_EQ(*(go - 1), "DownloadAfterAssembly");
  EXPECT_EQ(listing_at_start.substr(0, 16), "\nF800 01\nF801 4C");
}

INSTANTIATE_TEST_SUITE_P(Changes, GoAfterAChangeTest,
                         ::testing::Values(GoAfterAChangeCase{"AnInstruction", "\tINCA", true},
                                           GoAfterAChangeCase{"AnError", "\tBOGUS", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorLoopTest, AFailedFirstLoadGivesFiveEmptyLinesNamedNoname) {
  frame.current_file_name = Path("MISSING.ASS");
  Run();
  EXPECT_EQ(frame.current_file_name, "NONAME.ASS");
  EXPECT_EQ(state.current_buffer, BufferId::kMain);
  EXPECT_EQ(Text(), "\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(state.line_count, 5);
}

TEST_F(EditorLoopTest, APlainTextGetsThePlainLayout) {
  Open("NOTES.TXT", "hello\r\nworld\r\n");
  console.AddKey(key::kDown);
  console.AddKey(key::kEnd);
  Run();
  EXPECT_FALSE(frame.InAssemblerLayout());
  EXPECT_EQ(state.current_buffer, BufferId::kSide);
  EXPECT_EQ(state.window_width, 80);
  EXPECT_EQ(state.window_height, 23);
  EXPECT_EQ(RowText(1, 2, 5), "hello");
  EXPECT_EQ(RowText(1, 3, 5), "world");
  EXPECT_EQ(RowText(61, 1, 15), "LINE:  2 COL: 6");
  EXPECT_EQ(video().cursor_column, 6);
  EXPECT_EQ(video().cursor_row, 3);
  EXPECT_EQ(hooks.Count("LinkSetUp"), 0);
}

// File hooks that switch to another file on F3, as the browser would.
class SwitchingHooks : public RecordingHooks {
 public:
  SwitchingHooks(Frame& frame, EditorState& state, std::string next)
      : RecordingHooks(frame, state), frame_(frame), next_(std::move(next)) {}
  FileKeyResult FileKeyHandler(uint16_t key_code) override {
    if (key_code != key::kF3) return FileKeyResult::kNothingDone;
    frame_.current_file_name = next_;
    return FileKeyResult::kFileOpened;
  }

 private:
  Frame& frame_;
  std::string next_;
};

TEST_F(EditorLoopTest, ACFileAfterASourceKeepsTheDebuggerLayoutAndAssemblesTheSource) {
  Open("PROG.ASS", kSource);
  std::ofstream(Path("X.C"), std::ios::binary) << "int x;\r\n";
  SwitchingHooks switching(frame, state, Path("X.C"));
  console.AddKey(key::kF3);
  try {
    EditorLoop(frame, state, assembler, switching);
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(frame.InAssemblerLayout());
  EXPECT_EQ(state.current_buffer, BufferId::kSide);
  EXPECT_EQ(state.window_width, 45);
  EXPECT_EQ(RowText(13, 2, 6), "int x;");
  EXPECT_EQ(RowText(1, 3, 7), "F800 01");  // the main source, assembled from its buffer
  EXPECT_EQ(PickListCount(frame.work_area), 2);
}

// Opens the given files one after the other, one for each F3.
class SequenceHooks : public RecordingHooks {
 public:
  SequenceHooks(Frame& frame, EditorState& state, std::vector<std::string> names)
      : RecordingHooks(frame, state), frame_(frame), names_(std::move(names)) {}
  FileKeyResult FileKeyHandler(uint16_t key_code) override {
    if (key_code != key::kF3 || next_ >= names_.size()) return FileKeyResult::kNothingDone;
    frame_.current_file_name = names_[next_++];
    return FileKeyResult::kFileOpened;
  }

 private:
  Frame& frame_;
  std::vector<std::string> names_;
  size_t next_{0};
};

TEST_F(EditorLoopTest, OtherFilesInTheDebuggerLayoutKeepTheirOwnCursorLine) {
  // The source's first code line is line 5; that says nothing about the other files.
  Open("PROG.ASS", "* 1\r\n* 2\r\n* 3\r\n* 4\r\n\tORG\t$F800\r\n\tNOP\r\n");
  std::ofstream(Path("X.C"), std::ios::binary) << "x1\r\nx2\r\nx3\r\nx4\r\n";
  std::ofstream(Path("Y.C"), std::ios::binary) << "y1\r\n";
  SequenceHooks sequence(frame, state, {Path("X.C"), Path("Y.C"), Path("X.C")});
  console.AddKey(key::kF3);
  try {
    EditorLoop(frame, state, assembler, sequence);
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(state.line, 1);  // X.C opened new
  console.AddKey(key::kDown);
  console.AddKey(key::kDown);
  console.AddKey(key::kF3);  // Y.C
  console.AddKey(key::kF3);  // X.C again, from the pick list's entry
  try {
    EditorLoop(frame, state, assembler, sequence);
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(state.line, 3);
}

TEST_F(EditorLoopTest, ALinkSetUpThatFoundNoTargetIsNotTriedAgain) {
  Open("PROG.ASS", kSource);
  hooks.restart_on_key = key::kF3;
  console.AddKey(key::kF3);
  Run();
  EXPECT_EQ(hooks.Count("LoadFile " + Path("PROG.ASS")), 2);
  EXPECT_EQ(hooks.Count("LinkSetUp"), 1);
}

TEST_F(EditorLoopTest, AltXOnAModifiedTextAsksAndHonoursTheAnswer) {
  Open("PROG.ASS", kSource);
  console.AddText("x");
  console.AddKey(key::kAltX);
  console.AddKey(key::kEsc, 0, 100);  // stays
  console.AddKey(key::kAltX, 0, 200);
  console.AddKey('N', 0, 300);
  EXPECT_EQ(Run(), "editor ausstieg");
  EXPECT_EQ(hooks.Count("SaveFile 1"), 2);
  EXPECT_TRUE(console.EverShown(13, 7, "SAVE FILE NOW  ??"));
}

TEST_F(EditorLoopTest, AltXSavesOnYes) {
  Open("PROG.ASS", kSource);
  console.AddText("x");
  console.AddKey(key::kAltX);
  console.AddKey('J', 0, 100);
  EXPECT_EQ(Run(), "editor ausstieg");
  std::ifstream in(Path("PROG.ASS"), std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(saved.find('x'), std::string::npos);
}

TEST_F(EditorLoopTest, AltXStaysWhenTheSaveFailed) {
  Open("PROG.ASS", kSource);
  console.AddText("x");
  hooks.save_result_override = SaveResult::kNotSaved;
  console.AddKey(key::kAltX);
  EXPECT_EQ(Run(), "");
  hooks.save_result_override.reset();
  EXPECT_EQ(state.modified, 1);
}

TEST_F(EditorLoopTest, AltXOnAnUnmodifiedTextLeavesAtOnce) {
  Open("PROG.ASS", kSource);
  console.AddKey(key::kAltX);
  EXPECT_EQ(Run(), "editor ausstieg");
  EXPECT_EQ(hooks.Count("SaveFile 1"), 0);
}

TEST_F(EditorLoopTest, TheIdleLoopWaitsForTickBoundariesInsteadOfSpinning) {
  Open("NOTES.TXT", "x\r\n");
  console.SetIdleWaitLimit(36);  // two seconds of ticks
  Run();
  EXPECT_LE(console.waits(), 40);
  EXPECT_GE(clock.NowMilliseconds(), 1900);
}

TEST_F(EditorLoopTest, ThePlainStatusLeavesOnlyTheInsIndicatorsFirstLetter) {
  Open("NOTES.TXT", "x\r\n");
  console.AddKey(key::kIns);
  console.AddKey(key::kIns);
  Run();
  EXPECT_EQ(state.insert_mode, 1);
  EXPECT_EQ(RowText(60, 1, 6), "ILINE:");
}

struct StartLineCase {
  int comment_lines;
  int line;
  int screen_row;
};

class StartLineTest : public EditorLoopTest, public ::testing::WithParamInterface<StartLineCase> {};

TEST_P(StartLineTest, TheCursorStartsOnTheFirstCodeLineNearTheTop) {
  std::string text = "\tORG\t$F800\r\n";
  for (int i = 1; i < GetParam().comment_lines; ++i) text += "* comment\r\n";
  text += "\tNOP\r\n";
  for (int i = 0; i < 20; ++i) text += "\tNOP\r\n";
  Open("START.ASS", text);
  Run();
  EXPECT_EQ(state.line, GetParam().line);
  EXPECT_EQ(state.screen_row, GetParam().screen_row);
}

// The first code line is line comment_lines + 1.
INSTANTIATE_TEST_SUITE_P(Lines, StartLineTest,
                         ::testing::Values(StartLineCase{4, 5, 5}, StartLineCase{7, 8, 8},
                                           StartLineCase{11, 1, 1}));

TEST_F(EditorLoopTest, ReopeningTheSourceEmptiesThePickList) {
  Open("X.ASS", kSource);
  std::ofstream(Path("A.INC"), std::ios::binary) << "x\r\n";
  SwitchingHooks to_include(frame, state, Path("A.INC"));
  console.AddKey(key::kF3);
  try {
    EditorLoop(frame, state, assembler, to_include);
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(PickListCount(frame.work_area), 2);
  SwitchingHooks to_source(frame, state, Path("X.ASS"));
  console.AddKey(key::kF3);
  try {
    EditorLoop(frame, state, assembler, to_source);
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(PickListNames(frame.work_area), std::vector<std::string>{Path("X.ASS")});
}

// Counts the idle waits that also watch a descriptor.
class FdConsole : public SnapshotConsole {
 public:
  using SnapshotConsole::SnapshotConsole;
  void WaitUntil(int64_t deadline_ms, std::span<const int> fds) override {
    with_fd += fds.empty() ? 0 : 1;
    if (fds.empty() && deadline_ms > now_ms()) {
      shortest_blind_wait_ms = std::min(shortest_blind_wait_ms, deadline_ms - now_ms());
    }
    SnapshotConsole::WaitUntil(deadline_ms, fds);
  }
  int64_t now_ms() const { return clock_now_ != nullptr ? clock_now_->NowMilliseconds() : 0; }
  int with_fd{0};
  int64_t shortest_blind_wait_ms{1000000};
  FakeClock* clock_now_{nullptr};
};

class SerialHooks : public RecordingHooks {
 public:
  using RecordingHooks::RecordingHooks;
  int SerialDescriptor() override { return 0; }
  int AwaitedMemoryBytes() override { return awaited; }
  int awaited{0};
};

// Runs a fresh loop on `name` and returns how many idle waits watched the serial line.
int WaitsWatchingTheLine(FakeClock& clock, AssemblerState& assembler, const std::string& name,
                         bool target, int collect_result, int awaited = 0,
                         int64_t* shortest_blind_wait_ms = nullptr) {
  FdConsole console(clock);
  console.clock_now_ = &clock;
  Frame frame(console, clock);
  PrepareBuffer(frame.main_buffer);
  PrepareBuffer(frame.side_buffer);
  EditorState state;
  SerialHooks hooks(frame, state);
  hooks.target_present = target;
  hooks.collect_result = collect_result;
  hooks.awaited = awaited;
  console.SetIdleWaitLimit(10);
  frame.current_file_name = name;
  try {
    EditorLoop(frame, state, assembler, hooks);
  } catch (const std::runtime_error&) {
  }
  if (shortest_blind_wait_ms != nullptr) *shortest_blind_wait_ms = console.shortest_blind_wait_ms;
  return console.with_fd;
}

TEST_F(EditorLoopTest, TheIdleWaitWatchesTheSerialLineOnlyWhileADumpIsAwaited) {
  Open("PROG.ASS", kSource);
  EXPECT_EQ(WaitsWatchingTheLine(clock, assembler, Path("PROG.ASS"), false, 0), 0);
  EXPECT_GT(WaitsWatchingTheLine(clock, assembler, Path("PROG.ASS"), true, 1), 0);
}

// While many bytes of a dump are still on the wire, the wait sleeps through them (a key
// still wakes it) instead of waking for every byte; for the last byte it watches the line.
TEST_F(EditorLoopTest, TheIdleWaitSleepsWhileTheDumpIsOnTheWire) {
  Open("PROG.ASS", kSource);
  int64_t shortest = 0;
  EXPECT_EQ(WaitsWatchingTheLine(clock, assembler, Path("PROG.ASS"), true, 1, 20, &shortest), 0);
  // Twenty bytes at 9600 baud take 20.8 ms; a tick is 55 ms.
  EXPECT_GT(shortest, 0);
  EXPECT_LE(shortest, 21);
  EXPECT_GT(WaitsWatchingTheLine(clock, assembler, Path("PROG.ASS"), true, 1, 1), 0);
}

// A board whose memory dumps take 70 ms on the wire, after a request and after each
// step (whose reply the dump follows). It notes a step taken while a dump was still on
// its way (the talker would take the command's bytes for nothing and its reply would
// mix with the dump), and dumps given up before they were in.
class DumpOnTheWireHooks : public RecordingHooks {
 public:
  DumpOnTheWireHooks(Frame& frame, EditorState& state)
      : RecordingHooks(frame, state), frame_(frame) {}
  void RequestMemory() override {
    RecordingHooks::RequestMemory();
    StartDump();
  }
  int CollectMemory() override {
    RecordingHooks::CollectMemory();
    if (frame_.clock.NowMilliseconds() < dump_in_at_ms) return 1;
    dump_done_ms = frame_.clock.NowMilliseconds();
    ++dumps_in;
    dump_on_the_wire = false;
    return 0;
  }
  // The bytes still to come, as a line at 9600 baud would deliver them.
  int AwaitedMemoryBytes() override {
    if (!dump_on_the_wire) return 0;
    const int64_t left_ms = dump_in_at_ms - frame_.clock.NowMilliseconds();
    return left_ms <= 0 ? 1 : static_cast<int>((left_ms * 1000 + 1041) / 1042);
  }
  int Step() override {
    RecordingHooks::Step();
    step_ms = frame_.clock.NowMilliseconds();
    last_dump_before_step_ms = dump_done_ms;
    if (dump_on_the_wire) ++steps_into_a_dump;
    StartDump();
    frame_.memory_dump = MemoryDump::kAwaited;
    return 0;
  }
  void StartDump() {
    if (dump_on_the_wire) ++dumps_given_up;
    dump_on_the_wire = true;
    ++dumps_asked;
    dump_in_at_ms = frame_.clock.NowMilliseconds() + 70;
  }

  int dumps_asked{0}, dumps_in{0}, dumps_given_up{0}, steps_into_a_dump{0};
  bool dump_on_the_wire{false};
  int64_t dump_in_at_ms{0}, dump_done_ms{-1}, step_ms{-1}, last_dump_before_step_ms{-1};

 private:
  Frame& frame_;
};

TEST_F(EditorLoopTest, AStepWaitsForADumpOnItsWayNeitherLosingNorMixingItAndStartsOnceItIsIn) {
  Open("PROG.ASS", kSource);
  // F7 at moments spread over the idle refresh's dumps and the gaps between them.
  for (int64_t key_ms = 300; key_ms < 800; key_ms += 23) {
    SCOPED_TRACE(key_ms);
    FakeClock key_clock;
    SnapshotConsole key_console(key_clock);
    Frame key_frame(key_console, key_clock);
    PrepareBuffer(key_frame.main_buffer);
    PrepareBuffer(key_frame.side_buffer);
    EditorState key_state;
    DumpOnTheWireHooks board(key_frame, key_state);
    board.target_present = true;
    key_console.AddKey(key::kF7, 0, key_ms);
    key_console.SetIdleWaitLimit(30);
    key_frame.current_file_name = Path("PROG.ASS");
    try {
      EditorLoop(key_frame, key_state, assembler, board);
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(board.Count("Step"), 1);
    EXPECT_EQ(board.steps_into_a_dump, 0);
    EXPECT_EQ(board.dumps_given_up, 0);
    EXPECT_GE(board.dumps_in, 2);
    // The step comes as soon as the line is free: at the key, or when the dump is in.
    EXPECT_GE(board.step_ms, key_ms);
    EXPECT_LE(board.step_ms, std::max(key_ms, board.last_dump_before_step_ms) + 2);
  }
}

// A board whose memory panel shows RAM that a run may have changed: the idle refresh
// that follows a step comes at once instead of after its pause.
class StalePanelHooks : public RecordingHooks {
 public:
  StalePanelHooks(Frame& frame, EditorState& state) : RecordingHooks(frame, state), frame_(frame) {}
  void RequestMemory() override {
    RecordingHooks::RequestMemory();
    request_ms.push_back(frame_.clock.NowMilliseconds());
    stale = false;
  }
  int Step() override {
    step_ms = frame_.clock.NowMilliseconds();
    stale = stale_after_step;
    return RecordingHooks::Step();
  }
  bool MemoryPanelStale() override { return stale; }

  bool stale_after_step{false};
  bool stale{false};
  int64_t step_ms{-1};
  std::vector<int64_t> request_ms;

 private:
  Frame& frame_;
};

TEST_F(EditorLoopTest, AStalePanelIsRefreshedInTheNextSlotAfterAStepAndAFreshOneWaits) {
  Open("PROG.ASS", kSource);
  struct Case {
    bool stale;
    int64_t first_refresh_within_ms;  // after the step; -1: none for 900 ms
  };
  for (const Case c : {Case{true, 250}, Case{false, -1}}) {
    SCOPED_TRACE(c.stale);
    FakeClock key_clock;
    SnapshotConsole key_console(key_clock);
    Frame key_frame(key_console, key_clock);
    PrepareBuffer(key_frame.main_buffer);
    PrepareBuffer(key_frame.side_buffer);
    EditorState key_state;
    StalePanelHooks board(key_frame, key_state);
    board.target_present = true;
    board.stale_after_step = c.stale;
    key_console.AddKey(key::kF7, 0, 500);
    key_console.SetIdleWaitLimit(40);
    key_frame.current_file_name = Path("PROG.ASS");
    try {
      EditorLoop(key_frame, key_state, assembler, board);
    } catch (const std::runtime_error&) {
    }
    ASSERT_GE(board.step_ms, 500);
    int64_t first = -1;
    for (int64_t at : board.request_ms) {
      if (at > board.step_ms && first < 0) first = at - board.step_ms;
    }
    ASSERT_GT(key_clock.NowMilliseconds(), board.step_ms + 900);
    if (c.first_refresh_within_ms < 0) {
      EXPECT_TRUE(first < 0 || first > 900) << first;
    } else {
      ASSERT_GE(first, 0);
      EXPECT_LE(first, c.first_refresh_within_ms);
    }
  }
}

}  // namespace
}  // namespace morva::testing

namespace morva::testing {
namespace {

// Found by the terminal fuzzer: with the side buffer current and the main buffer's
// limit not holding the end of its text, the length handed to the assembler ran below
// zero and wrapped.
TEST_F(EditorLoopTest, AMainLimitBeforeItsTextStartAssemblesNothing) {
  state.current_buffer = BufferId::kSide;
  frame.main_buffer.limit = frame.main_buffer.text_start - 1;
  Assemble(frame, state, assembler);
  EXPECT_EQ(state.assembled_length, 0);
  frame.main_buffer.limit = frame.main_buffer.block.size() + 5;
  Assemble(frame, state, assembler);
  EXPECT_EQ(state.assembled_length, 0);
}

}  // namespace
}  // namespace morva::testing
