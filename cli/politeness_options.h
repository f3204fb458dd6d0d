// The command line's options for sign-in cookies, politeness towards the site
// and sidecar files: --cookies, --limit-rate, --wait, --random-wait, --retries,
// --timeout and --write-xmp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace yj {

struct CommandLine;
struct ArticleSettings;

// Registers the options; their values land in `command`.
void AddPolitenessOptions(CLI::App& app, CommandLine& command);

// The lines of the usage text that describe them.
std::string PolitenessUsageText();

// Carries the values into the settings of every article, reading the cookie
// file; why not (UTF-8) when it cannot be read.
std::optional<std::string> ApplyPolitenessOptions(const CommandLine& command,
                                                  ArticleSettings& settings);

// "500k", "2M", "1.5m", "300000": bytes per second (k = 1024); nothing for
// anything else, zero and less included.
std::optional<int64_t> ParseRate(std::string_view text);

// "2", "0.5": whole milliseconds; nothing for a negative or malformed number.
std::optional<int64_t> ParseSeconds(std::string_view text);

}  // namespace yj
