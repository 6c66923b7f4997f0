// The signal handlers' effect on the rest of the program: a write past the file-size
// limit fails instead of ending the program.
#include "platform/terminal_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_io.h"
#include "temporary_directory.h"

namespace morva {
namespace {

TEST(TerminalSignals, AWritePastTheFileSizeLimitFailsWithoutEndingTheProgram) {
  testing::TemporaryDirectory dir;
  dir.Write("a.ass", "the old text");
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    if (!InstallTerminalSignals(-1, nullptr, "")) _exit(3);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool written = WriteWholeFile(dir.File("a.ass"), std::vector<uint8_t>(1000, 'y'), &error);
    UninstallTerminalSignals();
    _exit(!written && !error.empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Read("a.ass"), "the old text");
}

TEST(TerminalSignals, ProgramsStartedLaterGetTheDefaultFileSizeAction) {
  ASSERT_TRUE(InstallTerminalSignals(-1, nullptr, ""));
  struct sigaction action {};
  sigaction(SIGXFSZ, nullptr, &action);
  UninstallTerminalSignals();
  // A handler is reset to the default by exec; SIG_IGN would be inherited.
  EXPECT_NE(action.sa_handler, SIG_IGN);
  EXPECT_NE(action.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace morva
