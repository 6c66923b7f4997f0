// The DOS shell and the two external tools. The terminal goes back to normal mode and
// the main screen while another program runs (Console::Suspend) and is taken again
// afterwards (Console::Resume), which redraws every cell.
#include "files/external_tools.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/dialog_wait.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "platform/terminal_signals.h"

namespace morva {
namespace {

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

// Waits for one key on the controlling terminal, below a tool's output.
void WaitKeyOnTerminal() {
  WaitKeyOnControllingTerminal("\r\n-- any key: back to MORVA --");
}

}  // namespace

ProgramRunner PlatformProgramRunner() {
  ProgramRunner runner;
  runner.run_shell = [](const std::string&) {
    // The notice MORVA's own screen shows is written on the terminal's screen too, where
    // the shell's user sees it.
    WriteToControllingTerminal(std::string(kShellNotice) + "\r\n");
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
  FillCells(video, 1, kScreenRows, MakeCell(' ', kWhiteOnRed), kScreenColumns);
  std::string line = " " + NameForScreen(program) + " cannot be started: " + error + "  - any key";
  if (line.size() > static_cast<size_t>(kScreenColumns)) line.resize(kScreenColumns);
  PutText(video, 1, kScreenRows, kWhiteOnRed, line);
}

int DosShell(Frame& frame, const ProgramRunner& runner) {
  VideoMemory& video = frame.video();
  uint8_t* save_area = frame.work_area.ScreenSaveArea();
  SaveRectangle(video, 1, 1, kScreenColumns, kScreenRows, save_area);
  const int cursor_column = video.cursor_column;
  const int cursor_row = video.cursor_row;
  const CursorShape cursor_shape = video.cursor_shape;

  ClearScreen(video, kGreyOnBlack);
  PutText(video, 5, 2, kWhiteOnBlue, kShellNotice);
  frame.text_attribute = kGreyOnBlack;
  SetCursor(video, 1, 3);
  SetCursorShape(video, CursorShape::kNormal);
  frame.console.Present();

  frame.console.Suspend();
  if (runner.run_shell) runner.run_shell(UserShell());
  frame.console.Resume();

  RestoreRectangle(video, 1, 1, kScreenColumns, kScreenRows, save_area);
  SetCursor(video, cursor_column, cursor_row);
  SetCursorShape(video, cursor_shape);
  frame.text_attribute = kWhiteOnBlue;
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
