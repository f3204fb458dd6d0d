#include "gui/window_main.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "gui/main_window.h"
#include "gui/window_start_report.h"
#include "program/config_file.h"
#include "program/program.h"

namespace yj {
namespace {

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

// A font that has the Chinese characters. Named, not looked up: listing the
// installed families makes Qt load every font file's description, which costs
// more than everything else at start-up together; fontconfig substitutes a
// fallback when the family is missing.
void UseCjkFont() {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(kFontPixelSize);
  QApplication::setFont(font);
}

// The sizes a window manager shows for a window. Every size given goes to the X
// server as raw pixels at start-up (256 x 256 alone is 256 KiB); launchers and
// docks take the large ones from the installed icon theme instead.
QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) {
    icon.addFile(QStringLiteral(":/icons/yunjing-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

int RunWindow(int argc, char** argv) {
  StartReport report;  // YUNJING_START_REPORT: when the window first showed
  const std::filesystem::path directory = ProgramDirectory();
  std::error_code ignored;  // nothing depends on it: article folders go by the base directory
  if (!directory.empty()) std::filesystem::current_path(directory, ignored);
  std::shared_ptr<ProgramState> state = CreateGlobals();
  int exitCode = 0;
  bool workersRemain = false;
  {
    // Declared first, so it runs last: after the window and the application are gone.
    ScopeExit destroyGlobals([&] { workersRemain = !DestroyGlobals(state); });
    state->winsockSession.Start();  // its result shows only as failing downloads

    // The window program is started by `yunjing`: desktops match the window to
    // the menu entry by this name, not by the helper's file name.
    QApplication::setApplicationName(QStringLiteral("yunjing"));
    QApplication::setDesktopFileName(QStringLiteral("yunjing"));
    QApplication app(argc, argv);
    report.Mark("application");
    QApplication::setWindowIcon(ProgramIcon());
    UseCjkFont();
    state->baseDirectory = WindowSaveDirectory(
        directory,
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString());
    // The user's configuration file names the save folder and the proxy for the
    // command line and the window alike.
    const WindowConfig config = ReadWindowConfig();
    if (!config.problem.empty()) std::fprintf(stderr, "yunjing: %s\n", config.problem.c_str());
    if (config.directory) {
      // Made when missing, as the command line does; a failure shows at Start.
      std::filesystem::create_directories(*config.directory, ignored);
      state->baseDirectory = *config.directory;
    }
    if (config.proxy) state->network.proxy = *config.proxy;
    state->writeAlbum = true;  // the window's rows and status bar open the run's album
    MainWindow window(state);
    window.RememberGeometry();  // the size and place the user left it at
    report.Mark("window");
    report.WatchFirstExpose(window);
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
