// The console on a real terminal: raw keyboard input decoded into PC KeyCodes, the
// video memory presented in the alternate screen, the bell as speaker, and every
// wait a poll() on the terminal, the caller's descriptors and the signal self-pipe.
// The terminal is given back on every way out: destruction, Terminate, SIGTERM and
// SIGHUP (through the termination handler), crashes and exit().
#pragma once

#include <termios.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/screen_renderer.h"
#include "platform/terminal_signals.h"  // SetCrashHook

namespace morva {

// The texts (UTF-8) of the notice shown instead of the screen while the terminal is
// smaller than 80 x 25, each with two %d for the terminal's columns and rows: the full
// one, and the narrow one for a terminal too narrow for it. The program gives them in
// its language; the ones here only name the sizes.
struct SmallTerminalTexts {
  std::string full{"80 x 25: %d x %d"};
  std::string narrow{"80 x 25: %d x %d"};
};

class TerminalConsole : public Console {
 public:
  // Takes over the terminal on `input_fd` / `output_fd` (raw mode without signals,
  // alternate screen, autowrap off, kitty and modifyOtherKeys key reporting). Only
  // one TerminalConsole may exist at a time: the signal handlers are process-wide.
  TerminalConsole(Clock& clock, int input_fd = 0, int output_fd = 1);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // False when the input is not a terminal (nothing was taken over); the program
  // cannot run then.
  bool IsTerminal() const { return is_terminal_; }

  // Called in normal program context after SIGTERM or SIGHUP (or when the terminal
  // goes away); it is expected to save what must be saved and end the program.
  // Without one, or when it returns, the console ends through Terminate.
  void SetTerminationHandler(std::function<void(int signal)> handler) {
    termination_handler_ = std::move(handler);
  }

  // The texts of the notice for a terminal smaller than 80 x 25.
  void SetSmallTerminalTexts(SmallTerminalTexts texts) { small_terminal_texts_ = std::move(texts); }

  VideoMemory& Video() override { return video_; }
  bool KeyWaiting() override;
  KeyEvent ReadKey() override;
  void PushBack(uint16_t code) override;
  uint8_t ShiftState() override { return shift_; }
  const std::string& PastedText() override { return pasted_; }
  void WaitUntil(int64_t deadline_ms, std::span<const int> fds = {}) override;
  void SleepUntil(int64_t deadline_ms) override;
  void Present() override;
  void Tone(int frequency_hz, int duration_ms) override;
  void Suspend() override;
  void Resume() override;
  void SetMouseWanted(bool wanted) override;
  void SetTitle(std::string_view title) override;
  [[noreturn]] void Terminate(const std::string& message, ExitStatus status) override;

 private:
  void TakeTerminal();
  void GiveTerminalBack();
  void ServiceSignals();
  void ReadAvailableInput();
  void CollectKeys();
  void QuerySize();
  void WriteAll(std::string_view bytes);

  Clock& clock_;
  int input_fd_;
  int output_fd_;
  bool is_terminal_{false};
  bool suspended_{false};
  bool terminating_{false};
  bool input_gone_{false};
  termios original_{};

  VideoMemory video_;
  TerminalFrame shown_;
  // The video memory as last presented: when nothing changed since, there is nothing
  // to diff.
  VideoMemory presented_;
  RenderOptions render_options_;
  int rows_{kScreenRows};
  int columns_{kScreenColumns};
  bool notice_shown_{false};
  SmallTerminalTexts small_terminal_texts_;

  KeyDecoder decoder_;
  int64_t escape_deadline_ms_{0};
  std::deque<KeyEvent> keys_;
  std::deque<std::string> pastes_;  // texts of the paste events in keys_
  std::string pasted_;              // text of the last paste event read
  std::optional<uint16_t> push_back_;
  uint8_t shift_{0};
  bool mouse_wanted_{false};
  std::string title_;
  std::function<void(int)> termination_handler_;
};

// The notice shown instead of the screen while the terminal of `columns` x `rows` is
// smaller than 80 x 25: the full text, or the narrow one when the full one is wider than
// the terminal, cut to its width.
std::string SmallTerminalNotice(int columns, int rows, const SmallTerminalTexts& texts);

}  // namespace morva
