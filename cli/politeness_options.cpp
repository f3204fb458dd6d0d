/*
 * Registers the command-line options for cookies, rate limit, waiting, retries, timeout and XMP
 * sidecars, parses their text, and later carries them into ArticleSettings. Each option that takes
 * a value has a check built by Accepting that calls the same parser as the option's callback.
 * Because CLI11 runs the check before the callback, the callback can dereference the parser's
 * result. ApplyPolitenessOptions is the second step: it reads the cookie file and builds one
 * shared rate limit from the parsed values.
 */
#include "cli/politeness_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <memory>

#include "cli/article_run.h"
#include "cli/options.h"
#include "net/download/cookie_jar.h"
#include "net/download/rate_limit.h"

namespace yj {
namespace {

// These are the upper bounds on the options; the Accepting messages repeat the limits 100 and 3600
// as literals.
constexpr double kMaxWaitSeconds = 24.0 * 3600;
constexpr int kMaxRetries = 100;
constexpr int kMaxTimeoutSeconds = 3600;

// A decimal number without sign or exponent ("2", "0.5", "1.")
std::optional<double> ParseDecimal(std::string_view text) {
  // The character filter rejects any sign, exponent, whitespace, "inf" or "nan" before from_chars
  // runs. Text such as "." still passes the filter, but from_chars fails on it, and "1.2.3" stops
  // before its end and is refused.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Parses a whole decimal number within low..high inclusive. "2.0" is refused because parsing stops
// at the dot, and "+5" because from_chars takes no plus sign.
std::optional<int> ParseWhole(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (problem != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// A CLI11 check whose message says what the option takes, in the user's words.
CLI::Validator Accepting(std::string expected, bool (*valid)(std::string_view)) {
  return CLI::Validator(
      [expected, valid](std::string& value) -> std::string {
        return valid(value) ? std::string() : "应为" + expected + "，而不是 " + value;
      },
      "");
}

}  // namespace

// Only the last character can be a unit. For example, "500k" becomes 500 × 1024 = 512000, and
// "1.5m" becomes 1572864. A "k" on its own leaves empty text, which is refused.
std::optional<int64_t> ParseRate(std::string_view text) {
  double unit = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 'k':
      case 'K':
        unit = 1024;
        break;
      case 'm':
      case 'M':
        unit = 1024.0 * 1024;
        break;
      case 'g':
      case 'G':
        unit = 1024.0 * 1024 * 1024;
        break;
      default:
        break;
    }
    // An unknown last character is left in place, so for "500x" the 'x' fails ParseDecimal.
    if (unit != 1) text.remove_suffix(1);
  }
  const std::optional<double> number = ParseDecimal(text);
  if (!number) return std::nullopt;
  const double bytes = std::floor(*number * unit);
  // Because the result is floored, a rate under one byte, such as "0.0001", becomes 0 and is
  // refused.
  if (bytes < 1 || bytes > 1e15) return std::nullopt;
  return static_cast<int64_t>(bytes);
}

std::optional<int64_t> ParseSeconds(std::string_view text) {
  const std::optional<double> seconds = ParseDecimal(text);
  // No lower bound is needed because a sign is never accepted. "0.5" gives 500 and "0" gives no
  // wait, and values are rounded, so "0.0004" also gives 0. The largest accepted value gives
  // 86,400,000 ms.
  if (!seconds || *seconds > kMaxWaitSeconds) return std::nullopt;
  return static_cast<int64_t>(std::llround(*seconds * 1000));
}

void AddPolitenessOptions(CLI::App& app, CommandLine& command) {
  app.add_option("--cookies", command.cookiesFile);
  app.add_option_function<std::string>(
         "--limit-rate",
         [&command](const std::string& value) { command.limitRate = *ParseRate(value); })
      ->check(Accepting("速率（如 500k、2M）",
                        [](std::string_view v) { return ParseRate(v).has_value(); }));
  app.add_option_function<std::string>(
         "--wait",
         [&command](const std::string& value) { command.waitMilliseconds = *ParseSeconds(value); })
      ->check(Accepting("秒数（如 2 或 0.5）",
                        [](std::string_view v) { return ParseSeconds(v).has_value(); }));
  app.add_flag("--random-wait", command.randomWait);
  app.add_option_function<std::string>("--retries",
                                       [&command](const std::string& value) {
                                         command.retries = *ParseWhole(value, 0, kMaxRetries);
                                       })
      ->check(Accepting("0 到 100 的整数", [](std::string_view v) {
        return ParseWhole(v, 0, kMaxRetries).has_value();
      }));
  app.add_option_function<std::string>("--timeout",
                                       [&command](const std::string& value) {
                                         command.timeoutSeconds =
                                             *ParseWhole(value, 1, kMaxTimeoutSeconds);
                                       })
      ->check(Accepting("1 到 3600 的整数秒数", [](std::string_view v) {
        return ParseWhole(v, 1, kMaxTimeoutSeconds).has_value();
      }));
  app.add_flag("--write-xmp", command.writeXmp);
}

std::string PolitenessUsageText() {
  return "  --cookies 文件         把这个 cookies.txt（Netscape 格式）中与地址相符的 Cookie\n"
         "                         随页面和图片请求发出（secure 的只经 HTTPS，过期的不发）\n"
         "  --limit-rate 速率      全部图片合计每秒最多下载这么多字节（如 500k、2M）\n"
         "  --wait 秒数            每个图片开始前等待这么久（第一个除外）\n"
         "  --random-wait          等待时间取 --wait 的 0.5 到 1.5 倍之间的随机值\n"
         "  --retries N            连接、发送或接收失败的图片再试 N 次（默认 2）\n"
         "  --timeout 秒数         图片连接和等待数据的时限（整秒，默认 15）\n"
         "  --write-xmp            在每个图片旁写 n.jpg.xmp（描述、作者、标题、来源地址）\n";
}

std::optional<std::string> ApplyPolitenessOptions(const CommandLine& command,
                                                  ArticleSettings& settings) {
  // If the cookie file cannot be read, the function returns before `settings` has been changed at
  // all.
  if (!command.cookiesFile.empty()) {
    std::string error;
    std::optional<CookieJar> jar = ReadCookieFile(command.cookiesFile, error);
    if (!jar) return error;
    settings.network.cookies = std::make_shared<const CookieJar>(std::move(*jar));
  }
  // One limit for the whole command line: every article's run shares it.
  if (command.limitRate > 0) {
    settings.network.rateLimit = std::make_shared<RateLimit>(command.limitRate);
  }
  settings.pause.wait = std::chrono::milliseconds(command.waitMilliseconds);
  settings.pause.random = command.randomWait;
  // Retries count the extra tries after the first one: the default of 2 gives 3 attempts, and
  // --retries 0 gives one.
  settings.attempts = command.retries + 1;
  settings.timeoutSeconds = command.timeoutSeconds;
  settings.writeXmp = command.writeXmp;
  return std::nullopt;
}

}  // namespace yj
