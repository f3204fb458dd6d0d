/*
 * Runs a UI loop on a thread of its own and wraps the given view in a port bound to that loop,
 * whose tick handler drives the queue through OnTimerTick. Destruction quits the loop, then joins
 * the loop thread and, if EveryPeriod started one, the period thread.
 */
#include "queue/loop_front_end.h"

#include "queue/download_queue.h"

namespace yj {

LoopFrontEnd::LoopFrontEnd(std::shared_ptr<ProgramState> state, std::shared_ptr<WindowPort> view)
    : state_(std::move(state)),
      loop_(std::make_shared<UiLoop>()),
      port_(std::make_shared<LoopWindowPort>(loop_, std::move(view))) {
  // The handler holds the port weakly: the port owns the handler.
  port_->SetTickHandler([state = state_, weakPort = std::weak_ptr<LoopWindowPort>(port_)] {
    if (auto port = weakPort.lock()) OnTimerTick(state, port);
  });
  loopThread_ = std::thread([loop = loop_] { loop->Run(); });
}

LoopFrontEnd::~LoopFrontEnd() {
  // Quit comes before the joins: Run returns only once the loop is told to stop, and the period
  // thread leaves its loop when it sees Stopped after its next sleep.
  loop_->Quit();
  loopThread_.join();
  if (periodThread_.joinable()) periodThread_.join();
}

void LoopFrontEnd::EveryPeriod(int periodMs, UiLoop::Task task) {
  periodThread_ = std::thread([loop = loop_, periodMs, task = std::move(task)] {
    while (!loop->Stopped()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
      loop->Post(task);
    }
  });
}

}  // namespace yj
