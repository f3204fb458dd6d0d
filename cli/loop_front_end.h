// A UI thread of our own for front ends without a window toolkit: the terminal
// front end and the tests drive the harvest and the queue through it.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "program/news_signal.h"
#include "program/program_state.h"
#include "program/ui_loop.h"

namespace yj {

class LoopFrontEnd {
 public:
  // Starts the loop thread; `view` is only ever called on it (ProgressChanged
  // excepted: see WindowPort).
  LoopFrontEnd(std::shared_ptr<ProgramState> state, std::shared_ptr<WindowPort> view);
  // Stops the loop and joins its threads at once; workers still running find it stopped.
  ~LoopFrontEnd();
  LoopFrontEnd(const LoopFrontEnd&) = delete;
  LoopFrontEnd& operator=(const LoopFrontEnd&) = delete;

  const std::shared_ptr<ProgramState>& state() const { return state_; }
  const std::shared_ptr<LoopWindowPort>& port() const { return port_; }
  // Runs `task` on the loop thread and waits for it.
  void RunOnUiThread(const UiLoop::Task& task) { loop_->Invoke(task); }

  // Waits until `count` runs started through this front end have ended
  // (RunFinished or PageFailed has reached the view), at most `timeout`.
  bool WaitForRunsEnded(int count, std::chrono::milliseconds timeout) {
    return port_->WaitForRunsEnded(count, timeout);
  }

  // Runs `task` on the loop thread whenever a picture's progress changed or a
  // run ended, at most once every `minInterval` (for progress displays). Woken
  // by the news itself: nothing polls, and the front end's end is not delayed.
  void OnProgress(std::chrono::milliseconds minInterval, UiLoop::Task task);
  // Runs `task` on the loop thread every `periodMs` until the front end goes.
  void EveryPeriod(int periodMs, UiLoop::Task task);

 private:
  std::shared_ptr<ProgramState> state_;
  std::shared_ptr<UiLoop> loop_;
  std::shared_ptr<LoopWindowPort> port_;
  // Shared with the port's progress hook: download threads may outlive us.
  std::shared_ptr<NewsSignal> progressNews_ = std::make_shared<NewsSignal>();
  NewsSignal periodStop_;
  std::thread loopThread_;
  std::thread progressThread_;
  std::thread periodThread_;
};

}  // namespace yj
