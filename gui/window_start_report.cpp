#include "gui/window_start_report.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace yj {

double MillisecondsSinceProcessStart() {
  // Field 22 of /proc/self/stat: the start time in clock ticks since boot, on
  // the same clock as CLOCK_BOOTTIME.
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  const size_t afterName = line.rfind(')');
  if (afterName == std::string::npos) return -1;
  std::istringstream fields(line.substr(afterName + 2));
  std::string field;
  for (int index = 3; index <= 22 && fields >> field; ++index) {
  }
  const double startTicks = std::strtod(field.c_str(), nullptr);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
  return nowMs - startTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

StartReport::StartReport() {
  const char* value = std::getenv(kStartReportVariable);
  enabled_ = value != nullptr && *value != '\0';
  quitWhenShown_ = enabled_ && std::strcmp(value, "quit") == 0;
  Mark("main");
}

void StartReport::Mark(const char* what) const {
  if (!enabled_) return;
  // Wall time says what the user waits; processor time what the program itself
  // spends, which a busy machine hardly changes.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  std::fprintf(stderr, "yunjing-start %s %.1f cpu %.1f\n", what, MillisecondsSinceProcessStart(),
               cpuMs);
}

void StartReport::WatchFirstExpose(QWidget& window) {
  if (!enabled_) return;
  window.winId();  // creates the native window, so its expose can be watched
  if (QWindow* handle = window.windowHandle()) handle->installEventFilter(this);
}

bool StartReport::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose) {
    auto* window = static_cast<QWindow*>(watched);
    if (window->isExposed()) {
      window->removeEventFilter(this);
      Mark("exposed");
      std::fflush(stderr);
      // Let the first paint reach the screen before leaving.
      if (quitWhenShown_)
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace yj
