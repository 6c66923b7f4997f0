#include "platform/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/terminal_signals.h"

namespace morva {
namespace {

// The terminal's title saved on its stack, then the alternate screen: kitty keeps one
// keyboard-mode stack per screen. Then kitty's disambiguated keys, xterm's
// modifyOtherKeys level 2, bracketed paste (a pasted text arrives marked, not as typed
// keys), autowrap off, the PC's blinking underline cursor, and mouse presses reported
// in the SGR form.
constexpr std::string_view kTakeOverBytes =
    "\x1b[22;0t\x1b[?1049h\x1b[>1u\x1b[>4;2m\x1b[?2004h\x1b[?7l\x1b[3 q\x1b[?1000h\x1b[?1006h";
// The same undone in reverse order, ending on the main screen in default colours with
// the title the terminal had. The signal and crash handlers write these bytes too, so
// every way out restores them.
constexpr std::string_view kGiveBackBytes =
    "\x1b[?1006l\x1b[?1000l\x1b[<u\x1b[>4m\x1b[?2004l\x1b[0 q\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l"
    "\x1b[23;0t";

// How long the rest of an escape sequence may take before a lone Esc counts as a key.
constexpr int64_t kEscapeWaitMs = 25;

TerminalConsole* active_console = nullptr;

void RestoreAtExit() {
  RestoreTerminalOnce();
}

bool TruecolorWanted() {
  const char* colorterm = getenv("COLORTERM");
  return colorterm != nullptr &&
         (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0);
}

// The text with its two %d filled in with the columns and rows.
std::string WithSize(const std::string& format, int columns, int rows) {
  char text[256];
  std::snprintf(text, sizeof text, format.c_str(), columns, rows);
  return text;
}

// The number of characters in a UTF-8 text (every byte but a continuation byte starts one).
size_t Utf8Width(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The length in bytes of the text's first `width` characters.
size_t Utf8Prefix(std::string_view text, size_t width) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((text[i] & 0xC0) == 0x80) continue;
    if (characters == width) return i;
    ++characters;
  }
  return text.size();
}

}  // namespace

std::string SmallTerminalNotice(int columns, int rows, const SmallTerminalTexts& texts) {
  std::string notice = WithSize(texts.full, columns, rows);
  if (columns > 0 && Utf8Width(notice) > static_cast<size_t>(columns)) {
    notice = WithSize(texts.narrow, columns, rows);
    notice.resize(Utf8Prefix(notice, static_cast<size_t>(columns)));
  }
  return notice;
}

TerminalConsole::TerminalConsole(Clock& clock, int input_fd, int output_fd)
    : clock_(clock), input_fd_(input_fd), output_fd_(output_fd) {
  if (active_console != nullptr) std::abort();  // the signal handlers are process-wide
  if (tcgetattr(input_fd_, &original_) != 0) return;
  is_terminal_ = true;
  active_console = this;
  render_options_.truecolor = TruecolorWanted();
  std::string give_back(kGiveBackBytes);
  InstallTerminalSignals(output_fd_, &original_, give_back);
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    atexit(RestoreAtExit);
    at_exit_registered = true;
  }
  TakeTerminal();
}

TerminalConsole::~TerminalConsole() {
  if (!is_terminal_) return;
  if (!suspended_) GiveTerminalBack();
  UninstallTerminalSignals();
  active_console = nullptr;
}

void TerminalConsole::TakeTerminal() {
  termios raw = original_;
  // Raw: no echo, no line editing, no signals from Ctrl-C/Ctrl-Z, no XON/XOFF (Ctrl-Q
  // and Ctrl-S are editor keys), no CR translation.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(input_fd_, TCSADRAIN, &raw);
  WriteAll(kTakeOverBytes);
  if (!title_.empty()) WriteAll("\x1b]2;" + title_ + "\x07");
  ArmTerminalRestore();
  shown_.valid = false;
  notice_shown_ = false;
  QuerySize();
}

void TerminalConsole::GiveTerminalBack() {
  // RestoreTerminalOnce writes the give-back bytes and the saved termios, and keeps
  // the crash handler and exit() from doing it a second time.
  RestoreTerminalOnce();
}

void TerminalConsole::QuerySize() {
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    rows_ = kScreenRows;
    columns_ = kScreenColumns;
  }
}

