// The program without a window: `yunjing [options] ADDRESS...` runs the same
// harvest and download queue as the window, article after article, for scripts
// and terminals. The options and exit statuses: cli/options.h.
#pragma once

#include <cstdio>
#include <iostream>
#include <optional>

#include "cli/options.h"

namespace yj {

// Where the command line reads addresses (-i -) and writes.
struct ConsoleStreams {
  std::istream* in = &std::cin;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// Runs the command line and gives its exit status, or nullopt when there are
// no arguments and the window is wanted.
std::optional<int> RunCommandLine(int argc, char** argv, const ConsoleStreams& streams = {});

}  // namespace yj
