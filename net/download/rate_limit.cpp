#include "net/download/rate_limit.h"

#include <thread>

namespace yj {

RateLimit::Clock::duration RateLimit::Reserve(size_t bytes, Clock::time_point now) {
  if (bytesPerSecond_ <= 0 || bytes == 0) return Clock::duration::zero();
  const auto cost = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
      static_cast<double>(bytes) / static_cast<double>(bytesPerSecond_)));
  std::lock_guard lock(mutex_);
  if (caughtUp_ < now) caughtUp_ = now;
  caughtUp_ += cost;
  return caughtUp_ - now;
}

void RateLimit::Take(size_t bytes) {
  const Clock::duration pause = Reserve(bytes);
  if (pause > Clock::duration::zero()) std::this_thread::sleep_for(pause);
}

}  // namespace yj