void TerminalConsole::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(output_fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd out{output_fd_, POLLOUT, 0};
      poll(&out, 1, 100);
      continue;
    }
    if (n <= 0) return;  // the terminal is gone; nothing more can be shown
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void TerminalConsole::Present() {
  if (!is_terminal_ || suspended_) return;
  if (TakeResize()) {
    QuerySize();
    shown_.valid = false;
    notice_shown_ = false;
  }
  if (rows_ < kScreenRows || columns_ < kScreenColumns) {
    if (!notice_shown_) {
      WriteAll("\x1b[0m\x1b[?25l\x1b[H\x1b[2J" +
               SmallTerminalNotice(columns_, rows_, small_terminal_texts_));
      notice_shown_ = true;
      shown_.valid = false;
    }
    return;
  }
  if (shown_.valid && video_.cells == presented_.cells &&
      video_.cursor_shape == presented_.cursor_shape &&
      video_.cursor_column == presented_.cursor_column &&
      video_.cursor_row == presented_.cursor_row) {
    return;
  }
  RenderResult result = RenderChanges(shown_, video_, render_options_);
  WriteAll(result.bytes);
  shown_ = result.shown;
  presented_ = video_;
}

void TerminalConsole::ServiceSignals() {
  if (!is_terminal_) return;
  DrainSignalWake();
  if (TakeInterrupt() && !suspended_) PushBack(19);
  if (TakeStopRequest()) {
    // The shell gets its terminal as it was while the job is stopped; once it is
    // continued (fg) the terminal is taken again and the whole screen redrawn.
    if (!suspended_) {
      Present();
      GiveTerminalBack();
    }
    StopThisJob();
    TakeContinued();
    if (!suspended_) TakeTerminal();
  } else if (TakeContinued() && !suspended_) {
    // Stopped without notice (SIGSTOP): the shell may have set its own modes meanwhile.
    GiveTerminalBack();
    TakeTerminal();
  }
  int signal_number = TakeTerminationSignal();
  if (signal_number == 0 && input_gone_) signal_number = SIGHUP;
  if (signal_number == 0 || terminating_) return;
  terminating_ = true;
  if (termination_handler_) termination_handler_(signal_number);
  Terminate(signal_number == SIGHUP    ? "MORVA: terminal hung up (SIGHUP)"
            : signal_number == SIGQUIT ? "MORVA: terminated (SIGQUIT)"
                                       : "MORVA: terminated (SIGTERM)",
            ExitStatus::kFailure);
}

void TerminalConsole::SetMouseWanted(bool wanted) {
  mouse_wanted_ = wanted;
}

void TerminalConsole::SetTitle(std::string_view title) {
  // Only printable characters: a file name must not end the sequence early.
  title_.clear();
  for (char c : title) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) title_ += c;
  }
  if (is_terminal_ && !suspended_) WriteAll("\x1b]2;" + title_ + "\x07");
}

void TerminalConsole::CollectKeys() {
  while (std::optional<KeyEvent> event = decoder_.Next()) {
    if (IsMouseEvent(*event) && !mouse_wanted_) continue;
    // Ctrl-C is the break: it pushes back KeyCode 19 instead of being a key.
    if (event->code == kCtrlCCode && (event->shift & kShiftCtrl) && !(event->shift & kShiftAlt)) {
      PushBack(19);
    } else if (event->code == kPasteKeyCode) {
      pastes_.push_back(decoder_.TakePaste());
      keys_.push_back(*event);
    } else {
      keys_.push_back(*event);
    }
  }
}

