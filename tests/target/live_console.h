// A console for tests against the simulated board: real time from the system clock,
// waits in poll() on the given descriptors, no keyboard unless a test queues keys.
#pragma once

#include <poll.h>
#include <time.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/system_clock.h"

namespace morva::testing {

class LiveConsole : public Console {
 public:
  explicit LiveConsole(Clock& clock) : clock_(clock) {}

  void AddKey(uint16_t code) { keys_.push_back(code); }
  // Makes a key (Enter) appear once the screen shows `text`, as a user would press one.
  void PressKeyWhenScreenShows(std::string text) { awaited_text_ = std::move(text); }

  VideoMemory& Video() override { return video_; }
  bool KeyWaiting() override {
    if (!awaited_text_.empty() && ScreenShows(awaited_text_)) {
      awaited_text_.clear();
      keys_.push_back(13);
    }
    return !keys_.empty();
  }
  bool ScreenShows(const std::string& text) const {
    for (int row = 1; row <= kScreenRows; ++row) {
      std::string line;
      for (int column = 1; column <= kScreenColumns; ++column) {
        line += static_cast<char>(CellCharacter(video_.At(column, row)));
      }
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  KeyEvent ReadKey() override {
    if (keys_.empty()) return {};
    KeyEvent event{keys_.front(), 0};
    keys_.pop_front();
    return event;
  }
  void PushBack(uint16_t code) override { keys_.push_front(code); }
  uint8_t ShiftState() override { return 0; }
  void WaitUntil(int64_t deadline_ms, std::span<const int> fds) override {
    if (KeyWaiting()) return;
    std::vector<pollfd> polls;
    for (int fd : fds) polls.push_back({fd, POLLIN, 0});
    int64_t remaining = deadline_ms - clock_.NowMilliseconds();
    if (remaining > 0) ::poll(polls.data(), polls.size(), static_cast<int>(remaining));
  }
  void SleepUntil(int64_t deadline_ms) override {
    int64_t remaining = deadline_ms - clock_.NowMilliseconds();
    if (remaining <= 0) return;
    timespec pause{remaining / 1000, (remaining % 1000) * 1000000};
    ::nanosleep(&pause, nullptr);
  }
  void Present() override {}
  void Tone(int, int) override {}
  void Suspend() override {}
  void Resume() override {}
  [[noreturn]] void Terminate(const std::string& message, ExitStatus) override {
    throw std::runtime_error(message);
  }

 private:
  Clock& clock_;
  VideoMemory video_;
  std::deque<uint16_t> keys_;
  std::string awaited_text_;
};

}  // namespace morva::testing
