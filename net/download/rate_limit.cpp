/*
 * Each Reserve pushes the shared mark caughtUp_ forward by what its bytes cost at the rate, and
 * the pause it returns is how far that mark lies past now.
 */
#include "net/download/rate_limit.h"

#include <algorithm>
#include <thread>

namespace yj {

RateLimit::Clock::duration RateLimit::Reserve(size_t bytes, Clock::time_point now) {
  if (bytesPerSecond_ <= 0 || bytes == 0) return Clock::duration::zero();
  const auto cost = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
      static_cast<double>(bytes) / static_cast<double>(bytesPerSecond_)));
  std::lock_guard lock(mutex_);
  const Clock::time_point earliest = now - kMaxCredit;
  // An idle limiter's mark is pulled up to now minus 100 ms, so saved credit never exceeds that.
  if (caughtUp_ < earliest) caughtUp_ = earliest;
  caughtUp_ += cost;
  return std::max(caughtUp_ - now, Clock::duration::zero());
}

void RateLimit::Take(size_t bytes) {
  const Clock::duration pause = Reserve(bytes);
  if (pause > Clock::duration::zero()) std::this_thread::sleep_for(pause);
}

}  // namespace yj
