// Handing the terminal to other programs and taking it back: the DOS shell (F5), the
// RAM reader (F6), which uses the serial port itself, and the external assembler
// (Ctrl-F9 in the plain layout). Programs are started by exec with an argument list,
// never through a command interpreter.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frame/frame.h"

namespace morva {

inline constexpr char kRamReaderSetting[] = "MORVA_RAM_READER";
inline constexpr char kRamReaderDefault[] = "lx.exe";
inline constexpr char kAssemblerSetting[] = "MORVA_ASSEMBLER";
inline constexpr char kAssemblerDefault[] = "c:\\exe\\asy.exe";
inline constexpr char kShellNotice[] = "TYPE EXIT TO RETURN TO MORVA";

// What became of a program run: whether it could be started at all, and why not.
struct ProgramOutcome {
  bool started{false};
  std::string error;  // the reason it could not be started, e.g. "No such file or directory"
};

// How programs are run and waited for. The application object passes the platform's
// process functions; tests pass fakes.
struct ProgramRunner {
  // Runs the interactive shell at `shell_path`.
  std::function<ProgramOutcome(const std::string& shell_path)> run_shell;
  // Runs `program` with the argument vector (argv[0] included); with `search_path` the
  // program is looked for along PATH, otherwise it is taken as a path.
  std::function<ProgramOutcome(const std::string& program, const std::vector<std::string>& argv,
                               bool search_path)>
      run_program;
  // Waits for one key while the terminal still shows the program's output (normal
  // mode); when not given, the key is awaited on MORVA's own screen.
  std::function<void()> wait_key_in_normal_mode;
};

// The serial port around the RAM reader: the application object passes the target
// link's operations.
struct SerialHandover {
  std::function<void()> drain;      // receive and drop bytes until a time-out or a key
  std::function<void()> release;    // remove the port's receive handling
  std::function<void()> take_back;  // 9600 baud 8N1, install, flush
};

// The runner the program uses: the platform's process functions, with the key wait after
// the external assembler done on the terminal while it still shows the tool's output.
ProgramRunner PlatformProgramRunner();

// Returns the value of the setting, or `fallback` when it is unset or empty.
std::string SettingOr(const char* name, const char* fallback);

// Returns the shell to run: $SHELL, or /bin/sh when it is unset or empty.
std::string UserShell();

// Runs the user's shell with the terminal in normal mode and restores MORVA's screen
// exactly afterwards; returns 1.
int DosShell(Frame& frame, const ProgramRunner& runner);

// Drains and releases the serial port, runs the RAM reader (searched along PATH),
// drains again and takes the port back at 9600 baud 8N1. A reader that cannot be
// started gets a one-line notice and a key wait. The caller redraws its screen.
void RunRamReader(Frame& frame, const ProgramRunner& runner, const SerialHandover& serial);

// Runs the external assembler (a path, no search) on the current file name with the
// argument list "asy.exe", name, "-a", then waits for one key; a program that cannot be
// started gets a one-line notice before the key wait. The caller redraws its screen.
void RunExternalAssembler(Frame& frame, const ProgramRunner& runner);

// Writes the one-line notice for a program that could not be started on row 25.
void ShowStartFailure(Frame& frame, const std::string& program, const std::string& error);

}  // namespace morva
