// How long the window takes to appear, for the start-up benchmark.
//
// With YUNJING_START_REPORT set, the program writes to standard error, at a few
// marks and at the window's first expose, the milliseconds since the process
// began and the processor time it has used ("yunjing-start exposed <ms> cpu
// <ms>"); with YUNJING_START_REPORT=quit it then ends at once. Without the
// variable nothing is measured or written.
#pragma once

#include <QObject>

class QWidget;

namespace yj {

inline constexpr const char* kStartReportVariable = "YUNJING_START_REPORT";

class StartReport : public QObject {
 public:
  StartReport();

  void Mark(const char* what) const;
  // Reports the first time `window` is exposed on screen.
  void WatchFirstExpose(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool enabled_ = false;
  bool quitWhenShown_ = false;
};

// Milliseconds since the process was started by the kernel.
double MillisecondsSinceProcessStart();

}  // namespace yj
