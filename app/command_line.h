// The program without a window: `yunjing [--dir DIR] [--site-domain DOMAIN] ADDRESS`
// runs the same harvest and download queue as the window, for scripts and terminals.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace yj {

inline constexpr int kExitAllSaved = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitBadAddress = 2;
inline constexpr int kExitUsage = 64;

struct CommandLine {
  bool help = false;
  bool version = false;
  bool quiet = false;
  bool demo = false;
  std::string directory;   // UTF-8; empty: the current directory
  std::string siteDomain;  // UTF-8; empty: the program's setting
  std::string address;     // UTF-8
  std::string error;       // set when the arguments make no sense
};

// Reads the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Runs the command line, or gives nullopt when there are no arguments and the
// window is wanted.
std::optional<int> RunCommandLine(int argc, char** argv);

std::string UsageText();

}  // namespace yj
