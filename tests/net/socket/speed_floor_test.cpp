/*
 * Checks SpeedFloor by feeding it byte counts at made-up time points, so no test has to sleep.
 * Count(bytes, time) must return false only after the rate has stayed under the limit for a whole
 * window, and a limit or window of 0 must turn the check off. The second test requires that a fast
 * window is not carried over to hide a later crawl.
 */
#include "net/socket/speed_floor.h"

#include <gtest/gtest.h>

namespace yj {
namespace {

using namespace std::chrono_literals;

TEST(SpeedFloorTest, EndsOnlyAfterAWholeWindowBelowTheAverage) {
  struct Case {
    const char* name;
    int64_t bytesPerSecond;
    int seconds;
    // With a 100 ms tick, 200 bytes is 2000 B/s, 100 bytes is exactly 1000 B/s (which must not end
    // it), and 10 bytes is 100 B/s.
    size_t bytesPerTick;  // arriving every 100 ms
    bool ends;
  };
  const Case cases[] = {
      {"fast enough", 1000, 1, 200, false}, {"exactly the limit", 1000, 1, 100, false},
      {"crawling", 1000, 1, 10, true},      {"limit off", 0, 1, 1, false},
      {"window off", 1000, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpeedFloor::Clock::time_point start = SpeedFloor::Clock::now();
    SpeedFloor floor(c.bytesPerSecond, c.seconds);
    bool ended = false;
    // 35 ticks cover 3.5 s of simulated time, which is several one-second windows, so a crawl has
    // room to be caught.
    for (int tick = 1; tick <= 35 && !ended; ++tick) {
      ended = !floor.Count(c.bytesPerTick, start + tick * 100ms);
      if (ended) {
        // Ending before tick 10 (1 s) would mean the average was judged on less than one whole
        // window.
        EXPECT_GE(tick, 10) << "never before the first window is over";
      }
    }
    EXPECT_EQ(ended, c.ends);
  }
}

TEST(SpeedFloorTest, AFastWindowDoesNotHideALaterCrawl) {
  const SpeedFloor::Clock::time_point start = SpeedFloor::Clock::now();
  SpeedFloor floor(1000, 1);
  EXPECT_TRUE(floor.Count(100000, start + 1100ms));  // a burst, then the next window
  bool ended = false;
  // From 1.2 s on, 5 bytes per 100 ms is 50 B/s, far under 1000, so the floor must end within
  // these ticks even after the 100000-byte burst.
  for (int tick = 12; tick <= 40 && !ended; ++tick) ended = !floor.Count(5, start + tick * 100ms);
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace yj
