// A terminal for end-to-end tests: runs a program in a pseudo-terminal of the given
// size and feeds everything it writes through libvterm, so a test can type keys and
// read back every cell's character and PC colour attribute.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace morva::testing {

// How long an end-to-end test waits for a screen state before it fails: generous, so that
// a loaded machine slows a test down instead of failing it.
constexpr int kScreenDeadlineMs = 10000;

struct SessionOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::string directory;          // working directory of the program ("" = current)
  // Added to the inherited one, over MORVA_LANG=de that every session starts with.
  std::vector<std::pair<std::string, std::string>> environment;
  int rows{25};
  int columns{80};
};

class TerminalSession {
 public:
  explicit TerminalSession(const SessionOptions& options);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Writes bytes to the program's terminal input (keys as a terminal sends them).
  void Send(std::string_view bytes);
  // Reads whatever the program wrote during up to `milliseconds` into the emulator.
  void Pump(int milliseconds);
  // Pumps until the predicate holds or the deadline passes; returns the predicate's last value.
  bool WaitFor(const std::function<bool()>& predicate, int timeout_ms = 30000);
  bool WaitForText(std::string_view text, int timeout_ms = 30000);

  // Screen contents, positions counted from 1 as on the PC screen.
  std::string RowText(int row) const;  // UTF-8, trailing blanks kept
  std::string ScreenText() const;      // all rows joined with '\n'
  char32_t CharacterAt(int column, int row) const;
  uint8_t AttributeAt(int column, int row) const;  // reconstructed PC attribute
  std::pair<int, int> Cursor() const;              // (column, row)
  bool CursorVisible() const { return cursor_visible_; }

  void Resize(int rows, int columns);
  // Waits for the program to end; returns its exit status, 128 + signal, or -1 on time-out.
  int WaitExit(int timeout_ms = 30000);
  bool Running();
  pid_t pid() const { return pid_; }
  int master_fd() const { return master_; }
  // Every byte the program wrote so far.
  const std::string& Output() const { return output_; }

 private:
  static void OnOutput(const char* bytes, size_t length, void* user);

  int master_{-1};
  pid_t pid_{-1};
  int exit_status_{-1};
  bool exited_{false};
  VTerm* vterm_{nullptr};
  VTermScreen* screen_{nullptr};
  int rows_;
  int columns_;
  bool cursor_visible_{true};
  std::string output_;
};

// Path of a program built by this build tree (MORVA_BUILD_DIR is set by CTest).
std::string BuildPath(const std::string& relative);

}  // namespace morva::testing
