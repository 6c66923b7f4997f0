// Keys pressed in tmux reach the program with the PC KeyCodes: the key-echo program
// runs on the real console inside a detached tmux, tmux types the keys by name, and
// the program's log of decoded keys is compared with the expected codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "support/run_command.h"
#include "temporary_directory.h"

namespace morva {
namespace {

using testing::RunCommand;

struct TmuxKey {
  const char* name;      // as tmux send-keys spells it
  const char* expected;  // "code shift" as the key-echo program logs it
};

const TmuxKey kTmuxKeys[] = {
    {"F1", "315 0"},    {"F3", "317 0"},      {"S-F3", "342 2"},       {"F10", "324 0"},
    {"S-F10", "349 2"}, {"M-F3", "362 8"},    {"F11", "389 0"},        {"C-F9", "323 4"},
    {"Home", "327 0"},  {"Up", "328 0"},      {"PageUp", "329 0"},     {"Left", "331 0"},
    {"Right", "333 0"}, {"End", "335 0"},     {"Down", "336 0"},       {"PageDown", "337 0"},
    {"IC", "338 0"},    {"DC", "339 0"},      {"S-Left", "331 2"},     {"S-Right", "333 2"},
    {"S-Up", "328 2"},  {"S-Down", "336 2"},  {"S-Home", "327 2"},     {"S-End", "335 2"},
    {"S-DC", "339 2"},  {"C-Right", "372 4"}, {"C-PageDown", "374 4"}, {"C-PageUp", "388 4"},
    {"M-f", "289 8"},   {"M-m", "306 8"},     {"C-b", "2 4"},          {"C-e", "5 4"},
    {"C-h", "8 4"},     {"C-l", "12 4"},      {"C-q", "17 4"},         {"C-v", "22 4"},
    {"C-x", "24 4"},    {"C-y", "25 4"},      {"BSpace", "8 0"},       {"C-BSpace", "8 4"},
    {"Tab", "9 0"},     {"C-Tab", "9 4"},     {"BTab", "271 2"},       {"Enter", "13 0"},
    {"C-c", "19 0"},    {"a", "97 0"},        {"Z", "90 0"},
};

std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Polls until the log holds `count` lines or ten seconds pass.
std::vector<std::string> WaitForLines(const std::string& path, size_t count) {
  std::vector<std::string> lines;
  for (int i = 0; i < 500; ++i) {
    lines = LogLines(path);
    if (lines.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return lines;
}

TEST(TmuxKeys, EveryProgramKeyArrivesWithItsKeyCode) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  testing::TemporaryDirectory dir;
  std::string log = dir.File("keys.log");
  std::string tmux = "tmux -L morva-keys-" + std::to_string(getpid()) + " -f /dev/null ";
  std::string program = ExecutableDirectory() + "key_echo";
  ASSERT_EQ(system((tmux + "new-session -d -x 80 -y 25 -s k 'KEY_ECHO_LOG=" + log + " " + program +
                    "; sleep 30'")
                       .c_str()),
            0);
  // The program is ready once its frame is on the screen.
  bool ready = false;
  for (int i = 0; i < 500 && !ready; ++i) {
    ready = RunCommand(tmux + "capture-pane -p -t k").find("key echo") != std::string::npos;
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(ready);

  std::vector<std::string> expected;
  for (const TmuxKey& key : kTmuxKeys) {
    ASSERT_EQ(system((tmux + "send-keys -t k " + key.name).c_str()), 0) << key.name;
    expected.push_back(key.expected);
  }
  // Esc last and alone: what follows it within 25 ms would make it an Alt prefix.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(system((tmux + "send-keys -t k Escape").c_str()), 0);
  expected.push_back("27 0");
  std::vector<std::string> lines = WaitForLines(log, expected.size());
  ASSERT_EQ(system((tmux + "send-keys -t k M-x").c_str()), 0);
  std::string screen;
  for (int i = 0; i < 500; ++i) {
    screen = RunCommand(tmux + "capture-pane -p -t k");
    if (screen.rfind("editor ausstieg", 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  system((tmux + "kill-server").c_str());

  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << (i < std::size(kTmuxKeys) ? kTmuxKeys[i].name : "Escape");
  }
  EXPECT_EQ(screen.rfind("editor ausstieg", 0), 0u) << screen;
}

}  // namespace
}  // namespace morva
