/*
 * Runs queued tasks and one periodic timer on the thread that calls Run, all under mutex_, which
 * guards the queue, the stopped flag and the timer fields. Post only queues, while Invoke queues
 * and then blocks until its task has run or been dropped. LoopWindowPort sends each view call
 * through Invoke so the view is touched only on the loop thread, except ProgressChanged, which
 * calls the view directly. Each ended run raises a counter under endMutex_ that WaitForRunsEnded
 * waits on.
 */
#include "program/ui_loop.h"

#include "program/completion.h"

namespace yj {

void UiLoop::Run() {
  std::unique_lock lock(mutex_);
  // Before Run sets this, the id is the default one, which matches no thread, so Invoke from any
  // thread queues its task and waits.
  loopThread_ = std::this_thread::get_id();
  while (!stopped_) {
    // Queued tasks go before timer ticks, so a steady stream of tasks delays the tick.
    if (!tasks_.empty()) {
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      task = nullptr;  // destroy it (and signal its waiter) before taking the lock
      lock.lock();
      continue;
    }
    if (periodMs_ > 0) {
      if (std::chrono::steady_clock::now() >= nextTick_) {
        // The next deadline counts from now, not from the missed one, so late ticks never run in a
        // burst: with period 500 and a tick at 1200 for deadline 1000, the next is due at 1700.
        nextTick_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs_);
        // A copy, so a SetTimer call inside the tick can replace tick_ safely while this one runs.
        Task tick = tick_;
        lock.unlock();
        if (tick) tick();
        lock.lock();
        continue;
      }
      wake_.wait_until(lock, nextTick_);
    } else {
      wake_.wait(lock);
    }
  }
  // Dropped tasks are destroyed after unlocking, so releasing them, which wakes their Invoke
  // callers, happens without mutex_ held.
  std::deque<Task> dropped;
  dropped.swap(tasks_);
  lock.unlock();
  dropped.clear();
}

void UiLoop::Quit() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  wake_.notify_all();
}

bool UiLoop::Stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

void UiLoop::Post(Task task) {
  std::lock_guard lock(mutex_);
  // After Quit a posted task is discarded without running.
  if (stopped_) return;
  tasks_.push_back(std::move(task));
  wake_.notify_all();
}

void UiLoop::Invoke(Task task) {
  if (OnLoopThread()) {
    task();
    return;
  }
  auto completion = std::make_shared<Completion>();
  {
    // A task dropped by a stopping loop releases the waiter as well.
    std::shared_ptr<void> signal = Completion::SignalOnRelease(completion);
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    tasks_.push_back([task = std::move(task), signal] { task(); });
    wake_.notify_all();
  }
  // Waits only after the local signal has left scope, so the queued copy alone keeps the waiter
  // pending.
  completion->Wait();
}

void UiLoop::SetTimer(int periodMs, Task tick) {
  std::lock_guard lock(mutex_);
  periodMs_ = periodMs;
  tick_ = std::move(tick);
  // The deadline is set even for period 0; Run ignores it then.
  nextTick_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs);
  wake_.notify_all();
}

bool UiLoop::OnLoopThread() const {
  std::lock_guard lock(mutex_);
  return loopThread_ == std::this_thread::get_id();
}

LoopWindowPort::LoopWindowPort(std::shared_ptr<UiLoop> loop, std::shared_ptr<WindowPort> view)
    : loop_(std::move(loop)), view_(std::move(view)) {}

void LoopWindowPort::SetTickHandler(UiLoop::Task tick) {
  tick_ = std::move(tick);
}

std::string LoopWindowPort::AddressText() {
  std::string text;
  // Capturing locals by reference works because Invoke returns only after the task ran or was
  // dropped; when dropped, the text stays empty.
  loop_->Invoke([&] { text = view_->AddressText(); });
  return text;
}

void LoopWindowPort::SetStatusText(const std::string& text) {
  loop_->Invoke([&] { view_->SetStatusText(text); });
}

void LoopWindowPort::SetLabel(InfoLabel label, const std::string& text) {
  loop_->Invoke([&] { view_->SetLabel(label, text); });
}

void LoopWindowPort::ClearRows() {
  loop_->Invoke([&] { view_->ClearRows(); });
}

int LoopWindowPort::AppendRow(const std::string& number) {
  int row = -1;
  // Stays -1 when the loop has stopped and the task never ran.
  loop_->Invoke([&] { row = view_->AppendRow(number); });
  return row;
}

void LoopWindowPort::SetCell(int row, int column, const std::string& text) {
  loop_->Invoke([&] { view_->SetCell(row, column, text); });
}

void LoopWindowPort::SetStartEnabled(bool enabled) {
  loop_->Invoke([&] { view_->SetStartEnabled(enabled); });
}

void LoopWindowPort::SetTimerPeriod(int milliseconds) {
  loop_->Invoke([&] {
    view_->SetTimerPeriod(milliseconds);
    // Runs on the loop thread; SetTimer can take mutex_ because Run released it before calling the
    // task.
    loop_->SetTimer(milliseconds, tick_);
  });
}

void LoopWindowPort::ShowMessage(const std::string& text, const std::string& caption, int flags) {
  loop_->Invoke([&] { view_->ShowMessage(text, caption, flags); });
}

void LoopWindowPort::RequestTick() {
  if (tick_) loop_->Post(tick_);
}

}  // namespace yj

namespace yj {

void LoopWindowPort::PictureStarted(int32_t number, int attempt) {
  loop_->Invoke([&] { view_->PictureStarted(number, attempt); });
}

void LoopWindowPort::PictureFinished(const PictureRecord& record) {
  loop_->Invoke([&] { view_->PictureFinished(record); });
}

void LoopWindowPort::ProgressChanged() {
  // Runs on the calling download thread without the loop.
  view_->ProgressChanged();
  if (progressHook_) progressHook_();
}

void LoopWindowPort::RunFinished(const ArticleRecord& article) {
  loop_->Invoke([&] { view_->RunFinished(article); });
  // Counted only after Invoke returns, so waiters see the run end after the view has it.
  NoteRunEnded();
}

void LoopWindowPort::PageFailed(const std::string& reason) {
  loop_->Invoke([&] { view_->PageFailed(reason); });
  NoteRunEnded();
}

void LoopWindowPort::Notice(const std::string& text) {
  loop_->Invoke([&] { view_->Notice(text); });
}

void LoopWindowPort::NoteRunEnded() {
  {
    std::lock_guard lock(endMutex_);
    ++runsEnded_;
    ended_.notify_all();
  }
  if (progressHook_) progressHook_();  // a last redraw of the progress display
}

bool LoopWindowPort::WaitForRunsEnded(int count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(endMutex_);
  // The predicate covers spurious wakeups; false means the timeout passed with fewer than `count`
  // ended runs.
  return ended_.wait_for(lock, timeout, [&] { return runsEnded_ >= count; });
}

int LoopWindowPort::RunsEnded() const {
  std::lock_guard lock(endMutex_);
  return runsEnded_;
}

}  // namespace yj
