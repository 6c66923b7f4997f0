// The DOS shell and the two external tools. The terminal goes back to normal mode and
// the main screen while another program runs (Console::Suspend) and is taken again
// afterwards (Console::Resume), which redraws every cell.
#include "files/external_tools.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/dialog_wait.h"
#include "frame/screen.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "platform/terminal_signals.h"

namespace morva {
namespace {

constexpr uint8_t kShellAttribute = 0x07;
constexpr uint8_t kNoticeAttribute = 0x1F;
constexpr uint8_t kFailureAttribute = 0x4F;

// The program's name without its directory, DOS or POSIX separators alike.
std::string BaseName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Runs a program with the terminal handed over; returns what became of it.
ProgramOutcome RunHandedOver(Frame& frame, const ProgramRunner& runner, const std::string& program,
                             const std::vector<std::string>& argv, bool search_path) {
  frame.console.Suspend();
  ProgramOutcome outcome;
  if (runner.run_program) {
    outcome = runner.run_program(program, argv, search_path);
  } else {
    outcome.error = "no way to start programs";
  }
  frame.console.Resume();
  return outcome;
}

ProgramOutcome FromProcessResult(const ProcessResult& result) {
  return ProgramOutcome{result.started, result.error};
}

// Writes text to the controlling terminal, when there is one.
void WriteToTerminal(const std::string& text) {
  const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  if (write(tty, text.data(), text.size()) < 0) {
    // Nothing else to do: the notice is a courtesy.
  }
  close(tty);
}

// Waits for one key on the controlling terminal, which is in normal mode while a tool's
// output is on it: the line discipline is set to deliver one byte without echo, and
// the read blocks until the byte comes.
void WaitKeyOnTerminal() {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  termios saved{};
  if (tcgetattr(tty, &saved) == 0) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    static const char kPrompt[] = "\r\n-- any key: back to MORVA --";
    if (write(tty, kPrompt, sizeof kPrompt - 1) < 0) {
      // The key is awaited all the same.
    }
    if (tcsetattr(tty, TCSANOW, &raw) == 0) {
      // Looked at every tenth of a second, so that a termination signal is acted on
      // even when it came just before the wait.
      while (!TerminationPending()) {
        pollfd key{tty, POLLIN, 0};
        const int ready = poll(&key, 1, 100);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char byte = 0;
        if (read(tty, &byte, 1) < 0 && errno == EINTR) continue;
        break;
      }
      tcsetattr(tty, TCSANOW, &saved);
    }
  }
  close(tty);
}

}  // namespace

ProgramRunner PlatformProgramRunner() {
  ProgramRunner runner;
  runner.run_shell = [](const std::string&) {
    // The notice MORVA's own screen shows is written on the terminal's screen too, where
    // the shell's user sees it.
    WriteToTerminal(std::string(kShellNotice) + "\r\n");
    return FromProcessResult(RunShell());
  };
  runner.run_program = [](const std::string& program, const std::vector<std::string>& argv,
                          bool search_path) {
    const std::vector<std::string> arguments(argv.size() > 1 ? argv.begin() + 1 : argv.end(),
                                             argv.end());
    return FromProcessResult(RunProgram(program, arguments, search_path));
  };
  runner.wait_key_in_normal_mode = WaitKeyOnTerminal;
  return runner;
}

std::string SettingOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? std::string(value) : std::string(fallback);
}

std::string UserShell() {
  return SettingOr("SHELL", "/bin/sh");
}

void ShowStartFailure(Frame& frame, const std::string& program, const std::string& error) {
  VideoMemory& video = frame.video();
  FillCells(video, 1, kScreenRows, MakeCell(' ', kFailureAttribute), kScreenColumns);
  std::string line = " " + NameForScreen(program) + " cannot be started: " + error + "  - any key";
  if (line.size() > static_cast<size_t>(kScreenColumns)) line.resize(kScreenColumns);
  PutText(video, 1, kScreenRows, kFailureAttribute, line);
}

int DosShell(Frame& frame, const ProgramRunner& runner) {
  VideoMemory& video = frame.video();
  uint8_t* save_area = frame.work_area.ScreenSaveArea();
  SaveRectangle(video, 1, 1, kScreenColumns, kScreenRows, save_area);
  const int cursor_column = video.cursor_column;
  const int cursor_row = video.cursor_row;
  const CursorShape cursor_shape = video.cursor_shape;

  ClearScreen(video, kShellAttribute);
  PutText(video, 5, 2, kNoticeAttribute, kShellNotice);
  frame.text_attribute = kShellAttribute;
  SetCursor(video, 1, 3);
  SetCursorShape(video, CursorShape::kNormal);
  frame.console.Present();

  frame.console.Suspend();
  if (runner.run_shell) runner.run_shell(UserShell());
  frame.console.Resume();

  RestoreRectangle(video, 1, 1, kScreenColumns, kScreenRows, save_area);
  SetCursor(video, cursor_column, cursor_row);
  SetCursorShape(video, cursor_shape);
  frame.text_attribute = kNoticeAttribute;
  return 1;
}

void RunRamReader(Frame& frame, const ProgramRunner& runner, const SerialHandover& serial) {
  if (serial.drain) serial.drain();
  if (serial.release) serial.release();
  const std::string program = SettingOr(kRamReaderSetting, kRamReaderDefault);
  const ProgramOutcome outcome = RunHandedOver(frame, runner, program, {BaseName(program)}, true);
  if (serial.drain) serial.drain();
  if (serial.take_back) serial.take_back();
  if (!outcome.started) {
    ShowStartFailure(frame, program, outcome.error);
    WaitForFileDialogKey(frame);
  }
}

void RunExternalAssembler(Frame& frame, const ProgramRunner& runner) {
  const std::string program = SettingOr(kAssemblerSetting, kAssemblerDefault);
  const std::vector<std::string> argv = {BaseName(program), frame.current_file_name, "-a"};
  frame.console.Suspend();
  ProgramOutcome outcome;
  if (runner.run_program) {
    outcome = runner.run_program(program, argv, false);
  } else {
    outcome.error = "no way to start programs";
  }
  // The tool's messages are on the terminal's own screen: the key is awaited there when
  // the platform can, so the user reads them before MORVA's screen comes back.
  if (outcome.started && runner.wait_key_in_normal_mode) {
    runner.wait_key_in_normal_mode();
    frame.console.Resume();
    return;
  }
  frame.console.Resume();
  if (!outcome.started) ShowStartFailure(frame, program, outcome.error);
  WaitForFileDialogKey(frame);
}

}  // namespace morva
