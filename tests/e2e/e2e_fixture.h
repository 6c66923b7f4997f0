// Shared pieces of the end-to-end tests: a scratch directory with copies of the
// examples, the paths of the built programs, and the keys as a terminal sends them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "terminal_session.h"

namespace morva::testing {

namespace keys {
inline constexpr char kF1[] = "\x1bOP";
inline constexpr char kF2[] = "\x1bOQ";
inline constexpr char kF3[] = "\x1bOR";
inline constexpr char kF4[] = "\x1bOS";
inline constexpr char kF7[] = "\x1b[18~";
inline constexpr char kF8[] = "\x1b[19~";
inline constexpr char kF9[] = "\x1b[20~";
inline constexpr char kF10[] = "\x1b[21~";
inline constexpr char kAltF3[] = "\x1b[1;3R";
inline constexpr char kAltX[] = "\x1bx";
inline constexpr char kEsc[] = "\x1b";
inline constexpr char kEnter[] = "\r";
inline constexpr char kUp[] = "\x1b[A";
inline constexpr char kDown[] = "\x1b[B";
inline constexpr char kRight[] = "\x1b[C";
inline constexpr char kLeft[] = "\x1b[D";
inline constexpr char kHome[] = "\x1b[H";
inline constexpr char kEnd[] = "\x1b[F";
inline constexpr char kDel[] = "\x1b[3~";
inline constexpr char kBackspace[] = "\x7f";
}  // namespace keys

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/morva-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    const std::filesystem::path examples = std::filesystem::path(MORVA_SOURCE_DIR) / "examples";
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
      std::filesystem::copy_file(entry.path(), directory / entry.path().filename());
    }
  }
  void TearDown() override {
    session.reset();
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  // Starts morva in the scratch directory with the arguments, on serial port `com2`.
  void StartMorva(std::vector<std::string> arguments, const std::string& com2 = "/nonexistent") {
    SessionOptions options;
    options.argv.push_back(BuildPath("src/morva"));
    for (auto& argument : arguments) options.argv.push_back(argument);
    options.directory = directory.string();
    options.environment = {{"MORVA_COM2", com2}, {"MORVA_COM1", "/nonexistent"}};
    session = std::make_unique<TerminalSession>(options);
  }

  // Without a board the link set-up asks for a reset; a key gives up and the editor
  // goes on without a target. Returns when the editor's status line shows.
  bool PassTheResetPrompt(int timeout_ms = 30000) {
    bool pressed = false;
    return session->WaitFor(
        [&] {
          const std::string screen = session->ScreenText();
          if (!pressed && screen.find("PRESS RESET-KEY") != std::string::npos) {
            session->Send(" ");
            pressed = true;
          }
          return screen.find("LINE:") != std::string::npos;
        },
        timeout_ms);
  }

  std::string Screen() { return session->ScreenText(); }
  // The characters of `count` cells from (column, row); anything outside ASCII as '?'.
  std::string Cells(int column, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      const char32_t c = session->CharacterAt(column + i, row);
      text += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return text;
  }
  bool WaitForCells(int column, int row, const std::string& text, int timeout_ms = 15000) {
    return session->WaitFor(
        [&] { return Cells(column, row, static_cast<int>(text.size())) == text; }, timeout_ms);
  }
  // The start of the debugger layout's status for a line, as written at (61, 16).
  static std::string LineStatus(int line) {
    char text[16];
    std::snprintf(text, sizeof text, "LINE:%3d", line);
    return text;
  }
  bool WaitForLine(int line, int timeout_ms = 15000) {
    return WaitForCells(61, 16, LineStatus(line), timeout_ms);
  }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream out(directory / name, std::ios::binary);
    out << text;
  }

  std::string ReadFile(const std::string& name) {
    std::ifstream in(directory / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path directory;
  std::unique_ptr<TerminalSession> session;
};

}  // namespace morva::testing
