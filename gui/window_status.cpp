/*
 * Lays extra widgets over the unused right side of status part 0. The constructor adds the part
 * label to the bar and creates four hidden children of the bar that the bar's layout does not
 * place. Each setter stores its value, then calls Relayout. Relayout works leftward from the bar's
 * edge: first the count and progress bar, then the queue label, and the detail gets whatever is
 * left after the part's text. The event filter on the bar and the part runs Relayout again when
 * either resizes, moves, shows or changes font.
 */
#include "gui/window_status.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

namespace yj {
namespace {

constexpr int kPartWidth = 480;  // part 0 of the status bar
constexpr int kGap = 8;
constexpr int kProgressWidth = 72;
constexpr int kProgressSteps = 1000;  // the bar counts in thousandths: totals may pass 2 GiB

}  // namespace

StatusLine::StatusLine(QStatusBar* bar) : QObject(bar), bar_(bar) {
  // One part, 480 pixels wide: wider than the window, so the bar shows what fits.
  part_ = new QLabel(QStringLiteral("就绪！"));
  part_->setObjectName(QStringLiteral("状态条1.0"));
  part_->setMinimumWidth(kPartWidth);
  bar_->addWidget(part_);

  // Parented to the bar but never added with addWidget, so only Relayout sets where these sit.
  detail_ = new QLabel(bar_);
  detail_->setObjectName(QStringLiteral("状态条1.详情"));
  detail_->setForegroundRole(QPalette::PlaceholderText);
  progress_ = new QProgressBar(bar_);
  progress_->setObjectName(QStringLiteral("状态条1.进度"));
  progress_->setFormat(QStringLiteral("%p%"));
  progress_->setAlignment(Qt::AlignCenter);
  count_ = new QLabel(bar_);
  count_->setObjectName(QStringLiteral("状态条1.计数"));
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  queued_ = new QLabel(bar_);
  queued_->setObjectName(QStringLiteral("状态条1.排队"));
  queued_->setToolTip(QStringLiteral("单击查看排队的文章"));
  queued_->setCursor(Qt::PointingHandCursor);
  for (QWidget* widget : {static_cast<QWidget*>(detail_), static_cast<QWidget*>(progress_),
                          static_cast<QWidget*>(count_), static_cast<QWidget*>(queued_)}) {
    widget->hide();
  }
  bar_->installEventFilter(this);
  part_->installEventFilter(this);
}

void StatusLine::SetPartText(const QString& text) {
  part_->setText(text);
  Relayout();
}

void StatusLine::SetDetail(const QString& text) {
  detailText_ = text;
  detail_->setToolTip(text);
  Relayout();
}

void StatusLine::ShowProgress(int32_t number, int32_t count, int64_t received, int64_t total) {
  if (total > 0) {
    progress_->setRange(0, kProgressSteps);
    // Clamping keeps the value within 0 to 1000: 1.5 MB of 3 MB gives 500, and an overshoot such
    // as 4 MB of 3 MB shows 1000.
    const int64_t part = std::clamp<int64_t>(received, 0, total);
    // Widened: bytes times steps would overflow 64 bits for totals past 9 PB.
    progress_->setValue(static_cast<int>(static_cast<__int128>(part) * kProgressSteps / total));
    progress_->setTextVisible(true);
    progress_->setToolTip(QStringLiteral("%1 / %2").arg(received).arg(total));
  } else {
    // A 0..0 range makes QProgressBar show a busy indicator; the tool tip shows the bytes
    // received, with a negative count shown as 0.
    progress_->setRange(0, 0);  // busy: the size is not known yet
    progress_->setTextVisible(false);
    progress_->setToolTip(QString::number(std::max<int64_t>(received, 0)));
  }
  count_->setText(QStringLiteral("%1/%2").arg(number).arg(count));
  progress_->show();
  count_->show();
  Relayout();
}

void StatusLine::ClearProgress() {
  progress_->hide();
  count_->hide();
  progress_->reset();
  count_->clear();
  Relayout();
}

void StatusLine::SetQueued(int count) {
  queued_->setText(count > 0 ? QStringLiteral("排队：%1篇").arg(count) : QString());
  queued_->setVisible(count > 0);
  Relayout();
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((watched == bar_ || watched == part_) &&
      (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show ||
       type == QEvent::FontChange)) {
    Relayout();
  }
  return QObject::eventFilter(watched, event);
}

void StatusLine::Relayout() {
  // In the bar's coordinates: from just after the part's text to the bar's edge.
  const QFontMetrics metrics(part_->font());
  const QRect partBox = part_->geometry();
  // The text's end in bar coordinates: the part's position, plus its contents offset, plus the
  // text's advance.
  const int textEnd =
      partBox.x() + part_->contentsRect().x() + metrics.horizontalAdvance(part_->text());
  int left = textEnd + kGap;
  int right = bar_->contentsRect().right() - 2;
  const int top = partBox.y();
  const int height = partBox.height();

  if (!progress_->isHidden()) {
    const int countWidth = QFontMetrics(count_->font()).horizontalAdvance(count_->text()) + 2;
    // right is an inclusive pixel, hence +1: with right = 400 and countWidth = 30, the count
    // covers 371 to 400.
    count_->setGeometry(right - countWidth + 1, top, countWidth, height);
    right -= countWidth + kGap / 2;
    // The bar is at most 14 pixels tall and centred: in a 20-pixel row it is 14 tall, starting 3
    // pixels down.
    const int barHeight = std::min(height - 4, 14);
    progress_->setGeometry(right - kProgressWidth + 1, top + (height - barHeight) / 2,
                           kProgressWidth, barHeight);
    right -= kProgressWidth + kGap;
    // Raised so they paint over part_, which lies beneath them.
    progress_->raise();
    count_->raise();
  }
  if (!queued_->isHidden()) {
    const int queuedWidth = QFontMetrics(queued_->font()).horizontalAdvance(queued_->text()) + 2;
    queued_->setGeometry(right - queuedWidth + 1, top, queuedWidth, height);
    right -= queuedWidth + kGap;
    queued_->raise();
  }

  const int width = right - left + 1;
  // The detail is hidden when empty or when the space left is narrower than four ellipses.
  // detailText_ is kept, so a later Relayout with more room shows it again.
  if (detailText_.isEmpty() || width < metrics.horizontalAdvance(QStringLiteral("…")) * 4) {
    detail_->hide();
    return;
  }
  // Elided in the middle so that both the start and the end of a long path stay visible.
  detail_->setText(QFontMetrics(detail_->font()).elidedText(detailText_, Qt::ElideMiddle, width));
  detail_->setGeometry(left, top, width, height);
  detail_->show();
  detail_->raise();
}

}  // namespace yj
