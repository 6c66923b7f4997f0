// A small program on the real console for smoke tests in a terminal or tmux: it draws
// a frame, shows every key it reads as "code shift" on row 3 and in a log line per key
// on stderr's file (KEY_ECHO_LOG), and ends through Terminate on Alt-X.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system_clock.h"
#include "platform/terminal_console.h"

int main() {
  morva::SystemClock clock;
  morva::TerminalConsole console(clock);
  if (!console.IsTerminal()) {
    fprintf(stderr, "key_echo needs a terminal\n");
    return 1;
  }
  const char* log_path = getenv("KEY_ECHO_LOG");
  int log = log_path ? open(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  morva::VideoMemory& video = console.Video();
  for (auto& cell : video.cells) cell = morva::MakeCell(' ', 0x1F);
  for (int column = 1; column <= 80; ++column) {
    video.At(column, 1) = morva::MakeCell(0xCD, 0x3F);
    video.At(column, 25) = morva::MakeCell(0xCD, 0x3F);
  }
  std::string title = " key echo: Alt-X ends ";
  for (size_t i = 0; i < title.size(); ++i) {
    video.At(static_cast<int>(3 + i), 1) = morva::MakeCell(static_cast<uint8_t>(title[i]), 0x70);
  }
  video.cursor_column = 2;
  video.cursor_row = 3;
  for (;;) {
    console.WaitUntil(clock.NowMilliseconds() + 1000);
    if (!console.KeyWaiting()) continue;
    morva::KeyEvent key = console.ReadKey();
    std::string text = std::to_string(key.code) + " " + std::to_string(key.shift) + "      ";
    for (size_t i = 0; i < 12; ++i) {
      video.At(static_cast<int>(2 + i), 3) =
          morva::MakeCell(static_cast<uint8_t>(i < text.size() ? text[i] : ' '), 0x1E);
    }
    if (log >= 0) {
      std::string line = std::to_string(key.code) + " " + std::to_string(key.shift) + "\n";
      if (write(log, line.data(), line.size()) < 0) return 2;
    }
    if (key.code == 301) console.Terminate("editor ausstieg", morva::ExitStatus::kNormal);
  }
}
