// A UI thread of our own for front ends without a window toolkit: the terminal
// front end and the tests drive the harvest and the queue through it.
#pragma once

#include <memory>
#include <thread>

#include "queue/program_state.h"
#include "queue/ui_loop.h"

namespace yj {

class LoopFrontEnd {
 public:
  // Starts the loop thread; `view` is only ever called on it.
  LoopFrontEnd(std::shared_ptr<ProgramState> state, std::shared_ptr<WindowPort> view);
  // Stops the loop and joins its thread; workers still running find it stopped.
  ~LoopFrontEnd();
  LoopFrontEnd(const LoopFrontEnd&) = delete;
  LoopFrontEnd& operator=(const LoopFrontEnd&) = delete;

  const std::shared_ptr<ProgramState>& state() const { return state_; }
  const std::shared_ptr<LoopWindowPort>& port() const { return port_; }
  // Runs `task` on the loop thread and waits for it.
  void RunOnUiThread(const UiLoop::Task& task) { loop_->Invoke(task); }
  // Runs `task` on the loop thread every `periodMs` from a thread of its own,
  // until the front end goes (for progress displays).
  void EveryPeriod(int periodMs, UiLoop::Task task);

 private:
  std::shared_ptr<ProgramState> state_;
  std::shared_ptr<UiLoop> loop_;
  std::shared_ptr<LoopWindowPort> port_;
  std::thread loopThread_;
  std::thread periodThread_;
};

}  // namespace yj
