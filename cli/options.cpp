/*
 * Turns the arguments after the program name into a CommandLine with CLI11, and supplies the usage
 * text that describes them. ParseCommandLine binds each flag and option to a field of the
 * CommandLine, adds the archive and politeness options registered elsewhere, and hands the
 * reversed arguments to ParseWithConfigFile. A CLI11 ParseError becomes a Chinese message in
 * `error`; otherwise the values read as text are converted and the choice between --demo and
 * addresses is checked. JobsRange and ProxyAddress are validators that CLI11 runs on the raw
 * option text.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "cli/archive_options.h"
#include "cli/politeness_options.h"
#include "net/web/proxy_failure.h"
#include "program/program_state.h"

namespace yj {
namespace {

// CLI11 reports in English; the user reads Chinese. Its messages start with
// the option's name ("--dir: 1 required TEXT missing") or end with the
// arguments it could not place, and that part is kept.
std::string ErrorInChinese(const CLI::ParseError& error) {
  // The message is split at its first ": ". For "--dir: 1 required TEXT missing", `before` is
  // "--dir" and `after` is "1 required TEXT missing". With no colon, `before` is the whole message
  // and `after` is empty.
  const std::string message = error.what();
  const size_t colon = message.find(": ");
  const std::string before = colon == std::string::npos ? message : message.substr(0, colon);
  const std::string after = colon == std::string::npos ? "" : message.substr(colon + 2);
  // For an ExtrasError only the part after the colon is kept, which holds the arguments CLI11
  // could not place.
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) return "未知选项：" + after;
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    return "选项 " + before + " 需要一个值";
  }
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
    return "选项 " + before + " 的值无效：" + after;
  }
  // Any other kind of error is passed on in CLI11's own English wording.
  return message;
}

// The jobs as given: a whole number from 1 to kMaxJobs, nothing else.
CLI::Validator JobsRange() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        // from_chars rejects a leading '+' or whitespace, and it also fails on overflow. The end
        // check rejects trailing text, so "3" passes but "3.5" and "2x" are refused.
        int jobs = 0;
        const auto [end, problem] =
            std::from_chars(value.data(), value.data() + value.size(), jobs);
        if (problem != std::errc() || end != value.data() + value.size() || jobs < 1 ||
            jobs > kMaxJobs) {
          return "应为 1 到 " + std::to_string(kMaxJobs) + " 的整数，而不是 " + value;
        }
        // An empty string is how a CLI11 validator reports that the value is accepted.
        return {};
      },
      "N");
}

// A proxy libcurl could not use would fail every article in turn: wrong
// usage, told at once.
CLI::Validator ProxyAddress() {
  // ProxyAddressProblem yields the reason a proxy cannot be used; when there is no reason, the
  // empty string accepts the value.
  return CLI::Validator(
      [](std::string& value) -> std::string { return ProxyAddressProblem(value).value_or(""); },
      "URL");
}

}  // namespace

std::string UsageText() {
  // The politeness lines are spliced into the middle of the option list, so their wording must
  // stay in step with what AddPolitenessOptions registers.
  return "用法: yunjing                         打开窗口\n"
         "      yunjing [选项] 地址...           不开窗口，依次保存这些文章\n"
         "      yunjing [选项] -i 文件           保存文件中列出的文章（- 为标准输入）\n"
         "      yunjing --demo [选项]            在本机启动示例文章并保存它\n"
         "\n"
         "选项:\n"
         "  -i, --input-file 文件  每行一个地址；空行和以 # 开头的行跳过（可给多次）\n"
         "  --dir 目录             文章文件夹放在这个目录里（默认：当前目录）\n"
         "  --site-domain 域名     地址必须包含的站点域名（默认：yunjingji.com，\n"
         "                         或环境变量 YUNJING_SITE_DOMAIN）\n"
         "  -c, --continue         已完整存在的图片不再下载（显示“已存在”），\n"
         "                         未下完的 .tmp 文件续传\n"
         "  -j, --jobs N           同时下载 N 个图片（1 到 8，默认 1）\n"
         "  --proxy 地址           经这个代理取页面和图片（默认：环境变量 http_proxy 等）\n"
         "  --no-album             不写相册页 index.html\n"
         "  --write-metadata       在文章文件夹里写 <文件夹名>.json\n"
         "  -s, --simulate         只取页面并列出文章和图片地址，不建文件夹、不下载\n"
         "  --json                 标准输出只有 JSON：每篇文章一行一个对象（页面地址、\n"
         "                         标题、作者、音乐和每个图片的编号、描述、地址、文件、\n"
         "                         字节数、结果）；其余输出改到标准错误\n"
         "  --download-archive 文件\n"
         "                         把完整保存的文章记在这个数据库里；已记下的文章\n"
         "                         跳过（显示“已保存过”），不再取页面\n"
         "  --config 文件          读这个配置文件，而不是 ~/.config/yunjing/config.toml\n"
         "                         （键为长选项名，如 dir = \"/srv/图片\"；命令行优先）\n"
         "  --no-config            不读配置文件\n" +
         PolitenessUsageText() +
         "  -q, --quiet            只输出错误\n"
         "  -h, --help             显示本说明\n"
         "  -V, --version          显示版本\n"
         "\n"
         "退出状态: 0 全部图片已保存（或早已保存过），1 有图片未能保存或相册、元数据文件\n"
         "          未能写入，2 地址有误、页面无效或无法取得、文件夹或说明文件无法写入、\n"
         "          下载记录不能用，64 参数或配置文件有误。多篇文章时取最坏的一个。\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  CLI::App app("", "yunjing");
  // Called with no arguments, this removes CLI11's built-in help flag so that -h and --help can be
  // added again below as a plain flag.
  app.set_help_flag();  // the help is ours, in Chinese
  // An option given twice: the last one counts (-i adds a file each time).
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("-h,--help", command.help);
  app.add_flag("-V,--version", command.version);
  app.add_flag("-q,--quiet", command.quiet);
  app.add_flag("--demo", command.demo);
  app.add_flag("-s,--simulate", command.simulate);
  app.add_flag("--json", command.json);
  app.add_flag("-c,--continue", command.continueExisting);
  app.add_flag("--write-metadata", command.writeMetadata);
  // CLI11 records the negative flag here, and it is inverted into writeAlbum once parsing has
  // succeeded.
  bool noAlbum = false;
  app.add_flag("--no-album", noAlbum);
  // The jobs are read as text so that JobsRange sees exactly what was typed. On any parse error
  // the function returns early, so stoi only ever gets "1" or text that the validator accepted.
  std::string jobs = "1";
  app.add_option("-j,--jobs", jobs)->check(JobsRange());
  app.add_option("--dir", command.directory);
  app.add_option("--site-domain", command.siteDomain);
  app.add_option("--proxy", command.proxy)->check(ProxyAddress());
  // Each -i takes exactly one file and no extra words, so words after it become addresses. TakeAll
  // overrides the TakeLast default and keeps every file in the order given.
  app.add_option("-i,--input-file", command.inputFiles)
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  AddArchiveOptions(app, command);
  AddPolitenessOptions(app, command);
  app.add_option("addresses", command.addresses)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    ParseWithConfigFile(app, reversed, command);
  } catch (const CLI::ParseError& error) {
    // On a parse error the command is returned as it stands: writeAlbum and jobs keep their
    // defaults.
    command.error = ErrorInChinese(error);
    return command;
  }
  command.writeAlbum = !noAlbum;
  command.jobs = std::stoi(jobs);
  // Help and version skip the address checks, so "-h" given alone is not an error.
  if (command.help || command.version) return command;

  // Exactly one source of work is required: either --demo, or addresses and/or -i files, but never
  // both and never neither.
  const bool haveInput = !command.addresses.empty() || !command.inputFiles.empty();
  if (command.demo && haveInput) {
    command.error = "--demo 不需要地址";
  } else if (!command.demo && !haveInput) {
    command.error = "缺少地址（或 -i 文件）";
  }
  return command;
}

}  // namespace yj
