// Starting other programs and waiting for them: the user's shell, and programs run
// by path or along PATH with an argument vector (never through a shell, so no
// argument is ever read as shell syntax). The caller gives the terminal to the child
// first (Console::Suspend) and takes it back afterwards (Console::Resume).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morva {

struct ProcessResult {
  // False when the program could not be started at all (not found, not executable);
  // `error` then says why and the other fields mean nothing.
  bool started{false};
  std::string error;
  int exit_status{0};    // when it ended normally
  int signal_number{0};  // when a signal ended it, else 0
};

// Runs the user's shell ($SHELL, else /bin/sh) interactively and waits until it ends.
ProcessResult RunShell();

// Runs `program` with `arguments` (argv[1] onwards; argv[0] is the program) and waits.
// With `search_path` a name without '/' is looked up along PATH (execvp), otherwise
// it is taken as a path (execv).
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         bool search_path);

// Writes text to the controlling terminal, when there is one: what the user sees while
// another program has the terminal.
void WriteToControllingTerminal(std::string_view text);

// Shows `prompt` on the controlling terminal, which is in normal mode while a program's
// output is on it, and waits for one key there: the line discipline delivers one byte
// without echo until the key comes or a termination signal is pending; then the
// terminal's settings are put back. Returns at once without a controlling terminal.
void WaitKeyOnControllingTerminal(std::string_view prompt);

}  // namespace morva
