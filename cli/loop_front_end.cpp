#include "cli/loop_front_end.h"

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
  port_->SetProgressHook([news = progressNews_] { news->Note(); });
  loopThread_ = std::thread([loop = loop_] { loop->Run(); });
}

LoopFrontEnd::~LoopFrontEnd() {
  // Download threads may still call the progress hook after this: it only
  // notes news on a signal that has stopped for good.
  progressNews_->Stop();
  periodStop_.Stop();
  loop_->Quit();
  loopThread_.join();
  if (progressThread_.joinable()) progressThread_.join();
  if (periodThread_.joinable()) periodThread_.join();
}

void LoopFrontEnd::OnProgress(std::chrono::milliseconds minInterval, UiLoop::Task task) {
  progressThread_ = std::thread([this, minInterval, task = std::move(task)] {
    while (progressNews_->WaitForNews()) {
      loop_->Post(task);
      if (!progressNews_->WaitUntil(NewsSignal::Clock::now() + minInterval)) return;
    }
  });
}

void LoopFrontEnd::EveryPeriod(int periodMs, UiLoop::Task task) {
  periodThread_ = std::thread([this, periodMs, task = std::move(task)] {
    auto next = NewsSignal::Clock::now() + std::chrono::milliseconds(periodMs);
    while (periodStop_.WaitUntil(next)) {
      loop_->Post(task);
      next += std::chrono::milliseconds(periodMs);
    }
  });
}

}  // namespace yj
