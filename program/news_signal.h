// A wake-up call between threads: download threads note that there is news (a
// picture's counters moved, a run ended), and a waiting thread wakes at once,
// without polling. Notes that arrive while nobody waits are kept as one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace yj {

class NewsSignal {
 public:
  using Clock = std::chrono::steady_clock;

  // Any thread, returns at once.
  void Note() {
    std::lock_guard lock(mutex_);
    news_ = true;
    wake_.notify_all();
  }
  // Wakes every waiter for good.
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    wake_.notify_all();
  }
  // Waits for news (taking it) or the stop; false once stopped.
  bool WaitForNews() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return news_ || stopped_; });
    news_ = false;
    return !stopped_;
  }
  // Waits until `deadline` unless stopped first; false once stopped. News
  // arriving meanwhile is kept for the next WaitForNews.
  bool WaitUntil(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, deadline, [this] { return stopped_; });
    return !stopped_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool news_ = false;
  bool stopped_ = false;
};

}  // namespace yj
