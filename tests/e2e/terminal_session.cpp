/*
 * Forks a program onto a pseudo-terminal and mirrors its screen in a libvterm emulator held in the
 * parent. Bytes travel from the master descriptor through Pump into both the raw log and the
 * emulator, and the screen getters read the emulator alone. They therefore show nothing newer than
 * the last Pump, which Send, WaitFor and WaitExit call themselves when they have to wait.
 * Positions are 1-based outside and 0-based inside libvterm.
 */
#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace morva::testing {
namespace {

// ANSI colour index -> PC colour number (the mapping is its own inverse).
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The lead byte carries the length and each later byte six bits: U+2502 becomes E2 94 82.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string BuildPath(const std::string& relative) {
  const char* dir = std::getenv("MORVA_BUILD_DIR");
  return std::string(dir ? dir : ".") + "/" + relative;
}

TerminalSession::TerminalSession(const SessionOptions& options)
    : rows_(options.rows), columns_(options.columns) {
  // A program that ends early must fail the test, not kill it with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // The child leaves with _exit, so the parent's exit handlers and copied stdio buffers don't
    // run a second time. WaitExit reports 126 for a failed chdir and 127 for a failed execv.
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    // Programs commonly take COLORTERM as a sign of 24-bit colour, which AttributeAt can't map to
    // a PC colour.
    unsetenv("COLORTERM");
    // The original German texts unless a test asks for another language.
    setenv("MORVA_LANG", "de", 1);
    // Set after the defaults, so a test's value wins; of duplicate names the last one counts.
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const auto& arg : options.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Pump and Send rely on calls that return at once: a full input queue makes write fail, and Send
  // then drains output instead of blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &TerminalSession::OnOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Static because libvterm keeps the pointer, not a copy. Sessions share the table and are told
  // apart by the user pointer.
  static VTermScreenCallbacks callbacks{};
  callbacks.movecursor = [](VTermPos, VTermPos, int, void*) { return 1; };
  callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<TerminalSession*>(user)->cursor_visible_ = value->boolean;
    return 1;
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

TerminalSession::~TerminalSession() {
  // Once exited_ is set the process has been reaped and its pid may belong to another one, so it
  // must not be signalled.
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (vterm_) vterm_free(vterm_);
  if (master_ >= 0) close(master_);
}

void TerminalSession::OnOutput(const char* bytes, size_t length, void* user) {
  auto* self = static_cast<TerminalSession*>(user);
  // Replies of the emulator (device attributes, cursor reports) go back to the program.
  if (self->master_ >= 0) (void)!write(self->master_, bytes, length);
}

void TerminalSession::Send(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      Pump(5);
    }
  }
}

// Past the deadline poll gets a zero timeout, so Pump(0) still takes one waiting chunk, and steady
// output can't hold the loop much beyond its time.
void TerminalSession::Pump(int milliseconds) {
  const int64_t deadline = NowMs() + milliseconds;
  char buffer[8192];
  for (;;) {
    int64_t left = deadline - NowMs();
    struct pollfd pfd {
      master_, POLLIN, 0
    };
    int ready = poll(&pfd, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready <= 0) return;
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EAGAIN) continue;
      return;  // the program closed its terminal
    }
    output_.append(buffer, static_cast<size_t>(n));
    vterm_input_write(vterm_, buffer, static_cast<size_t>(n));
    if (left <= 0) return;
  }
}

bool TerminalSession::WaitFor(const std::function<bool()>& predicate, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    // Tested before the clock, so a zero timeout still checks once and data from the last Pump
    // counts.
    if (predicate()) return true;
    if (NowMs() >= deadline) return false;
    Pump(20);
  }
}

bool TerminalSession::WaitForText(std::string_view text, int timeout_ms) {
  return WaitFor([&] { return ScreenText().find(text) != std::string::npos; }, timeout_ms);
}

char32_t TerminalSession::CharacterAt(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

uint8_t TerminalSession::AttributeAt(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  // Swaps the red and blue bits and keeps brightness: ANSI 9 gives 1 -> 4, plus 8, so 12. Direct
  // RGB colours take the fallback.
  auto pc_colour = [](const VTermColor& colour, uint8_t fallback) -> uint8_t {
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
    uint8_t index = colour.indexed.idx;
    return static_cast<uint8_t>(kAnsiToPc[index & 7] | (index & 8));
  };
  uint8_t fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : pc_colour(cell.fg, 7);
  uint8_t bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : pc_colour(cell.bg, 0);
  // Swapped after the defaults are filled in, so reversed default text gives 0x70.
  if (cell.attrs.reverse) std::swap(fg, bg);
  // Bit 7 means blink, so a bright background loses its brightness. Bright yellow on blue is 0x1E,
  // blinking 0x9E.
  return static_cast<uint8_t>((fg & 0x0F) | ((bg & 7) << 4) | (cell.attrs.blink ? 0x80 : 0));
}

// Byte offsets in the result match columns only while the characters before them are ASCII.
std::string TerminalSession::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) AppendUtf8(text, CharacterAt(column, row));
  return text;
}

std::string TerminalSession::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    if (row > 1) text += '\n';
    text += RowText(row);
  }
  return text;
}

std::pair<int, int> TerminalSession::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return {pos.col + 1, pos.row + 1};
}

void TerminalSession::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel signals SIGWINCH to the foreground program on a changed size; the emulator must get
  // the same size or the program's drawing lands in the wrong cells.
  ioctl(master_, TIOCSWINSZ, &size);
  vterm_set_size(vterm_, rows, columns);
}

bool TerminalSession::Running() {
  // A reaped child can't be waited for again: waitpid would return -1, which the test below would
  // count as running.
  if (exited_) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    exited_ = true;
    // A program killed by SIGKILL (9) yields 137.
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

int TerminalSession::WaitExit(int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  while (Running()) {
    if (NowMs() >= deadline) return -1;
    // Keeps draining, as a program blocked on a full terminal buffer could never end.
    Pump(20);
  }
  // Collects what the program wrote just before it ended.
  Pump(50);
  return exit_status_;
}

}  // namespace morva::testing
