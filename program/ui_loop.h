// A minimal UI thread for front ends without a window toolkit (the terminal
// front end and the tests): a queue of tasks and one periodic timer, run in
// order on the thread that calls Run().
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "program/window_port.h"

namespace yj {

class UiLoop {
 public:
  using Task = std::function<void()>;

  // Runs tasks and timer ticks until Quit(); returns at once when already quit.
  void Run();
  // Ends Run(); tasks still queued are dropped, and callers waiting in Invoke() go on.
  void Quit();
  bool Stopped() const;

  void Post(Task task);
  // Runs `task` on the loop thread and waits for it; directly when called there.
  // Returns without running it once the loop has stopped.
  void Invoke(Task task);
  // Period in milliseconds (0 stops the timer); `tick` runs on the loop thread.
  void SetTimer(int periodMs, Task tick);
  bool OnLoopThread() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stopped_ = false;
  std::thread::id loopThread_;
  int periodMs_ = 0;
  Task tick_;
  std::chrono::steady_clock::time_point nextTick_;
};

// Makes a single-threaded window implementation safe to call from any thread by
// carrying every call out on a UiLoop. The timer and tick requests drive the tick
// handler, which is set once before any worker thread can call in. Worker threads
// may outlive the front end: they share the loop, and once it has stopped their
// calls return at once.
class LoopWindowPort : public WindowPort {
 public:
  LoopWindowPort(std::shared_ptr<UiLoop> loop, std::shared_ptr<WindowPort> view);
  void SetTickHandler(UiLoop::Task tick);

  std::string AddressText() override;
  void SetStatusText(const std::string& text) override;
  void SetLabel(InfoLabel label, const std::string& text) override;
  void ClearRows() override;
  int AppendRow(const std::string& number) override;
  void SetCell(int row, int column, const std::string& text) override;
  void SetStartEnabled(bool enabled) override;
  void SetTimerPeriod(int milliseconds) override;
  void ShowMessage(const std::string& text, const std::string& caption, int flags) override;
  void ProcessPendingMessages() override {}
  void RequestTick() override;

  void PictureStarted(int32_t number, int attempt) override;
  void PictureFinished(const PictureRecord& record) override;
  // Straight to the view on the download thread (it must return at once), then
  // to the progress hook.
  void ProgressChanged() override;
  void RunFinished(const ArticleRecord& article) override;
  void PageFailed(const std::string& reason) override;
  void Notice(const std::string& text) override;

  // Called on the download thread after every ProgressChanged; set once before
  // any worker thread can call in.
  void SetProgressHook(std::function<void()> hook) { progressHook_ = std::move(hook); }
  // Waits until `count` runs have ended (RunFinished or PageFailed has reached
  // the view) or `timeout` has passed; true when they have.
  bool WaitForRunsEnded(int count, std::chrono::milliseconds timeout);
  int RunsEnded() const;

 private:
  void NoteRunEnded();

  std::shared_ptr<UiLoop> loop_;
  std::shared_ptr<WindowPort> view_;
  UiLoop::Task tick_;
  std::function<void()> progressHook_;
  mutable std::mutex endMutex_;
  std::condition_variable ended_;
  int runsEnded_ = 0;
};

}  // namespace yj
