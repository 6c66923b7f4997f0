// MORVA's entry: builds the console, the clock and the one application object, then
// hands control to start-up and the editor loop, which end only through the fatal exit.
#include <unistd.h>

#include <cstdio>

#include "application.h"
#include "files/load_save.h"
#include "frame/fatal_exit.h"
#include "platform/system_clock.h"
#include "platform/terminal_console.h"
#include "platform/terminal_signals.h"

namespace {

// The crash hook may only use async-signal-safe calls: the copy is prepared in advance.
morva::EmergencyCopy* crash_copy = nullptr;

void WriteCrashCopy() {
  if (crash_copy != nullptr) morva::WriteEmergencyCopyFromSignal(*crash_copy);
}

}  // namespace

int main(int argc, char** argv) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "morva: needs a terminal (80 x 25 or larger)\n");
    return 1;
  }
  morva::SystemClock clock;
  morva::TerminalConsole console(clock);
  morva::Frame frame(console, clock);
  morva::Application application(frame, morva::PlatformProgramRunner());

  crash_copy = &application.emergency_copy();
  morva::SetCrashHook(&WriteCrashCopy);
  console.SetTerminationHandler([&](int signal) {
    morva::WriteEmergencyCopy(frame, application.editor());
    morva::FatalExit(frame, signal == SIGHUP ? "MORVA: terminal hung up" : "MORVA: terminated");
  });

  application.Run(morva::OptionsFromCommandLine(argc, argv));
}
