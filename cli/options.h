// The options of the program without a window, read with CLI11.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yj {

inline constexpr int kExitAllSaved = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitBadAddress = 2;  // refused or invalid address, or the page failed
inline constexpr int kExitUsage = 64;

struct CommandLine {
  bool help = false;
  bool version = false;
  bool quiet = false;
  bool demo = false;
  bool simulate = false;          // show the article, write nothing
  bool json = false;              // the article(s) as JSON lines on standard output
  bool continueExisting = false;  // keep complete pictures of the announced size
  bool writeAlbum = true;
  bool writeMetadata = false;
  int jobs = 1;
  std::string directory;   // UTF-8; empty: the current directory
  std::string siteDomain;  // UTF-8; empty: the program's setting
  std::string proxy;
  std::vector<std::string> inputFiles;  // -i, in the order given; "-": standard input
  std::vector<std::string> addresses;   // UTF-8, in the order given
  std::string error;                    // set when the arguments make no sense; names the option
  // Across runs (archive_options.h).
  std::string downloadArchive;  // the archive of saved articles; empty: none
  bool noConfig = false;        // the configuration file is not read

  // Cookies, politeness towards the site and sidecars (politeness_options.h).
  std::string cookiesFile;  // --cookies; empty: none
  int64_t limitRate = 0;    // bytes per second; 0: no limit
  int64_t waitMilliseconds = 0;
  bool randomWait = false;
  int retries = 2;
  int timeoutSeconds = 15;
  bool writeXmp = false;
};

// Reads the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace yj
