// The run's shared download budget: how long each receiver pauses.
#include "net/download/rate_limit.h"

#include <gtest/gtest.h>

namespace yj {
namespace {

using std::chrono::milliseconds;

TEST(RateLimit, ReceiversTogetherPauseAsLongAsTheirBytesCostAtTheRate) {
  RateLimit limit(1000);  // bytes per second
  const auto start = RateLimit::Clock::now();
  const auto credit = RateLimit::kMaxCredit;
  // Two receivers at once: the second pays after the first.
  EXPECT_EQ(limit.Reserve(500, start), milliseconds(500) - credit);
  EXPECT_EQ(limit.Reserve(250, start), milliseconds(750) - credit);
  // After its pause, the first reads on.
  EXPECT_EQ(limit.Reserve(100, start + milliseconds(500) - credit), milliseconds(350));
  // Paid up to start + 750 ms. A little time spent between reads is made up for ...
  EXPECT_EQ(limit.Reserve(10, start + milliseconds(800)), RateLimit::Clock::duration::zero());
  EXPECT_EQ(limit.Reserve(100, start + milliseconds(800)), milliseconds(60));
  // ... but a long idle time is not saved up for a burst later.
  EXPECT_EQ(limit.Reserve(1000, start + milliseconds(5000)), milliseconds(1000) - credit);
}

TEST(RateLimit, NoLimitAndNoBytesNeverPause) {
  RateLimit none(0);
  EXPECT_EQ(none.Reserve(1 << 20), RateLimit::Clock::duration::zero());
  RateLimit some(10);
  EXPECT_EQ(some.Reserve(0), RateLimit::Clock::duration::zero());
}

}  // namespace
}  // namespace yj
