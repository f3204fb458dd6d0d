// `yunjing` without arguments is the window. The window is a program of its own
// (it alone loads Qt), so that the command line starts fast and runs where no
// desktop libraries are installed; this starts it in place of the command line.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>

namespace yj {

// Where the window program is, seen from the directory of `yunjing`: beside it
// (the build tree), else in the installed libexec folder. Nothing when neither exists.
std::optional<std::filesystem::path> FindWindowProgram(
    const std::filesystem::path& programDirectory);

// Whether a window can be shown at all: an X or Wayland display, or a Qt
// platform chosen explicitly (offscreen, for instance).
bool DisplayAvailable();

// Replaces this process by the window program; returns only when that is not
// possible, with the exit status after saying why on `err`.
int StartWindowProgram(int argc, char** argv, std::FILE* err = stderr);

}  // namespace yj
