// One download budget in bytes per second, shared by every transfer of a run
// (--limit-rate): however many jobs run and whichever transfer carries them,
// together they take no more.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace yj {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RateLimit(int64_t bytesPerSecond) : bytesPerSecond_(bytesPerSecond) {}
  RateLimit(const RateLimit&) = delete;
  RateLimit& operator=(const RateLimit&) = delete;

  int64_t bytesPerSecond() const { return bytesPerSecond_; }

  // Counts `bytes` that just arrived and returns how long their receiver must
  // pause before reading on, so that all receivers together keep the rate.
  // Time nobody used is saved up to kMaxCredit only: enough to make up for the
  // moments a transfer spends between its reads, never a burst worth noticing.
  Clock::duration Reserve(size_t bytes, Clock::time_point now = Clock::now());

  static constexpr auto kMaxCredit = std::chrono::milliseconds(100);

  // Reserve, then the pause on the calling thread. Any thread.
  void Take(size_t bytes);

 private:
  const int64_t bytesPerSecond_;
  std::mutex mutex_;
  Clock::time_point caughtUp_{};  // when the bytes counted so far are paid for
};

}  // namespace yj
