#include "app/window_main.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/main_window.h"
#include "app/program.h"

namespace yj {
namespace {

constexpr const char* kCjkFontFamily = "Noto Sans CJK SC";
constexpr int kFontPixelSize = 12;

// Runs a function when the scope it belongs to ends.
template <typename Function>
class ScopeExit {
 public:
  explicit ScopeExit(Function function) : function_(std::move(function)) {}
  ~ScopeExit() { function_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Function function_;
};

// A font that has the Chinese characters, when one is installed.
void UseCjkFont() {
  const QString family = QString::fromLatin1(kCjkFontFamily);
  if (!QFontDatabase::families().contains(family)) return;
  QFont font(family);
  font.setPixelSize(kFontPixelSize);
  QApplication::setFont(font);
}

}  // namespace

int RunWindow(int argc, char** argv) {
  const std::string directory = ProgramDirectory();
  std::error_code ignored;  // nothing depends on it: article folders go by the base directory
  if (!directory.empty()) std::filesystem::current_path(directory, ignored);
  std::shared_ptr<ProgramState> state = CreateGlobals();
  int exitCode = 0;
  bool workersRemain = false;
  {
    // Declared first, so it runs last: after the window and the application are gone.
    ScopeExit destroyGlobals([&] { workersRemain = !DestroyGlobals(state); });
    state->winsockSession.Start();  // its result shows only as failing downloads

    QApplication app(argc, argv);
    UseCjkFont();
    MainWindow window(state);
    window.show();
    exitCode = app.exec();
  }
  if (workersRemain) {
    // A harvest or a download is still running. It holds the state and the window
    // port, which are safe without the window, but returning from main would run
    // the destructors of the constants it reads; end the process here instead.
    std::fflush(nullptr);
    std::_Exit(exitCode);
  }
  return exitCode;
}

}  // namespace yj
