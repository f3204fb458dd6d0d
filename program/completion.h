// Lets a thread wait until a task handed to the UI thread is over, whether the
// task ran or was dropped because the UI went away.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

namespace yj {

class Completion {
 public:
  void Signal() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    done_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return finished_; });
  }

  // A token to capture in the posted task: the completion is signalled when the
  // last copy of the token goes, that is when the task has run or was destroyed.
  static std::shared_ptr<void> SignalOnRelease(const std::shared_ptr<Completion>& completion) {
    return std::shared_ptr<void>(nullptr, [completion](void*) { completion->Signal(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
};

}  // namespace yj
