// A console for tests: keys come from a script (optionally at given ticks), waiting
// advances the fake clock instead of sleeping, tones are recorded, and Terminate
// throws FatalExitCalled so that tests can see the fatal exit's message.
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"

namespace morva {

struct FatalExitCalled : std::runtime_error {
  explicit FatalExitCalled(const std::string& message, ExitStatus status_in = ExitStatus::kFailure)
      : std::runtime_error(message), status(status_in) {}
  ExitStatus status;
};

struct RecordedTone {
  int frequency_hz;
  int duration_ms;
};

class FakeConsole : public Console {
 public:
  explicit FakeConsole(FakeClock& clock) : clock_(clock) {}

  // Queues a key that becomes readable at once, or from `at_ms` on.
  void AddKey(uint16_t code, uint8_t shift = 0, std::optional<int64_t> at_ms = std::nullopt) {
    keys_.push_back({KeyEvent{code, shift}, at_ms.value_or(clock_.NowMilliseconds())});
  }
  void AddText(const std::string& text) {
    for (unsigned char c : text) AddKey(c);
  }
  // Queues a bracketed paste of `text`.
  void AddPaste(const std::string& text) {
    AddKey(kPasteKeyCode);
    pastes_.push_back(text);
  }
  const std::string& PastedText() override { return pasted_; }
  size_t PendingKeys() const { return keys_.size() + (push_back_ ? 1 : 0); }
  // When the script runs out and a loop keeps waiting, this many waits are allowed
  // before the fake throws, so a test never hangs.
  void SetIdleWaitLimit(int limit) { idle_wait_limit_ = limit; }

  VideoMemory& Video() override { return video_; }
  bool KeyWaiting() override {
    return push_back_.has_value() ||
           (!keys_.empty() && keys_.front().at_ms <= clock_.NowMilliseconds());
  }
  KeyEvent ReadKey() override {
    if (push_back_) {
      KeyEvent event{*push_back_, 0};
      push_back_.reset();
      shift_ = 0;
      return event;
    }
    if (!KeyWaiting()) return {};
    KeyEvent event = keys_.front().event;
    keys_.pop_front();
    shift_ = event.shift;
    if (event.code == kPasteKeyCode && !pastes_.empty()) {
      pasted_ = pastes_.front();
      pastes_.pop_front();
    }
    return event;
  }
  void PushBack(uint16_t code) override {
    if (!push_back_) push_back_ = code;
  }
  uint8_t ShiftState() override { return shift_; }

  void WaitUntil(int64_t deadline_ms, std::span<const int>) override {
    ++waits_;
    if (KeyWaiting()) return;
    int64_t target = deadline_ms;
    if (!keys_.empty() && keys_.front().at_ms < target) target = keys_.front().at_ms;
    if (keys_.empty() && !push_back_) {
      if (++idle_waits_ > idle_wait_limit_) throw std::runtime_error("FakeConsole: script ran out");
    }
    clock_.AdvanceTo(target);
  }
  void SleepUntil(int64_t deadline_ms) override { clock_.AdvanceTo(deadline_ms); }
  void Present() override { ++presents_; }
  void Tone(int frequency_hz, int duration_ms) override {
    tones.push_back({frequency_hz, duration_ms});
    clock_.AdvanceMilliseconds(duration_ms);
  }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  [[noreturn]] void Terminate(const std::string& message, ExitStatus status) override {
    throw FatalExitCalled(message, status);
  }

  std::vector<RecordedTone> tones;
  int suspends{0};
  int resumes{0};
  int waits() const { return waits_; }

 private:
  struct ScriptedKey {
    KeyEvent event;
    int64_t at_ms;
  };
  FakeClock& clock_;
  VideoMemory video_;
  std::deque<ScriptedKey> keys_;
  std::optional<uint16_t> push_back_;
  std::deque<std::string> pastes_;
  std::string pasted_;
  uint8_t shift_{0};
  int waits_{0};
  int presents_{0};
  int idle_waits_{0};
  int idle_wait_limit_{100000};
};

}  // namespace morva
