// Running programs: exit status, signals, and "cannot start" told apart.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

namespace morva {
namespace {

// Starts small system programs and checks how the result tells three endings apart: an exit
// status, a signal, and a program that never started. The last argument of RunProgram selects the
// search along PATH.
TEST(RunProgram, ReportsTheExitStatusOfAProgramAlongPath) {
  ProcessResult result = RunProgram("sh", {"-c", "exit 3"}, true);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exit_status, 3);
  EXPECT_EQ(result.signal_number, 0);
}

TEST(RunProgram, ArgumentsAreNeverShellSyntax) {
  // "true; exit 5" is one argument for true, which ignores it.
  ProcessResult result = RunProgram("/bin/true", {"x; exit 5"}, false);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exit_status, 0);
}

TEST(RunProgram, ReportsTheSignalThatEndedIt) {
  // $$ is the shell's own process number, so the started program itself dies by the signal.
  ProcessResult result = RunProgram("sh", {"-c", "kill -TERM $$"}, true);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.signal_number, SIGTERM);
}

TEST(RunProgram, AProgramThatCannotStartIsNotAnExitStatus) {
  ProcessResult missing = RunProgram("/nonexistent/c:\\exe\\asy.exe", {"x.ass"}, false);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error, "No such file or directory");
  ProcessResult not_on_path = RunProgram("lx.exe-not-installed", {}, true);
  EXPECT_FALSE(not_on_path.started);
  // This file exists but is not executable, a different failure from a missing one.
  ProcessResult not_executable = RunProgram("/etc/hostname", {}, false);
  EXPECT_FALSE(not_executable.started);
  EXPECT_FALSE(not_executable.error.empty());
}

TEST(RunShell, RunsTheShellNamedBySHELL) {
  const char* saved = getenv("SHELL");
  // The value is copied because setenv may invalidate the pointer from getenv.
  std::string restore = saved ? saved : "";
  setenv("SHELL", "/bin/false", 1);
  ProcessResult result = RunShell();
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exit_status, 1);
  if (saved) {
    setenv("SHELL", restore.c_str(), 1);
  } else {
    // A variable that was unset must not come back as an empty one.
    unsetenv("SHELL");
  }
}

}  // namespace
}  // namespace morva
