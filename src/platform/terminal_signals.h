// The signals that concern the terminal, and the one piece of process-wide state
// their handlers may touch: flags, a self-pipe that wakes poll(), and what is needed
// to give the terminal back from inside a crash handler (bytes to write and the
// saved termios), all in static storage and used with async-signal-safe calls only.
#pragma once

#include <termios.h>

#include <string_view>

namespace morva {

// A function the crash handler calls after restoring the terminal and before the
// process dies (the application writes unsaved text with raw write() there). It must
// be async-signal-safe. nullptr removes it.
void SetCrashHook(void (*hook)());

// Installs handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT (both taken as SIGTERM),
// SIGWINCH, SIGXFSZ (a write past the file-size limit then fails with EFBIG), SIGTSTP
// and SIGCONT, and the crash signals (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL);
// `restore_bytes` are written to
// `terminal_fd` and `original` is set on it whenever the terminal must be given back.
// Returns false when the self-pipe cannot be made.
bool InstallTerminalSignals(int terminal_fd, const termios* original,
                            std::string_view restore_bytes);
// Puts the handlers back as they were before InstallTerminalSignals.
void UninstallTerminalSignals();

// Gives the terminal back once (later calls do nothing until the next Arm):
// restore bytes, then the saved termios. Async-signal-safe.
void RestoreTerminalOnce();
// Makes RestoreTerminalOnce act again (after the terminal was taken back).
void ArmTerminalRestore();

// The read end of the self-pipe: readable whenever a signal arrived.
int SignalWakeFd();
// Empties the self-pipe.
void DrainSignalWake();
// True once for each burst of SIGINT since the last call.
bool TakeInterrupt();
// SIGTERM, SIGHUP or SIGQUIT when one arrived (and clears it), else 0.
int TakeTerminationSignal();
// True while a termination signal waits for TakeTerminationSignal: a wait for another
// program or for a key outside the console gives up at once.
bool TerminationPending();
// True once after SIGTSTP asked the job to stop while the terminal was the program's.
bool TakeStopRequest();
// True once after the process was continued (SIGCONT).
bool TakeContinued();
// While another program has the terminal (the shell, a tool), SIGTSTP stops the job
// at once instead of waiting for the main line.
void SetTerminalLent(bool lent);
// Stops the process group, as Ctrl-Z does; returns once it is continued.
// Async-signal-safe.
void StopThisJob();
// True once after the terminal's size changed.
bool TakeResize();

}  // namespace morva
