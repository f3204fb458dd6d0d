// What the command line waits for while an article is saved: the end of the
// run, or news of picture progress to draw. It sleeps on a condition variable
// until one of them comes, so the end of a run is noticed at once and an idle
// download costs nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace yj {

class RunSignal {
 public:
  using Clock = std::chrono::steady_clock;

  // A transfer's counters changed; any thread, returns at once.
  void NoteProgress() {
    std::lock_guard lock(mutex_);
    news_ = true;
    wake_.notify_all();
  }
  // The run has ended (every accepted Start ends exactly once).
  void NoteEnd() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    wake_.notify_all();
  }

  // Waits until the run has ended (false) or there is progress news and
  // `notBefore` has passed (true, the news taken). The end cuts any wait short.
  bool WaitForNews(Clock::time_point notBefore) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return ended_ || news_; });
    if (!ended_ && Clock::now() < notBefore) {
      wake_.wait_until(lock, notBefore, [this] { return ended_; });
    }
    if (ended_) return false;
    news_ = false;
    return true;
  }

  bool Ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool news_ = false;
  bool ended_ = false;
};

}  // namespace yj
