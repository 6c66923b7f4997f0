#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/terminal_signals.h"
#include "platform/unique_fd.h"

namespace morva {
namespace {

// How long a program that was hung up gets to end before MORVA goes on without it.
constexpr int kHangUpGraceMs = 2000;
// How often the wait for a program looks whether MORVA is to end.
constexpr int kTerminationLookMs = 100;

// MORVA is being ended while `pid` runs: the program gets the hang-up that closing its
// terminal would give (an interactive shell ignores SIGTERM) and a moment to end.
void HangUp(pid_t pid, int& status) {
  kill(pid, SIGHUP);
  kill(pid, SIGCONT);
  for (int waited = 0; waited < kHangUpGraceMs; waited += 10) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(10000);
  }
  status = 0;
}

// Forks and execs; a CLOEXEC pipe carries the child's errno back when exec fails, so
// "cannot start" is told apart from a program that ran and failed.
ProcessResult Run(const std::string& program, const std::vector<std::string>& arguments,
                  bool search_path) {
  ProcessResult result;
  std::vector<std::string> argv_strings;
  argv_strings.push_back(program);
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    result.error = std::strerror(errno);
    return result;
  }
  UniqueFd report_read(report[0]);
  UniqueFd report_write(report[1]);
  pid_t pid = fork();
  if (pid < 0) {
    result.error = std::strerror(errno);
    return result;
  }
  if (pid == 0) {
    // The child ends in exec or _exit, neither of which runs the owners' destructors.
    report_read.Reset();
    if (search_path) {
      execvp(argv[0], argv.data());
    } else {
      execv(argv[0], argv.data());
    }
    int error = errno;
    ssize_t ignored = write(report_write.get(), &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  report_write.Reset();
  int child_error = 0;
  ssize_t got;
  do {
    got = read(report_read.get(), &child_error, sizeof child_error);
  } while (got < 0 && errno == EINTR);
  report_read.Reset();

  // Looked at every tenth of a second rather than blocking in waitpid: a termination
  // signal that came just before the wait would not interrupt it.
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (TerminationPending()) {
      HangUp(pid, status);
      break;
    }
    usleep(kTerminationLookMs * 1000);
  }
  if (got == static_cast<ssize_t>(sizeof child_error)) {
    result.error = std::strerror(child_error);
    return result;
  }
  result.started = true;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal_number = WTERMSIG(status);
  return result;
}

}  // namespace

ProcessResult RunShell() {
  const char* shell = getenv("SHELL");
  std::string program = (shell != nullptr && shell[0] == '/') ? shell : "/bin/sh";
  ProcessResult result = Run(program, {}, false);
  if (!result.started && program != "/bin/sh") result = Run("/bin/sh", {}, false);
  return result;
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         bool search_path) {
  return Run(program, arguments, search_path);
}

void WriteToControllingTerminal(std::string_view text) {
  const UniqueFd tty(open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!tty.valid()) return;
  if (write(tty.get(), text.data(), text.size()) < 0) {
    // Nothing else to do: the text is a courtesy.
  }
}

void WaitKeyOnControllingTerminal(std::string_view prompt) {
  const UniqueFd tty(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!tty.valid()) return;
  termios saved{};
  if (tcgetattr(tty.get(), &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (write(tty.get(), prompt.data(), prompt.size()) < 0) {
    // The key is awaited all the same.
  }
  if (tcsetattr(tty.get(), TCSANOW, &raw) != 0) return;
  // Looked at every tenth of a second, so that a termination signal is acted on even
  // when it came just before the wait.
  while (!TerminationPending()) {
    pollfd key{tty.get(), POLLIN, 0};
    const int ready = poll(&key, 1, kTerminationLookMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char byte = 0;
    if (read(tty.get(), &byte, 1) < 0 && errno == EINTR) continue;
    break;
  }
  tcsetattr(tty.get(), TCSANOW, &saved);
}

}  // namespace morva
