/*
 * Hands the command line over to the separate window program. It checks that a display is
 * configured, looks for an executable window program beside the running binary or under its
 * relative libexec path, exports the binary's directory in an environment variable, and replaces
 * this process with execv. Each failure prints a reason on err and returns kExitBadAddress.
 */
#include "cli/window_launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "cli/options.h"
#include "program/program.h"

#ifndef YUNJING_WINDOW_PROGRAM
#define YUNJING_WINDOW_PROGRAM "yunjing-window"
#endif
#ifndef YUNJING_WINDOW_FROM_BINDIR
#define YUNJING_WINDOW_FROM_BINDIR "../libexec/yunjing"
#endif

namespace yj {
namespace {

namespace fs = std::filesystem;

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset.
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<fs::path> FindWindowProgram(const fs::path& programDirectory) {
  for (const fs::path& candidate :
       {programDirectory / YUNJING_WINDOW_PROGRAM,
        programDirectory / YUNJING_WINDOW_FROM_BINDIR / YUNJING_WINDOW_PROGRAM}) {
    // The first executable candidate wins, and lexically_normal folds the ".." of the installed
    // path.
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
  }
  return std::nullopt;
}

bool DisplayAvailable() {
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

int StartWindowProgram(int argc, char** argv, std::FILE* err) {
  if (!DisplayAvailable()) {
    std::fputs(
        "yunjing: 没有可用的显示（未设置 DISPLAY 或 WAYLAND_DISPLAY），无法打开窗口。\n"
        "不用窗口保存文章：yunjing [选项] 地址…（yunjing --help 列出选项）\n",
        err);
    return kExitBadAddress;
  }
  const fs::path directory = ExecutableDirectory();
  const std::optional<fs::path> window = FindWindowProgram(directory);
  if (!window) {
    std::fprintf(err, "yunjing: 找不到窗口程序 %s（yunjing --help 列出不用窗口的用法）\n",
                 YUNJING_WINDOW_PROGRAM);
    return kExitBadAddress;
  }
  ::setenv(kProgramDirectoryVariable, directory.c_str(), 1);
  // argv[0] stays what the user started, so the window keeps the program's
  // name (its X window class among others).
  std::vector<char*> arguments(argv, argv + argc);
  arguments.push_back(nullptr);
  ::execv(window->c_str(), arguments.data());
  // execv returns only on failure, so reaching this line means errno says why.
  std::fprintf(err, "yunjing: 无法启动窗口程序 %s：%s\n", window->c_str(), std::strerror(errno));
  return kExitBadAddress;
}

}  // namespace yj
