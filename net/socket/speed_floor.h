// The low-speed limit of a transfer: a try that averages under a number of
// bytes per second over a number of seconds ends, like curl's low-speed limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace yj {

// The average is taken over windows of `seconds`, each starting where the last
// one ended. A limit of 0 bytes or 0 seconds never ends a transfer.
class SpeedFloor {
 public:
  using Clock = std::chrono::steady_clock;

  SpeedFloor(int64_t bytesPerSecond, int seconds)
      : bytesPerSecond_(bytesPerSecond), window_(std::chrono::seconds(seconds)) {}

  // Counts bytes that arrived now; false once a whole window has gone by with
  // too few of them.
  bool Count(size_t bytes, Clock::time_point now = Clock::now()) {
    if (bytesPerSecond_ <= 0 || window_.count() <= 0) return true;
    windowBytes_ += static_cast<int64_t>(bytes);
    const auto elapsed = now - windowStart_;
    if (elapsed < window_) return true;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (static_cast<double>(windowBytes_) < static_cast<double>(bytesPerSecond_) * seconds) {
      return false;
    }
    windowStart_ = now;
    windowBytes_ = 0;
    return true;
  }

 private:
  int64_t bytesPerSecond_;
  std::chrono::seconds window_;
  Clock::time_point windowStart_ = Clock::now();
  int64_t windowBytes_ = 0;
};

}  // namespace yj
