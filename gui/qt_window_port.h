// The window as the harvest and the download queue see it.
//
// Qt widgets may only be touched on the UI thread. A call made there runs at
// once; a call from any other thread is posted to the UI thread and the caller
// waits until it has run, so calls take effect in the order issued. Once the
// window has gone (Detach), every call returns at once with a default value, and
// a call still waiting for the UI thread is released.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "program/window_port.h"

class QThread;

namespace yj {

class MainWindow;

class QtWindowPort : public WindowPort, public std::enable_shared_from_this<QtWindowPort> {
 public:
  // Shows a message box; runs on the UI thread and returns when the box is closed.
  using MessageBoxHandler =
      std::function<void(const QString& text, const QString& caption, int flags)>;

  explicit QtWindowPort(MainWindow* window);

  // Replaces the message box (an empty handler restores it).
  void SetMessageBoxHandler(MessageBoxHandler handler);
  // The window is going away; called by it on the UI thread.
  void Detach();

  std::string AddressText() override;
  void SetStatusText(const std::string& text) override;
  void SetLabel(InfoLabel label, const std::string& text) override;
  void ClearRows() override;
  int AppendRow(const std::string& number) override;  // -1 once the window has gone
  void SetCell(int row, int column, const std::string& text) override;
  void SetStartEnabled(bool enabled) override;
  void SetTimerPeriod(int milliseconds) override;
  void ShowMessage(const std::string& text, const std::string& caption, int flags) override;
  void ProcessPendingMessages() override;
  void RequestTick() override;

  void PictureStarted(int32_t number, int attempt) override;
  void PictureFinished(const PictureRecord& record) override;
  // Only notes the news; the window's progress timer picks it up (TakeProgressNews).
  void ProgressChanged() override;
  void RunFinished(const ArticleRecord& article) override;
  void PageFailed(const std::string& reason) override;
  void Notice(const std::string& text) override;

  // True when a download's counters have moved since the last call (UI thread).
  bool TakeProgressNews() { return progressNews_.exchange(false, std::memory_order_acq_rel); }

  // Test hook: called on the calling thread once a call from another thread has
  // been posted to the UI thread, before the caller starts waiting for it.
  void SetPostedHookForTesting(std::function<void()> hook) { postedHook_ = std::move(hook); }

 private:
  // Runs `task` on the UI thread with the window and waits for it. Does nothing
  // when the window has gone or goes before the task could run.
  void Invoke(const std::function<void(MainWindow&)>& task);
  MainWindow* CurrentWindow();

  QThread* const uiThread_;  // the thread the window lives on
  std::mutex mutex_;
  MainWindow* window_;  // null once detached
  MessageBoxHandler messageBoxHandler_;
  std::atomic<bool> progressNews_{false};
  std::function<void()> postedHook_;
};

// The box ShowMessage uses unless replaced: text, caption and the icon the flags
// name (16 stop, 48 exclamation, 32 question, 64 information), one OK button,
// application-modal and without a parent window.
void ShowMessageBox(const QString& text, const QString& caption, int flags);

}  // namespace yj
