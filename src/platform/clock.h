// Time as the program counts it: PC clock ticks (18.2065 per second) since start,
// milliseconds on the same monotonic base, and the time of day for the clock display.
#pragma once

#include <cmath>
#include <cstdint>

namespace morva {

constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

struct TimeOfDay {
  int hours{0};
  int minutes{0};
  int seconds{0};
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds since the clock was created.
  virtual int64_t NowMilliseconds() = 0;
  virtual TimeOfDay Now() = 0;

  // Ticks since start: NowMilliseconds scaled to 18.2065 ticks per second.
  uint32_t Ticks() { return TicksAt(NowMilliseconds()); }
  // The millisecond at which tick number `tick` begins.
  static int64_t TickStartMilliseconds(uint32_t tick) {
    auto ms =
        static_cast<int64_t>(std::ceil((static_cast<double>(tick) * 1000.0) / kTicksPerSecond));
    // Rounding may put the result a hair before the tick; a wait until then would end
    // with the tick not yet begun, and a loop waiting for the tick would never advance.
    while (TicksAt(ms) < tick) ++ms;
    return ms;
  }
  static uint32_t TicksAt(int64_t milliseconds) {
    return static_cast<uint32_t>(static_cast<double>(milliseconds) * kTicksPerSecond / 1000.0);
  }
};

// A clock that moves only when told to; tests and the fake console drive it.
class FakeClock : public Clock {
 public:
  int64_t NowMilliseconds() override { return now_ms_; }
  TimeOfDay Now() override {
    int64_t seconds = day_offset_seconds_ + now_ms_ / 1000;
    return TimeOfDay{static_cast<int>((seconds / 3600) % 24), static_cast<int>((seconds / 60) % 60),
                     static_cast<int>(seconds % 60)};
  }
  void AdvanceMilliseconds(int64_t ms) { now_ms_ += ms; }
  void AdvanceTo(int64_t ms) {
    if (ms > now_ms_) now_ms_ = ms;
  }
  // Moves to the start of the next tick.
  void AdvanceTicks(uint32_t ticks) { AdvanceTo(TickStartMilliseconds(Ticks() + ticks)); }
  void SetTimeOfDay(int hours, int minutes, int seconds) {
    day_offset_seconds_ = hours * 3600 + minutes * 60 + seconds - now_ms_ / 1000;
  }

 private:
  int64_t now_ms_{0};
  int64_t day_offset_seconds_{12 * 3600};
};

}  // namespace morva