void TerminalConsole::ReadAvailableInput() {
  if (!is_terminal_ || suspended_ || input_gone_) return;
  for (;;) {
    pollfd in{input_fd_, POLLIN, 0};
    int ready = poll(&in, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    ssize_t n = read(input_fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // End of file or EIO: the terminal is gone.
      input_gone_ = true;
      break;
    }
    decoder_.Push(std::string_view(buffer, static_cast<size_t>(n)));
    if (decoder_.Incomplete()) escape_deadline_ms_ = clock_.NowMilliseconds() + kEscapeWaitMs;
    CollectKeys();
  }
  if (decoder_.Incomplete() && clock_.NowMilliseconds() >= escape_deadline_ms_) {
    decoder_.Flush();
    CollectKeys();
  }
}

bool TerminalConsole::KeyWaiting() {
  ServiceSignals();
  ReadAvailableInput();
  ServiceSignals();
  // Mouse events that were waiting when the editor handed over to a dialog go unread.
  while (!mouse_wanted_ && !keys_.empty() && IsMouseEvent(keys_.front())) keys_.pop_front();
  return push_back_.has_value() || !keys_.empty();
}

KeyEvent TerminalConsole::ReadKey() {
  if (!KeyWaiting()) return {};
  if (push_back_) {
    KeyEvent event{*push_back_, 0};
    push_back_.reset();
    shift_ = 0;
    return event;
  }
  KeyEvent event = keys_.front();
  keys_.pop_front();
  shift_ = event.shift;
  if (event.code == kPasteKeyCode && !pastes_.empty()) {
    pasted_ = std::move(pastes_.front());
    pastes_.pop_front();
  }
  return event;
}

void TerminalConsole::PushBack(uint16_t code) {
  if (!push_back_) push_back_ = code;
}

void TerminalConsole::WaitUntil(int64_t deadline_ms, std::span<const int> fds) {
  std::vector<pollfd> polled;
  for (;;) {
    if (KeyWaiting()) return;
    Present();
    int64_t now = clock_.NowMilliseconds();
    if (now >= deadline_ms) return;
    int64_t timeout = deadline_ms - now;
    if (decoder_.Incomplete()) timeout = std::clamp<int64_t>(escape_deadline_ms_ - now, 0, timeout);

    polled.clear();
    polled.push_back({SignalWakeFd(), POLLIN, 0});
    bool watch_input = is_terminal_ && !suspended_ && !input_gone_;
    polled.push_back({watch_input ? input_fd_ : -1, POLLIN, 0});
    for (int fd : fds) polled.push_back({fd, POLLIN, 0});
    int ready =
        poll(polled.data(), polled.size(), static_cast<int>(std::min<int64_t>(timeout, 60000)));
    if (ready < 0 && errno != EINTR) return;  // nothing sensible to wait on
    for (size_t i = 2; i < polled.size(); ++i) {
      if (polled[i].revents != 0) return;
    }
  }
}

void TerminalConsole::SleepUntil(int64_t deadline_ms) {
  Present();
  for (;;) {
    ServiceSignals();
    int64_t now = clock_.NowMilliseconds();
    if (now >= deadline_ms) return;
    pollfd wake{SignalWakeFd(), POLLIN, 0};
    int ready = poll(&wake, 1, static_cast<int>(std::min<int64_t>(deadline_ms - now, 60000)));
    if (ready < 0 && errno != EINTR) return;
  }
}

void TerminalConsole::Tone(int, int duration_ms) {
  Present();
  if (is_terminal_ && !suspended_) WriteAll("\a");
  SleepUntil(clock_.NowMilliseconds() + std::max(duration_ms, 0));
}

void TerminalConsole::Suspend() {
  if (!is_terminal_ || suspended_) return;
  Present();
  GiveTerminalBack();
  suspended_ = true;
  SetTerminalLent(true);
}

void TerminalConsole::Resume() {
  if (!is_terminal_ || !suspended_) return;
  suspended_ = false;
  SetTerminalLent(false);
  TakeTerminal();
  // Ctrl-C typed into the child program was the child's, and a stop and continue
  // while it ran found the terminal lent.
  TakeInterrupt();
  TakeContinued();
  decoder_.Flush();
  while (std::optional<KeyEvent> event = decoder_.Next()) {
    if (event->code == kPasteKeyCode) decoder_.TakePaste();
  }
  Present();
}

void TerminalConsole::Terminate(const std::string& message, ExitStatus status) {
  if (is_terminal_) {
    GiveTerminalBack();
    // On the main screen: light grey on black, the message at the top-left, and a
    // line end so that the shell's prompt starts on a line of its own.
    WriteAll("\x1b[0;37;40m\x1b[H\x1b[2J" + message + "\x1b[0m\n");
    UninstallTerminalSignals();
    active_console = nullptr;
  } else {
    WriteAll(message + "\n");
  }
  exit(static_cast<int>(status));
}

}  // namespace morva
