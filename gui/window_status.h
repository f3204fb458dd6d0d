// 状态条1 with what the window adds beside its fixed part 0: a progress bar for
// the picture now arriving with an n/N count, how many articles wait in the
// queue ("排队：2篇"), and a detail text (where the files go, why a page failed,
// a notice), shortened to fit.
//
// Part 0 is 480 pixels wide, wider than the window, so the status
// bar's layout cannot put anything to its right that would still be seen. The
// additions therefore lie over the part's unused right-hand side: from the end of
// its text to the bar's visible edge. UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace yj {

class StatusLine : public QObject {
  Q_OBJECT

 public:
  explicit StatusLine(QStatusBar* bar);

  QLabel* Part() const { return part_; }  // part 0, "就绪！" at start
  QLabel* Detail() const { return detail_; }
  QProgressBar* Progress() const { return progress_; }
  QLabel* Count() const { return count_; }
  QLabel* Queued() const { return queued_; }

  // The part's text; the additions move to stay clear of it.
  void SetPartText(const QString& text);
  // Shown whole when it fits, else shortened in the middle; the whole text is
  // the tool tip. An empty text removes it.
  void SetDetail(const QString& text);
  QString DetailText() const { return detailText_; }
  // Picture `number` of `count` has `received` of `total` bytes; a total of 0 or
  // less is not known yet and shows a busy bar.
  void ShowProgress(int32_t number, int32_t count, int64_t received, int64_t total);
  void ClearProgress();
  // "排队：N篇" while N articles wait; nothing when none does.
  void SetQueued(int count);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Relayout();

  QStatusBar* const bar_;
  QLabel* part_ = nullptr;
  QLabel* detail_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* queued_ = nullptr;
  QString detailText_;
};

}  // namespace yj
