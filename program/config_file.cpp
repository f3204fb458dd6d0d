/*
 * Finds the user's TOML settings file, reads the two settings the window needs from it, and finds
 * the line where a key is set. DefaultConfigFile picks the path from the environment.
 * ReadWindowConfig parses the whole file with CLI11's TOML reader, keeps only the top-level dir
 * and proxy keys, and turns a parse error into a message instead of throwing. LineOfKey scans the
 * raw text with its own light line parsing, without CLI11.
 */
#include "program/config_file.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <sstream>

namespace yj {
namespace {

// Also strips '\r', because getline leaves it at the end of each CRLF line. A line of blanks only
// gives empty text.
std::string Trimmed(std::string text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Removes one matching pair of quotes only: "'a'" gives a, but "\"a'" and a lone quote stay as
// they are.
std::string Unquoted(std::string text) {
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

}  // namespace

std::filesystem::path DefaultConfigFile() {
  const std::filesystem::path relative = std::filesystem::path("yunjing") / "config.toml";
  // A relative XDG_CONFIG_HOME is invalid and ignored, as other programs do.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) return xdg / relative;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config" / relative;
  return {};
}

WindowConfig ReadWindowConfig(const std::filesystem::path& file) {
  WindowConfig config;
  std::error_code error;
  // A missing file, or a path that is not a regular file, gives all defaults with an empty
  // problem, so having no file is not an error.
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return config;
  try {
    // The last setting of a key counts, as on the command line.
    for (const CLI::ConfigItem& item : CLI::ConfigTOML().from_file(file.string())) {
      // Keys inside a table (non-empty parents) and keys with several values, such as an array,
      // are skipped.
      if (!item.parents.empty() || item.inputs.size() != 1) continue;
      if (item.name == "dir") config.directory = std::filesystem::path(item.inputs.front());
      if (item.name == "proxy") config.proxy = item.inputs.front();
    }
  } catch (const CLI::Error& problem) {
    config.problem = "无法读取配置文件 " + file.string() + "：" + problem.what();
  }
  return config;
}

// Returns the first matching line. For example, the text "[net]\nproxy = x" with key "net.proxy"
// gives 2. A line without '=' uses the whole line as its name.
int LineOfKey(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line, section;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = Trimmed(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Unquoted(Trimmed(line.substr(1, line.size() - 2)));
      continue;
    }
    const std::string name = Unquoted(Trimmed(line.substr(0, line.find('='))));
    if ((section.empty() ? name : section + "." + name) == key) return number;
  }
  return 0;
}

}  // namespace yj
