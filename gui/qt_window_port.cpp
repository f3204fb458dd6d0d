/*
 * Carries the calls of the harvest and the download queue onto the main window's UI thread. Most
 * calls go through Invoke. Invoke runs a task at once on the UI thread; from any other thread it
 * posts the task and blocks until the task has run or been dropped. Detach nulls the window
 * pointer under the mutex, and calls then do nothing. Progress news only sets an atomic flag, and
 * RequestTick posts without waiting.
 */
#include "gui/qt_window_port.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "gui/window_rows.h"
#include "gui/window_status.h"
#include "program/completion.h"

namespace yj {
namespace {

// Only the bits under 0xF0 choose the icon, and other bits are ignored. For example, flags 0x30
// gives 48 and a warning icon, and a value not listed gives no icon.
QMessageBox::Icon IconOfFlags(int flags) {
  switch (flags & 0xF0) {
    case 16:
      return QMessageBox::Critical;
    case 32:
      return QMessageBox::Question;
    case 48:
      return QMessageBox::Warning;
    case 64:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

void ShowMessageBox(const QString& text, const QString& caption, int flags) {
  QMessageBox box(IconOfFlags(flags), caption, text, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

QtWindowPort::QtWindowPort(MainWindow* window) : uiThread_(window->thread()), window_(window) {}

void QtWindowPort::SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard lock(mutex_);
  messageBoxHandler_ = std::move(handler);
}

void QtWindowPort::Detach() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
}

MainWindow* QtWindowPort::CurrentWindow() {
  std::lock_guard lock(mutex_);
  return window_;
}

void QtWindowPort::Invoke(const std::function<void(MainWindow&)>& task) {
  std::unique_lock lock(mutex_);
  // The window is read under the lock. A detached port returns before running anything, so callers
  // keep their default values.
  MainWindow* window = window_;
  if (window == nullptr) return;
  if (QThread::currentThread() == uiThread_) {
    // The lock is released before the task runs, because tasks such as ShowMessage take the same
    // mutex again.
    lock.unlock();
    task(*window);
    return;
  }
  // The completion is signalled when the last copy of `release` goes, which happens once the
  // posted lambda has run or been discarded. So the waiter cannot hang on a task that will never
  // run.
  auto completion = std::make_shared<Completion>();
  {
    // The window's destruction drops what is still queued for it, releasing the waiter.
    std::shared_ptr<void> release = Completion::SignalOnRelease(completion);
    // Posted while holding the lock: Detach cannot slip in between.
    QMetaObject::invokeMethod(
        window,
        [this, &task, release] {
          // The window is checked again on the UI thread, because Detach may have run after
          // posting. Capturing `task` by reference holds only because the caller waits below.
          if (MainWindow* current = CurrentWindow()) task(*current);
        },
        Qt::QueuedConnection);
  }
  lock.unlock();
  if (postedHook_) postedHook_();
  completion->Wait();
}

std::string QtWindowPort::AddressText() {
  std::string text;
  Invoke([&](MainWindow& window) { text = ToText(window.StartAddress()); });
  return text;
}

void QtWindowPort::SetStatusText(const std::string& text) {
  Invoke([&](MainWindow& window) { window.Status().SetPartText(ToQString(text)); });
}

void QtWindowPort::SetLabel(InfoLabel label, const std::string& text) {
  Invoke([&](MainWindow& window) {
    if (QLabel* widget = window.InfoLabelWidget(label)) widget->setText(ToQString(text));
  });
}

void QtWindowPort::ClearRows() {
  Invoke([](MainWindow& window) { window.PictureList()->clear(); });
}

int QtWindowPort::AppendRow(const std::string& number) {
  // Stays -1 when the window has gone and the task never ran.
  int row = -1;
  Invoke([&](MainWindow& window) {
    QTreeWidget* list = window.PictureList();
    auto* item = new QTreeWidgetItem(QStringList{ToQString(number)});
    list->addTopLevelItem(item);
    row = list->indexOfTopLevelItem(item);
    window.Rows().MarkAppended(row);
  });
  return row;
}

void QtWindowPort::SetCell(int row, int column, const std::string& text) {
  Invoke([&](MainWindow& window) {
    QTreeWidget* list = window.PictureList();
    QTreeWidgetItem* item = list->topLevelItem(row);
    // A row or column outside the list is ignored, not created.
    if (item == nullptr || column < 0 || column >= list->columnCount()) return;
    item->setText(column, ToQString(text));
  });
}

void QtWindowPort::SetStartEnabled(bool enabled) {
  Invoke([&](MainWindow& window) { window.StartButton()->setEnabled(enabled); });
}

void QtWindowPort::SetTimerPeriod(int milliseconds) {
  Invoke([&](MainWindow& window) {
    // Zero or a negative period stops the timer; any other value restarts it with that period.
    if (milliseconds <= 0) {
      window.Timer()->stop();
    } else {
      window.Timer()->start(milliseconds);
    }
  });
}

void QtWindowPort::ShowMessage(const std::string& text, const std::string& caption, int flags) {
  Invoke([&](MainWindow&) {
    // The handler is copied under the lock and called outside it, so a modal box does not hold the
    // mutex.
    MessageBoxHandler handler;
    {
      std::lock_guard lock(mutex_);
      handler = messageBoxHandler_;
    }
    if (!handler) handler = ShowMessageBox;
    handler(ToQString(text), ToQString(caption), flags);
  });
}

void QtWindowPort::ProcessPendingMessages() {
  MainWindow* window = CurrentWindow();
  if (window != nullptr && QThread::currentThread() == uiThread_) {
    QCoreApplication::processEvents();
  }
}

void QtWindowPort::RequestTick() {
  std::lock_guard lock(mutex_);
  if (window_ == nullptr) return;
  QMetaObject::invokeMethod(
      window_,
      [self = weak_from_this()] {
        if (auto port = self.lock()) {
          if (MainWindow* window = port->CurrentWindow()) window->OnTimerTick();
        }
      },
      Qt::QueuedConnection);
}

void QtWindowPort::PictureStarted(int32_t number, int attempt) {
  Invoke([&](MainWindow& window) { window.OnPictureStarted(number, attempt); });
}

void QtWindowPort::PictureFinished(const PictureRecord& record) {
  Invoke([&](MainWindow& window) { window.OnPictureFinished(record); });
}

void QtWindowPort::ProgressChanged() {
  // Never waits for the UI thread; TakeProgressNews reads and clears the flag.
  progressNews_.store(true, std::memory_order_release);
}

void QtWindowPort::RunFinished(const ArticleRecord& article) {
  Invoke([&](MainWindow& window) { window.OnRunFinished(article); });
}

void QtWindowPort::PageFailed(const std::string& reason) {
  Invoke([&](MainWindow& window) { window.OnPageFailed(reason); });
}

void QtWindowPort::Notice(const std::string& text) {
  Invoke([&](MainWindow& window) { window.OnNotice(text); });
}

}  // namespace yj
