// The options that carry settings across runs: the download archive and the
// configuration file, whose keys are the long options themselves.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

namespace CLI {
class App;
}

namespace yj {

// Adds --download-archive, --config and --no-config.
void AddArchiveOptions(CLI::App& app, CommandLine& command);

// Parses the arguments (in CLI11's reversed order) and then the configuration
// file for the options they leave out. A fault of the command line is thrown
// as CLI11 reports it; a fault of the file is thrown naming the file, the line
// and the key, unless the command line asks only for help or the version.
void ParseWithConfigFile(CLI::App& app, std::vector<std::string>& reversedArguments,
                         const CommandLine& command);

}  // namespace yj
