// MORVA's entry: builds the console, the clock and the one application object, then
// hands control to start-up and the editor loop, which end only through the fatal exit.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "application.h"
#include "files/load_save.h"
#include "frame/fatal_exit.h"
#include "platform/serial_device.h"
#include "platform/system_clock.h"
#include "platform/terminal_console.h"
#include "platform/terminal_signals.h"

namespace {

// The crash hook may only use async-signal-safe calls: the copy is prepared in advance.
morva::EmergencyCopy* crash_copy = nullptr;

void WriteCrashCopy() {
  morva::ReleaseSerialDeviceFromSignal();
  if (crash_copy == nullptr) return;
  // The terminal is already given back: the notice lands on the shell's screen.
  const int result = morva::WriteEmergencyCopyFromSignal(*crash_copy);
  morva::WriteEmergencyCopyNoticeFromSignal(STDOUT_FILENO, *crash_copy, result);
}

constexpr char kUsage[] =
    "usage: morva [FILE | COM1 | COM2 | EXT]\n"
    "  a full-screen development environment for the 68HC11 on an 80 x 25 terminal\n"
    "  FILE          edit this file (an assembler source, *.ASS: the debugger layout)\n"
    "  COM1, COM2    the serial port of the board (default COM2)\n"
    "  EXT           open the file browser on *.EXT (its first three letters)\n"
    "  without an argument: the first *.ct or *.ass file of the current directory\n"
    "  --help        this text          --version     the version\n"
    "environment: MORVA_COM1, MORVA_COM2 (serial devices), MORVA_LANG=de|en (texts),\n"
    "  MORVA_RAM_READER, MORVA_ASSEMBLER (external tools)\n"
    "exit status: 0 after Alt-X or EXIT, 1 after a fatal error\n";

// Answers --help and --version; returns true when one was answered.
bool AnsweredInformationOption(int argc, char** argv) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, stdout);
    return true;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("morva %s\n", MORVA_VERSION);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnsweredInformationOption(argc, argv)) return 0;
  const morva::Language language = morva::LanguageFromEnvironment();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s\n", morva::MessageText(morva::Message::kNeedsTerminal, language));
    return 1;
  }
  morva::SystemClock clock;
  morva::TerminalConsole console(clock);
  console.SetSmallTerminalTexts(
      {morva::MessageText(morva::Message::kSmallTerminal, language),
       morva::MessageText(morva::Message::kSmallTerminalShort, language)});
  morva::Frame frame(console, clock);
  frame.language = language;
  morva::Application application(frame, morva::PlatformProgramRunner());

  crash_copy = &application.emergency_copy();
  morva::SetCrashHook(&WriteCrashCopy);
  console.SetTerminationHandler([&](int signal) {
    std::string notice;
    morva::WriteEmergencyCopy(frame, application.editor(), &notice);
    std::string message = morva::MessageText(
        signal == SIGHUP ? morva::Message::kTerminalHungUp : morva::Message::kTerminated,
        frame.language);
    // Shown below the first line once the terminal is restored.
    if (!notice.empty()) message += "\n" + notice;
    morva::FatalExit(frame, message);
  });

  application.Run(morva::OptionsFromCommandLine(argc, argv));
}
