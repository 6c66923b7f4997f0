/*
 * Measures elapsed time from the constructor's one reading; the time of day does not depend on it.
 */
#include "platform/system_clock.h"

namespace morva {

SystemClock::SystemClock() {
  clock_gettime(CLOCK_MONOTONIC, &start_);
}

int64_t SystemClock::NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond difference may be negative: from 1.9 s to 3.1 s gives 2000 - 800 = 1200.
  return static_cast<int64_t>(now.tv_sec - start_.tv_sec) * 1000 +
         (now.tv_nsec - start_.tv_nsec) / 1000000;
}

TimeOfDay SystemClock::Now() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace morva
