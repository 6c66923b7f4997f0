// Ticks and milliseconds: the start of every tick counts as that tick, so that a wait
// until a tick's start always ends in that tick.
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

TEST(Clock, EveryTickBeginsAtTheFirstMillisecondThatCountsAsIt) {
  // About three hours of ticks; tick 563 was the first whose start rounded too early.
  for (uint32_t tick = 0; tick < 200000; ++tick) {
    const int64_t start = Clock::TickStartMilliseconds(tick);
    ASSERT_EQ(Clock::TicksAt(start), tick) << "tick " << tick;
    if (tick > 0) {
      ASSERT_LT(Clock::TicksAt(start - 1), tick) << "tick " << tick;
    }
  }
}

TEST(Clock, AFakeClockAdvancedToATicksStartIsInThatTick) {
  FakeClock clock;
  for (uint32_t tick : {1u, 563u, 1622u, 100000u}) {
    clock.AdvanceTo(Clock::TickStartMilliseconds(tick));
    EXPECT_EQ(clock.Ticks(), tick);
  }
}

}  // namespace
}  // namespace morva
