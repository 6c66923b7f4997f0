// The figures that need the real programs in a terminal: bytes written per typed key
// and per cursor move (MORVA and vim on the same file in the same 80 x 25 terminal),
// MORVA's idle CPU without a board and linked to the simulated board, and the step
// round trip on the simulated board against the wire time of the bytes exchanged.
//
//   terminal_figures [--vim PATH] [--eeprom FILE] [--moves N] [--typed N] [--steps N]
//   [--idle-seconds S] [--only typing|movement|startup|board]
//
// MORVA_BUILD_DIR names the build tree (morva, hc11sim). Every figure is printed as one
// "name value" line on standard output, with "sample ..." lines showing what one key
// wrote; progress goes to standard error.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hc11sim_runner.h"
#include "terminal_session.h"

namespace {

using morva::testing::BuildPath;
using morva::testing::Hc11SimOptions;
using morva::testing::Hc11SimRunner;
using morva::testing::SessionOptions;
using morva::testing::TerminalSession;

constexpr char kF7[] = "\x1b[18~";
constexpr char kEsc[] = "\x1b";
constexpr double kWireBaud = 9600.0;
constexpr double kRunMs = 3000;           // how long F9 runs for its figures
constexpr int kRunInstructionsMax = 400;  // lines for each of its two runs (130 steps/s)
constexpr int kStoreEvery = 16;           // in the runs' lines, every 16th is STAA $20
constexpr uint16_t kStoredAddress = 0x20;
constexpr double kBitsPerByte = 10.0;  // start bit, eight data bits, stop bit

// Whether line `i` after the steps' INCA lines is a store of A into the RAM panel.
bool IsStoreLine(int i) {
  return i % kStoreEvery == kStoreEvery - 1;
}

// A source for stepping: every step is one INCA, so register A changes on each F7; then
// `run_lines` lines for F9, INCA with every 16th a STAA $20, so that the RAM panel has
// something to show.
std::string StepSource(int steps, int run_lines = 0) {
  std::string text = "* STEPS.ASS: one INCA per step\r\n        ORG  $B700\r\nSTART   INCA\r\n";
  for (int i = 1; i < steps + 4; ++i) text += "        INCA\r\n";
  for (int i = 0; i < run_lines; ++i) {
    text += IsStoreLine(i) ? "        STAA $20\r\n" : "        INCA\r\n";
  }
  text += "DONE    BRA  DONE\r\n";
  return text;
}

// The run lines passed until the `incas`-th INCA among them (1-based) has executed.
int RunLinesThroughInca(int incas) {
  int line = 0;
  for (int seen = 0; seen < incas; ++line) {
    if (!IsStoreLine(line)) ++seen;
  }
  return line;
}

struct Options {
  std::string vim;               // "" = no vim figures
  std::string nano;              // "" = no nano figures
  std::string previous_hc11sim;  // the previous release's simulator ("" = none)
  std::string eeprom;            // the simulated board's EEPROM file ("" = a fresh one)
  int moves{20};
  int typed{8};
  int steps{20};
  double idle_seconds{10.0};
  std::string only;  // "" = every part; else typing, movement, startup or board
};

// Milliseconds on a steady clock.
double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Prints one figure.
void Figure(const std::string& name, double value) {
  std::printf("%s %.3f\n", name.c_str(), value);
  std::fflush(stdout);
}

// Pumps the terminal until the program has written nothing for `quiet_ms` (or
// `limit_ms` passed); returns the time of the last byte received, in NowMs().
double PumpUntilQuiet(TerminalSession& session, int quiet_ms, int limit_ms = 20000) {
  const double start = NowMs();
  double last = start;
  size_t seen = session.Output().size();
  while (NowMs() - last < quiet_ms && NowMs() - start < limit_ms) {
    session.Pump(5);
    if (session.Output().size() != seen) {
      seen = session.Output().size();
      last = NowMs();
    }
  }
  return last;
}

// A cursor key ('A' up, 'B' down, 'C' right) as the terminal sends it: the application
// form once the program switched the cursor keys to it (DECCKM, as vim does), the
// normal form otherwise.
std::string CursorKey(const TerminalSession& session, char direction) {
  const std::string& out = session.Output();
  const size_t on = out.rfind("\x1b[?1h");
  const size_t off = out.rfind("\x1b[?1l");
  const bool application = on != std::string::npos && (off == std::string::npos || off < on);
  return std::string(application ? "\x1bO" : "\x1b[") + direction;
}
std::string CursorRight(const TerminalSession& session) {
  return CursorKey(session, 'C');
}

// The bytes as C escapes, so that a sample can be shown on a terminal.
std::string Escaped(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    char code[8];
    if (c == 0x1b) {
      text += "\\e";
    } else if (c < 0x20 || c >= 0x7f) {
      std::snprintf(code, sizeof code, "\\x%02x", c);
      text += code;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

// Sends `key` `count` times, each after the screen went quiet; returns the mean number
// of bytes the program wrote per key and prints what the last key wrote as a sample.
double BytesPerKey(TerminalSession& session, const std::string& what,
                   const std::function<std::string()>& key, int count) {
  PumpUntilQuiet(session, 300);
  const size_t before = session.Output().size();
  size_t last = before;
  for (int i = 0; i < count; ++i) {
    last = session.Output().size();
    session.Send(key());
    PumpUntilQuiet(session, 150);
  }
  std::printf("sample %s writes: %s\n", what.c_str(),
              Escaped(session.Output().substr(last)).c_str());
  return static_cast<double>(session.Output().size() - before) / count;
}

// utime + stime of a process in seconds, from /proc/PID/stat; -1 when unreadable.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  // Fields after the name start with the state (field 3); utime and stime are 14 and 15.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::stoul(field);
    if (number == 15) stime = std::stoul(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Percent of one core that the processes used over `seconds` while the terminal is read.
std::vector<double> IdleCpuPercent(TerminalSession& session, const std::vector<pid_t>& pids,
                                   double seconds) {
  std::vector<double> before;
  for (pid_t pid : pids) before.push_back(CpuSeconds(pid));
  const double start = NowMs();
  while (NowMs() - start < seconds * 1000.0) session.Pump(50);
  const double elapsed = (NowMs() - start) / 1000.0;
  std::vector<double> percent;
  for (size_t i = 0; i < pids.size(); ++i) {
    percent.push_back((CpuSeconds(pids[i]) - before[i]) / elapsed * 100.0);
  }
  return percent;
}

// A scratch directory with a copy of the examples; removed on destruction.
struct ScratchDirectory {
  ScratchDirectory() {
    char pattern[] = "/tmp/morva-figures-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    const std::filesystem::path examples = std::filesystem::path(MORVA_SOURCE_DIR) / "examples";
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
      std::filesystem::copy_file(entry.path(), path / entry.path().filename());
    }
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

// Starts MORVA on `file` in `directory` with COM2 at `com2`.
std::unique_ptr<TerminalSession> StartMorva(const std::filesystem::path& directory,
                                            const std::string& file, const std::string& com2) {
  SessionOptions options;
  options.argv = {BuildPath("src/morva"), file};
  options.directory = directory.string();
  options.environment = {{"MORVA_COM2", com2}, {"MORVA_COM1", "/nonexistent"}};
  return std::make_unique<TerminalSession>(options);
}

// The example's line 10 ("START   CLR  COUNT    extended form", 35 characters): the
// cursor moves right `moves` times to column 26, then `typed` characters go in there, in
// the middle of the comment, so the assembly stays the same. A source line in the
// debugger layout holds 44 characters, so at most 9 are typed.
constexpr int kLine = 10;
constexpr int kTypingColumn = 26;
constexpr int kMovesMax = kTypingColumn - 1;
constexpr int kTypedMax = 9;

// A source of 60 lines for moving down and scrolling: the table example three times.
std::string LongSource() {
  std::ifstream in(std::filesystem::path(MORVA_SOURCE_DIR) / "examples" / "TABLE.ASS",
                   std::ios::binary);
  const std::string table((std::istreambuf_iterator<char>(in)), {});
  std::string text;
  for (int copy = 1; copy <= 3; ++copy) {
    // Each copy's labels get their own suffix, so the source still assembles.
    const std::string suffix = std::to_string(copy);
    std::string part;
    for (size_t at = 0; at < table.size();) {
      size_t length = 0;
      for (const char* label : {"RESULT", "MAIN", "NEXT", "SQUARE", "TABLE"}) {
        const std::string_view name = label;
        const bool starts_word =
            at == 0 || !std::isalpha(static_cast<unsigned char>(table[at - 1]));
        if (starts_word && table.compare(at, name.size(), name) == 0) length = name.size();
      }
      if (length == 0) {
        part += table[at++];
        continue;
      }
      part.append(table, at, length);
      part += suffix;
      at += length;
    }
    if (copy > 1) {
      const size_t org = part.find("ORG  $B700");
      if (org != std::string::npos) part.replace(org, 10, "ORG  $B7" + suffix + "0");
    }
    text += part;
  }
  return text;
}

constexpr char kLongFile[] = "LONG.ASS";
constexpr int kDownMoves = 8;     // from line 5, inside every editor's window
constexpr int kToTheBottom = 30;  // then far enough that every further down scrolls
constexpr int kScrolls = 5;

// Bytes per cursor-down inside the window and per one-line scroll, in a session that
// shows the long source with the cursor on line 1; prints both figures as
// `prefix`_bytes_per_cursor_down and `prefix`_bytes_per_scroll.
void MovementFigures(TerminalSession& session, const std::string& prefix) {
  const auto down = [&] { return CursorKey(session, 'B'); };
  for (int i = 1; i < 5; ++i) session.Send(down());
  PumpUntilQuiet(session, 500);
  Figure(prefix + "_bytes_per_cursor_down",
         BytesPerKey(session, prefix + ", one cursor-down,", down, kDownMoves));
  for (int i = 0; i < kToTheBottom; ++i) {
    session.Send(down());
    PumpUntilQuiet(session, 60);
  }
  Figure(prefix + "_bytes_per_scroll",
         BytesPerKey(session, prefix + ", one line scrolled,", down, kScrolls));
}

// MORVA, vim and nano on the long source in the same terminal: down-moves and scrolls.
bool Movements(const Options& options) {
  ScratchDirectory scratch;
  {
    std::ofstream out(scratch.path / kLongFile, std::ios::binary);
    out << LongSource();
  }
  {
    auto session = StartMorva(scratch.path, kLongFile, "/nonexistent");
    bool key_sent = false;
    const bool ready = session->WaitFor(
        [&] {
          const std::string screen = session->ScreenText();
          if (!key_sent && (screen.find("PRESS RESET-KEY") != std::string::npos ||
                            screen.find("TRANSMIT - RESET") != std::string::npos)) {
            session->Send(kEsc);
            key_sent = true;
          }
          return screen.find("LINE:") != std::string::npos;
        },
        30000);
    if (!ready) {
      std::fprintf(stderr, "morva did not show %s:\n%s\n", kLongFile,
                   session->ScreenText().c_str());
      return false;
    }
    PumpUntilQuiet(*session, 1500);
    // The file set-up may have put the cursor on the first code line: back to line 1.
    for (int i = 0; i < 12; ++i) session->Send(CursorKey(*session, 'A'));
    PumpUntilQuiet(*session, 500);
    MovementFigures(*session, "morva");
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> peers = {
      {"vim", {options.vim, "-u", "NONE", "-i", "NONE", "-N", "-n", kLongFile}},
      {"nano", {options.nano, "--ignorercfiles", kLongFile}}};
  for (const auto& [name, argv] : peers) {
    if (argv[0].empty()) continue;
    SessionOptions session_options;
    session_options.argv = argv;
    session_options.directory = scratch.path.string();
    TerminalSession session(session_options);
    if (!session.WaitForText("TABLE", 20000)) {
      std::fprintf(stderr, "%s did not start:\n%s\n", name.c_str(), session.ScreenText().c_str());
      return false;
    }
    PumpUntilQuiet(session, 1500);
    MovementFigures(session, name);
    if (name == "nano") {
      // The typed key on the same line as the others: line 10, column 26.
      session.Send(
          "\x1f"
          "10,26\r");  // Ctrl-_ : go to line and column
      PumpUntilQuiet(session, 500);
      Figure("nano_bytes_per_typed_key",
             BytesPerKey(
                 session, "nano, one typed key,", [] { return "x"; }, 8));
      session.Send("\x18n");  // Ctrl-X, and do not save
    } else {
      session.Send("\x1b:q!\r");
    }
    session.WaitExit(5000);
  }
  return true;
}

// Milliseconds from starting `argv` in the terminal until the file's first line is on
// screen, without any key; the median of five starts. -1 when it never shows.
double StartUpMs(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& environment) {
  constexpr char kFirstLine[] = "COUNTER.ASS: a counter in RAM";
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    ScratchDirectory scratch;
    SessionOptions options;
    options.argv = argv;
    options.directory = scratch.path.string();
    options.environment = environment;
    const double start = NowMs();
    TerminalSession session(options);
    if (!session.WaitForText(kFirstLine, 20000)) return -1;
    times.push_back(NowMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Start-up to the file on screen: MORVA with a device that cannot be opened, vim, nano.
void StartUpFigures(const Options& options) {
  const std::vector<std::pair<std::string, std::string>> no_device = {
      {"MORVA_COM2", "/nonexistent"}, {"MORVA_COM1", "/nonexistent"}};
  Figure("morva_startup_ms", StartUpMs({BuildPath("src/morva"), "COUNTER.ASS"}, no_device));
  if (!options.vim.empty()) {
    Figure("vim_startup_ms",
           StartUpMs({options.vim, "-u", "NONE", "-i", "NONE", "-N", "-n", "COUNTER.ASS"}, {}));
  }
  if (!options.nano.empty()) {
    Figure("nano_startup_ms", StartUpMs({options.nano, "--ignorercfiles", "COUNTER.ASS"}, {}));
  }
}

// MORVA without a board: idle CPU, then bytes per cursor move and per typed key.
bool MorvaWithoutBoard(const Options& options) {
  ScratchDirectory scratch;
  auto session = StartMorva(scratch.path, "COUNTER.ASS", "/nonexistent");
  // Without a board the link set-up asks for a reset; one key gives up on the target.
  bool key_sent = false;
  const bool ready = session->WaitFor(
      [&] {
        const std::string screen = session->ScreenText();
        if (!key_sent && (screen.find("PRESS RESET-KEY") != std::string::npos ||
                          screen.find("TRANSMIT - RESET") != std::string::npos)) {
          session->Send(kEsc);
          key_sent = true;
        }
        return screen.find("LINE:") != std::string::npos;
      },
      30000);
  if (!ready) {
    std::fprintf(stderr, "morva did not show its editor:\n%s\n", session->ScreenText().c_str());
    return false;
  }
  PumpUntilQuiet(*session, 1500);
  std::fprintf(stderr, "morva idle without a board, %.0f s ...\n", options.idle_seconds);
  Figure("morva_idle_cpu_percent_no_board",
         IdleCpuPercent(*session, {session->pid()}, options.idle_seconds)[0]);

  for (int i = 1; i < kLine; ++i) session->Send("\x1b[B");
  for (int i = 1; i < kTypingColumn - options.moves; ++i) session->Send("\x1b[C");
  PumpUntilQuiet(*session, 1000);
  Figure("morva_bytes_per_cursor_right", BytesPerKey(
                                             *session, "morva, one cursor-right,",
                                             [&] { return CursorRight(*session); }, options.moves));
  Figure("morva_bytes_per_typed_key",
         BytesPerKey(
             *session, "morva, one typed key,", [] { return "x"; }, options.typed));
  // The re-assembly once typing pauses redraws whatever the keys changed on the listing.
  const size_t before = session->Output().size();
  PumpUntilQuiet(*session, 1500);
  Figure("morva_bytes_after_pause", static_cast<double>(session->Output().size() - before));
  std::printf("sample morva, after the typing pause, writes: %s\n",
              Escaped(session->Output().substr(before)).c_str());
  if (session->ScreenText().find(std::string(static_cast<size_t>(options.typed), 'x')) ==
      std::string::npos) {
    std::fprintf(stderr, "morva: the typed keys are not on screen:\n%s\n",
                 session->ScreenText().c_str());
    return false;
  }
  return true;
}

// vim on the same file, without any configuration: bytes per cursor move and typed key.
bool Vim(const Options& options) {
  ScratchDirectory scratch;
  SessionOptions session_options;
  session_options.argv = {options.vim, "-u", "NONE", "-i", "NONE", "-N", "-n", "COUNTER.ASS"};
  session_options.directory = scratch.path.string();
  TerminalSession session(session_options);
  if (!session.WaitForText("COUNTER.ASS", 20000)) {
    std::fprintf(stderr, "vim did not start:\n%s\n", session.ScreenText().c_str());
    return false;
  }
  PumpUntilQuiet(session, 1500);
  session.Send(std::to_string(kLine) + "G" + std::to_string(kTypingColumn - options.moves) + "|");
  PumpUntilQuiet(session, 500);
  Figure("vim_bytes_per_cursor_right", BytesPerKey(
                                           session, "vim, one cursor-right,",
                                           [&] { return CursorRight(session); }, options.moves));
  session.Send("i");
  PumpUntilQuiet(session, 500);
  Figure("vim_bytes_per_typed_key",
         BytesPerKey(
             session, "vim, one typed key,", [] { return "x"; }, options.typed));
  session.Send(kEsc);
  PumpUntilQuiet(session, 300);
  const bool typed = session.ScreenText().find(
                         std::string(static_cast<size_t>(options.typed), 'x')) != std::string::npos;
  if (!typed) {
    std::fprintf(stderr, "vim: the typed keys are not on screen:\n%s\n",
                 session.ScreenText().c_str());
    return false;
  }
  session.Send(":q!\r");
  session.WaitExit(5000);
  return true;
}

// The characters of `count` cells from (column, row); anything outside ASCII as '?'.
std::string Cells(const TerminalSession& session, int column, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const char32_t c = session.CharacterAt(column + i, row);
    text += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return text;
}

// MORVA linked to the simulated board: idle CPU with the memory panel refreshing, then
// F7 round trips on single-byte instructions.
bool MorvaOnTheBoard(const Options& options) {
  ScratchDirectory scratch;
  Hc11SimOptions sim_options;
  sim_options.reset_on_break = true;
  sim_options.speed = 1.0;
  sim_options.eeprom_path =
      options.eeprom.empty() ? (scratch.path / "eeprom.bin").string() : options.eeprom;
  Hc11SimRunner sim(sim_options);
  if (!sim.Started()) {
    std::fprintf(stderr, "hc11sim did not start: %s\n", sim.LastError().c_str());
    return false;
  }
  {
    std::ofstream out(scratch.path / "STEPS.ASS", std::ios::binary);
    out << StepSource(options.steps, 2 * kRunInstructionsMax);
  }
  auto session = StartMorva(scratch.path, "STEPS.ASS", sim.LinkPath());
  std::fprintf(stderr, "morva links to hc11sim (the first run uploads the talker) ...\n");
  const double link_start = NowMs();
  bool key_sent = false;
  const bool linked = session->WaitFor(
      [&] {
        const std::string screen = session->ScreenText();
        if (!key_sent && screen.find("UPLOAD OKAY") != std::string::npos) {
          session->Send(kEsc);
          key_sent = true;
        }
        return screen.find("TAVIN -> COM2") != std::string::npos;
      },
      120000);
  if (!linked || !session->WaitFor([&] { return Cells(*session, 1, 4, 7) == "B700 4C"; })) {
    std::fprintf(stderr, "morva did not link to the board:\n%s\n", session->ScreenText().c_str());
    return false;
  }
  Figure("link_setup_seconds", (NowMs() - link_start) / 1000.0);
  Figure("talker_uploaded", key_sent ? 1 : 0);
  PumpUntilQuiet(*session, 1000, 5000);

  std::fprintf(stderr, "morva idle on the board, %.0f s ...\n", options.idle_seconds);
  const auto percent = IdleCpuPercent(*session, {session->pid(), sim.pid()}, options.idle_seconds);
  Figure("morva_idle_cpu_percent_board", percent[0]);
  Figure("hc11sim_cpu_percent_board", percent[1]);

  // Each F7: the time until register A changes on the panel. The memory panel keeps
  // refreshing meanwhile, so a step finds the line busy at any point of a dump.
  std::vector<double> to_registers;
  for (int i = 0; i < options.steps; ++i) {
    session->Pump(200 + 37 * (i % 5));
    const std::string old_a = Cells(*session, 59, 10, 8);
    const double sent = NowMs();
    session->Send(kF7);
    const bool changed =
        session->WaitFor([&] { return Cells(*session, 59, 10, 8) != old_a; }, 5000);
    if (!changed) {
      std::fprintf(stderr, "F7 did not change register A:\n%s\n", session->ScreenText().c_str());
      return false;
    }
    to_registers.push_back(NowMs() - sent);
  }
  std::sort(to_registers.begin(), to_registers.end());
  Figure("step_ms_mean", std::accumulate(to_registers.begin(), to_registers.end(), 0.0) /
                             static_cast<double>(to_registers.size()));
  Figure("step_ms_median", to_registers[to_registers.size() / 2]);
  Figure(
      "step_ms_p95",
      to_registers[std::min(to_registers.size() - 1, (to_registers.size() * 95 + 99) / 100 - 1)]);
  Figure("step_ms_min", to_registers.front());
  Figure("step_ms_max", to_registers.back());
  // F9 runs on through the run lines, twice: with the register block on the memory
  // panel, then (F10) with RAM. The steps per second the chip executes, the longest the
  // register panel went unchanged; for the register block, whose TCNT changes with every
  // dump, the longest the memory panel went unchanged; for RAM, the longest the panel
  // showed another byte at $20 than the chip held there: from the first sample whose
  // register A shows that a STAA $20 has been executed (the INCA after it is in) until
  // the panel shows the value stored.
  // The INCA lines before the run lines: START and steps + 3 more, of which F7 took
  // `steps`.
  const int lead_incas = options.steps + 4;
  int incas_done = options.steps;
  bool lines_counted = true;
  const auto a_value = [&] {
    const std::string text = Cells(*session, 59, 10, 8);  // "A= $  XX"
    return static_cast<int>(std::strtol(text.substr(6, 2).c_str(), nullptr, 16));
  };
  const auto memory_panel = [&] {
    std::string text;
    for (int row = 21; row <= 24; ++row) text += Cells(*session, 8, row, 48);
    return text;
  };
  const auto stored_byte = [&] {
    const std::string text =
        Cells(*session, 8 + 3 * (kStoredAddress % 16), 21 + kStoredAddress / 16, 2);
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 16));
  };
  const auto run = [&](const std::string& prefix, bool ram) {
    session->Pump(300);
    // The steps' INCA lines that are left, then the run lines.
    const int first_incas = incas_done;
    int last_a = a_value();
    std::string last_memory = memory_panel();
    int executed_incas = 0;
    const double start = NowMs();
    double last_a_change = start, last_memory_change = start;
    double register_stale = 0, memory_stale = 0;
    double stale_from = -1;
    session->Send("\x1b[20~");  // F9
    while (NowMs() - start < kRunMs) {
      session->Pump(2);
      const double now = NowMs();
      const int a = a_value();
      if (a != last_a) {
        executed_incas += (a - last_a) & 0xFF;
        last_a = a;
        register_stale = std::max(register_stale, now - last_a_change);
        last_a_change = now;
      }
      const std::string memory = memory_panel();
      if (memory != last_memory) {
        last_memory = memory;
        if (!ram) memory_stale = std::max(memory_stale, now - last_memory_change);
        last_memory_change = now;
      }
      if (ram) {
        // The last store the register panel shows executed: the INCA after it is in.
        const int incas = first_incas + executed_incas - lead_incas;
        int stored = -1;
        for (int k = incas; k > 0 && stored < 0; --k) {
          const int line = RunLinesThroughInca(k);  // one past the k-th INCA's line
          if (line >= 2 && IsStoreLine(line - 2)) stored = (a - (incas - k) + 255) & 0xFF;
        }
        const bool stale = stored >= 0 && stored_byte() != stored;
        if (stale && stale_from < 0) stale_from = now;
        if (!stale && stale_from >= 0) {
          memory_stale = std::max(memory_stale, now - stale_from);
          stale_from = -1;
        }
      }
    }
    session->Send(kEsc);
    const double elapsed = NowMs() - start;
    register_stale = std::max(register_stale, elapsed - (last_a_change - start));
    if (!ram) memory_stale = std::max(memory_stale, elapsed - (last_memory_change - start));
    if (ram && stale_from >= 0) memory_stale = std::max(memory_stale, NowMs() - stale_from);
    // Steps: the INCAs and the stores between them.
    const int before = first_incas - lead_incas;
    const int after = before + executed_incas;
    const int lines = (after > 0 ? RunLinesThroughInca(after) : after) -
                      (before > 0 ? RunLinesThroughInca(before) : before);
    incas_done += executed_incas;
    if (after >= 2 * kRunInstructionsMax * (kStoreEvery - 1) / kStoreEvery) lines_counted = false;
    Figure(prefix + "_steps_per_second", lines / (elapsed / 1000.0));
    Figure(prefix + "_register_panel_stale_ms", register_stale);
    Figure(prefix + "_memory_panel_stale_ms", memory_stale);
    PumpUntilQuiet(*session, 500, 3000);
  };
  run("run", false);
  session->Send("\x1b[21~");  // F10: the RAM panel
  PumpUntilQuiet(*session, 500, 3000);
  run("ram_run", true);
  if (!lines_counted) {
    std::fprintf(stderr, "F9 ran past the source's end: the figures count too few steps\n");
  }
  // INCA is one byte: "I", the count and the byte go out, the byte comes back as its
  // echo, then the letter with seven frame bytes and the 64-byte memory reply.
  const int code_bytes = 1;
  const int to_registers_bytes = 2 + code_bytes + code_bytes + 8;
  const int exchange_bytes = to_registers_bytes + 64;
  Figure("step_wire_bytes", exchange_bytes);
  Figure("step_wire_ms", exchange_bytes * kBitsPerByte / kWireBaud * 1000.0);
  Figure("step_wire_bytes_to_registers", to_registers_bytes);
  Figure("step_wire_ms_to_registers", to_registers_bytes * kBitsPerByte / kWireBaud * 1000.0);
  return true;
}

// The simulator `program`, paced at 2 MHz, with the talker waiting for a command: MORVA
// links (the talker is in the EEPROM file already) and is then killed, so that nothing
// talks to the chip any more. Returns the percent of a core the simulator uses, or -1.
double WaitingSimulatorCpu(const Options& options, const std::string& program) {
  ScratchDirectory scratch;
  Hc11SimOptions sim_options;
  sim_options.reset_on_break = true;
  sim_options.speed = 1.0;
  sim_options.eeprom_path = options.eeprom;
  sim_options.program = program;
  Hc11SimRunner sim(sim_options);
  if (!sim.Started()) {
    std::fprintf(stderr, "%s did not start: %s\n", program.c_str(), sim.LastError().c_str());
    return -1;
  }
  {
    std::ofstream out(scratch.path / "STEPS.ASS", std::ios::binary);
    out << StepSource(4);
  }
  {
    auto session = StartMorva(scratch.path, "STEPS.ASS", sim.LinkPath());
    bool key_sent = false;
    const bool linked = session->WaitFor(
        [&] {
          const std::string screen = session->ScreenText();
          if (!key_sent && screen.find("UPLOAD OKAY") != std::string::npos) {
            session->Send(kEsc);
            key_sent = true;
          }
          return screen.find("TAVIN -> COM2") != std::string::npos;
        },
        120000);
    if (!linked) {
      std::fprintf(stderr, "morva did not link to %s:\n%s\n", program.c_str(),
                   session->ScreenText().c_str());
      return -1;
    }
    PumpUntilQuiet(*session, 500, 3000);
  }
  // MORVA is gone; whatever reply was under way is out after a second.
  usleep(1000000);
  const double before = CpuSeconds(sim.pid());
  const double start = NowMs();
  usleep(static_cast<useconds_t>(options.idle_seconds * 1e6));
  const double elapsed = (NowMs() - start) / 1000.0;
  return (CpuSeconds(sim.pid()) - before) / elapsed * 100.0;
}

// Reads the options; returns nullopt (with a message) on a bad one.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "terminal_figures: %s needs a value\n", name.c_str());
      return std::nullopt;
    }
    const std::string value = argv[++i];
    if (name == "--vim") {
      options.vim = value;
    } else if (name == "--nano") {
      options.nano = value;
    } else if (name == "--previous-hc11sim") {
      options.previous_hc11sim = value;
    } else if (name == "--eeprom") {
      options.eeprom = value;
    } else if (name == "--moves") {
      options.moves = std::clamp(std::atoi(value.c_str()), 1, kMovesMax);
    } else if (name == "--typed") {
      options.typed = std::clamp(std::atoi(value.c_str()), 1, kTypedMax);
    } else if (name == "--steps") {
      options.steps = std::max(1, std::atoi(value.c_str()));
    } else if (name == "--only") {
      options.only = value;
    } else if (name == "--idle-seconds") {
      options.idle_seconds = std::max(1.0, std::atof(value.c_str()));
    } else {
      std::fprintf(stderr, "terminal_figures: unknown option %s\n", name.c_str());
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 2;
  if (std::getenv("MORVA_BUILD_DIR") == nullptr) {
    std::fprintf(stderr, "terminal_figures: set MORVA_BUILD_DIR to the build tree\n");
    return 2;
  }
  const auto part = [&](const char* name) {
    return options->only.empty() || options->only == name;
  };
  bool ok = true;
  if (part("typing")) ok = MorvaWithoutBoard(*options);
  if (ok && part("typing") && !options->vim.empty()) ok = Vim(*options);
  if (ok && part("movement")) ok = Movements(*options);
  if (ok && part("startup")) StartUpFigures(*options);
  if (ok && part("board")) ok = MorvaOnTheBoard(*options);
  if (ok && part("board") && !options->eeprom.empty()) {
    std::fprintf(stderr, "hc11sim paced, the talker waiting, %.0f s ...\n", options->idle_seconds);
    const double percent = WaitingSimulatorCpu(*options, "");
    ok = percent >= 0;
    if (ok) Figure("hc11sim_waiting_cpu_percent", percent);
    if (ok && !options->previous_hc11sim.empty()) {
      std::fprintf(stderr, "the previous hc11sim, the same way ...\n");
      const double before = WaitingSimulatorCpu(*options, options->previous_hc11sim);
      ok = before >= 0;
      if (ok) Figure("hc11sim_before_waiting_cpu_percent", before);
    }
  }
  return ok ? 0 : 1;
}
