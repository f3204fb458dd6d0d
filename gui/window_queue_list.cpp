/*
 * A tool window for the queue. ShowWaiting refills the list from the queue's addresses. The 移除
 * button and the Delete key both hand the selected row indices to onRemove_, and 全部清除 calls
 * onClear_. The window never edits its own rows: they change only when ShowWaiting is called
 * again.
 */
#include "gui/window_queue_list.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace yj {
namespace {

constexpr int kGap = 8;
constexpr int kWidth = 340;
constexpr int kHeight = 220;

}  // namespace

QueueListWindow::QueueListWindow(QWidget* owner, std::function<void(QList<int>)> onRemove,
                                 std::function<void()> onClear)
    : QWidget(owner, Qt::Tool), onRemove_(std::move(onRemove)), onClear_(std::move(onClear)) {
  setObjectName(QStringLiteral("排队列表"));
  setWindowTitle(QStringLiteral("排队的文章"));
  list_ = new QListWidget(this);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setTextElideMode(Qt::ElideMiddle);
  remove_ = new QPushButton(QStringLiteral("移除"), this);
  clear_ = new QPushButton(QStringLiteral("全部清除"), this);
  remove_->setAutoDefault(false);
  clear_->setAutoDefault(false);
  connect(remove_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
  connect(clear_, &QPushButton::clicked, this, [this] { onClear_(); });
  connect(list_, &QListWidget::itemSelectionChanged, this,
          [this] { remove_->setEnabled(!list_->selectedItems().isEmpty()); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(remove_);
  buttons->addWidget(clear_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kGap, kGap, kGap, kGap);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  resize(kWidth, kHeight);
  // Starting empty leaves both buttons disabled: 移除 until something is selected, 全部清除 until there
  // are addresses.
  ShowWaiting({});
}

void QueueListWindow::ShowWaiting(const QStringList& addresses) {
  list_->clear();
  for (int i = 0; i < addresses.size(); ++i) {
    // Rows are numbered from 1, so the third address reads "3. <address>". The tool tip holds the
    // bare address in full, where the row itself may be elided in the middle.
    auto* item = new QListWidgetItem(QStringLiteral("%1. %2").arg(i + 1).arg(addresses[i]));
    item->setToolTip(addresses[i]);
    list_->addItem(item);
  }
  // clear() has dropped any selection, so 移除 stays off until the user selects a row again.
  remove_->setEnabled(false);
  clear_->setEnabled(!addresses.isEmpty());
}

void QueueListWindow::ShowBeside(const QWidget& owner) {
  const QRect frame = owner.frameGeometry();
  const QScreen* screen =
      owner.screen() != nullptr ? owner.screen() : QGuiApplication::primaryScreen();
  const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
  // QRect::right() is the last pixel inside the frame, so +1 is the first pixel past it. Example:
  // a frame ending at 1000 gives x = 1009, and the window reaches 1348.
  QPoint place(frame.right() + 1 + kGap, frame.top());
  // If that 1348 passes a screen right edge of 1279, the window moves to the left side, to
  // frame.left() - 8 - 340.
  if (room.isValid() && place.x() + width() > room.right()) {
    place.setX(frame.left() - kGap - width());
    // No room on either side (a maximised window): the bottom right-hand corner,
    // far from the controls of the window's top left-hand corner.
    if (place.x() < room.left()) {
      place = QPoint(room.right() - width() - kGap, room.bottom() - height() - kGap);
    }
  }
  move(place);
  show();
  raise();
}

void QueueListWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    RemoveSelected();
    return;
  }
  QWidget::keyPressEvent(event);
}

void QueueListWindow::RemoveSelected() {
  QList<int> rows;
  for (const QListWidgetItem* item : list_->selectedItems()) rows.append(list_->row(item));
  if (rows.isEmpty()) return;
  // Highest first: removing rows 1 and 4 arrives as 4 then 1, so taking rows out one by one in
  // that order never shifts an index that has not yet been used.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  onRemove_(rows);
}

}  // namespace yj
