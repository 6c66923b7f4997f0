// The real clock: CLOCK_MONOTONIC milliseconds since the clock was made, and the
// local time of day.
#pragma once

#include <ctime>

#include "platform/clock.h"

namespace morva {

class SystemClock : public Clock {
 public:
  SystemClock();
  // Milliseconds since construction; never goes back, also across midnight.
  int64_t NowMilliseconds() override;
  // The local wall-clock time.
  TimeOfDay Now() override;

 private:
  timespec start_{};
};

}  // namespace morva
