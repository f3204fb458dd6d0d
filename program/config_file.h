// The user's configuration file: TOML with the command line's long options as
// keys (dir = "/srv/pictures", jobs = 3). The command line reads all of it
// (app/cli_archive_options.h); the window only its save folder and proxy.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace yj {

// $XDG_CONFIG_HOME/yunjing/config.toml, else ~/.config/yunjing/config.toml;
// empty when neither variable gives a place.
std::filesystem::path DefaultConfigFile();

// The settings of the configuration file that the window uses.
struct WindowConfig {
  std::optional<std::filesystem::path> directory;  // dir: where article folders go
  std::optional<std::string> proxy;                // proxy
  std::string problem;  // UTF-8, why the file could not be read; empty: none
};
WindowConfig ReadWindowConfig(const std::filesystem::path& file = DefaultConfigFile());

// The number (from 1) of the line of `text` that sets `key` ("jobs", or
// "section.key" below a [section]); 0 when no line does.
int LineOfKey(const std::string& text, const std::string& key);

}  // namespace yj
