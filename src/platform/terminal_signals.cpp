#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace morva {
namespace {

// Only what the handlers touch lives here.
volatile sig_atomic_t interrupt_pending = 0;
volatile sig_atomic_t termination_signal = 0;
volatile sig_atomic_t resize_pending = 0;
volatile sig_atomic_t restore_armed = 0;
volatile sig_atomic_t stop_pending = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t terminal_lent = 0;
void (*volatile crash_hook)() = nullptr;

int wake_pipe[2] = {-1, -1};
int restore_fd = -1;
termios restore_termios{};
bool have_restore_termios = false;
char restore_bytes_buffer[256];
size_t restore_bytes_length = 0;

constexpr int kHandledSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGXFSZ, SIGTSTP,
                                   SIGCONT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE,   SIGILL};
constexpr int kSignalCount = sizeof(kHandledSignals) / sizeof(kHandledSignals[0]);
struct sigaction previous_actions[kSignalCount];
bool installed = false;

// Room to run the crash handler after a stack overflow.
alignas(16) char alternate_stack[64 * 1024];

void Wake() {
  int saved_errno = errno;
  if (wake_pipe[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void OnInterrupt(int) {
  interrupt_pending = 1;
  Wake();
}

void OnTermination(int signal_number) {
  termination_signal = signal_number;
  Wake();
}

// Ctrl-Z from the shell's side (kill -TSTP): the main line gives the terminal back
// before the job stops. While another program has the terminal there is nothing to
// give back, and the main line is waiting for that program: the job stops at once.
void OnStop(int) {
  if (terminal_lent) {
    StopThisJob();
    return;
  }
  stop_pending = 1;
  Wake();
}

void OnContinue(int) {
  continued = 1;
  Wake();
}

void OnResize(int) {
  resize_pending = 1;
  Wake();
}

// A write past the file-size limit must fail with EFBIG, which the save reports, rather
// than end the program with the text unsaved. A handler, unlike SIG_IGN, is not
// inherited by the programs MORVA starts.
void OnFileTooLarge(int) {}

void OnCrash(int signal_number) {
  RestoreTerminalOnce();
  void (*hook)() = crash_hook;
  crash_hook = nullptr;
  if (hook != nullptr) hook();
  // The handler was installed with SA_RESETHAND: the re-raised signal, delivered when
  // this handler returns, takes the default action (core dump).
  raise(signal_number);
}

void HandlerFor(int signal_number, struct sigaction& action) {
  memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  switch (signal_number) {
    case SIGINT:
      action.sa_handler = OnInterrupt;
      break;
    case SIGTERM:
    case SIGHUP:
    case SIGQUIT:  // as SIGTERM: the text is kept, and no core file holds it
      action.sa_handler = OnTermination;
      break;
    case SIGTSTP:
      action.sa_handler = OnStop;
      action.sa_flags = SA_RESTART;
      break;
    case SIGCONT:
      action.sa_handler = OnContinue;
      action.sa_flags = SA_RESTART;
      break;
    case SIGWINCH:
      action.sa_handler = OnResize;
      action.sa_flags = SA_RESTART;
      break;
    case SIGXFSZ:
      action.sa_handler = OnFileTooLarge;
      action.sa_flags = SA_RESTART;
      break;
    default:
      action.sa_handler = OnCrash;
      action.sa_flags = SA_RESETHAND | SA_ONSTACK;
      break;
  }
}

}  // namespace

void SetCrashHook(void (*hook)()) {
  crash_hook = hook;
}

bool InstallTerminalSignals(int terminal_fd, const termios* original,
                            std::string_view restore_bytes) {
  if (installed) UninstallTerminalSignals();
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
    return false;
  }
  restore_fd = terminal_fd;
  have_restore_termios = original != nullptr;
  if (original != nullptr) restore_termios = *original;
  restore_bytes_length = std::min(restore_bytes.size(), sizeof restore_bytes_buffer);
  memcpy(restore_bytes_buffer, restore_bytes.data(), restore_bytes_length);
  interrupt_pending = 0;
  termination_signal = 0;
  resize_pending = 0;
  stop_pending = 0;
  continued = 0;
  terminal_lent = 0;
  restore_armed = 1;

  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction action;
    HandlerFor(kHandledSignals[i], action);
    sigaction(kHandledSignals[i], &action, &previous_actions[i]);
  }
  installed = true;
  return true;
}

void UninstallTerminalSignals() {
  if (!installed) return;
  for (int i = 0; i < kSignalCount; ++i)
    sigaction(kHandledSignals[i], &previous_actions[i], nullptr);
  close(wake_pipe[0]);
  close(wake_pipe[1]);
  wake_pipe[0] = wake_pipe[1] = -1;
  restore_armed = 0;
  installed = false;
}

void RestoreTerminalOnce() {
  if (!restore_armed) return;
  restore_armed = 0;
  size_t done = 0;
  while (done < restore_bytes_length) {
    ssize_t n = write(restore_fd, restore_bytes_buffer + done, restore_bytes_length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (have_restore_termios) tcsetattr(restore_fd, TCSADRAIN, &restore_termios);
}

void ArmTerminalRestore() {
  restore_armed = 1;
}

int SignalWakeFd() {
  return wake_pipe[0];
}

void DrainSignalWake() {
  char buffer[64];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

bool TakeInterrupt() {
  if (!interrupt_pending) return false;
  interrupt_pending = 0;
  return true;
}

int TakeTerminationSignal() {
  int signal_number = termination_signal;
  termination_signal = 0;
  return signal_number;
}

bool TerminationPending() {
  return termination_signal != 0;
}

bool TakeStopRequest() {
  if (!stop_pending) return false;
  stop_pending = 0;
  return true;
}

bool TakeContinued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

void SetTerminalLent(bool lent) {
  terminal_lent = lent ? 1 : 0;
}

void StopThisJob() {
  // SIGSTOP, unlike SIGTSTP, also stops a process group without a shell waiting on it.
  int saved_errno = errno;
  kill(0, SIGSTOP);
  errno = saved_errno;
}

bool TakeResize() {
  if (!resize_pending) return false;
  resize_pending = 0;
  return true;
}

}  // namespace morva
