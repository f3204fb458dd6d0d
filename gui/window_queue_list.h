// The small window that lists the articles waiting in the queue, beside the main
// window so that it covers none of its controls: one row per address in queue
// order, 移除 takes the selected ones out (so does the Delete key), 全部清除 empties
// the queue. It only shows and asks; the main window owns the queue. UI thread only.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QListWidget;
class QPushButton;

namespace yj {

class QueueListWindow : public QWidget {
  Q_OBJECT

 public:
  // `onRemove` gets the rows to take out, highest first; `onClear` empties the queue.
  QueueListWindow(QWidget* owner, std::function<void(QList<int> rows)> onRemove,
                  std::function<void()> onClear);

  void ShowWaiting(const QStringList& addresses);
  // Opens beside `owner`'s frame: to its right when the screen has room, else to
  // its left, else in the screen's bottom right-hand corner.
  void ShowBeside(const QWidget& owner);

  QListWidget* List() const { return list_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* ClearButton() const { return clear_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RemoveSelected();

  QListWidget* list_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* clear_ = nullptr;
  std::function<void(QList<int>)> onRemove_;
  std::function<void()> onClear_;
};

}  // namespace yj
