/*
 * Runs the program without a window. ParseCommandLine turns the arguments into a CommandLine, and
 * RunCommandLine answers help, version and usage errors itself. Any other command goes to Run,
 * which may start the local sample site, makes sure the target directory exists and sets up fresh
 * program state. Run then hands one harvest to Harvest. Harvest drives a LoopFrontEnd with a
 * TerminalView, polls the state's busy flag until the run is over, and copies the counts into an
 * Outcome. Run maps that Outcome to an exit status only after the state is destroyed and the
 * sample site is stopped.
 */
#include "app/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/demo_site.h"
#include "app/program.h"
#include "app/terminal_view.h"
#include "harvest/harvest.h"
#include "queue/loop_front_end.h"
#include "text/codepage.h"

namespace yj {
namespace {

constexpr const char* kVersion = "1.0.0";
constexpr int kProgressPeriodMs = 200;

// What Run needs from a harvest once the program state is gone; when the start is refused, every
// field but `start` keeps its default.
struct Outcome {
  StartOutcome start = StartOutcome::kStarted;
  bool invalidPage = false;
  int32_t pictureCount = 0;
  int32_t failedCount = 0;
  Text folder;  // GBK path of the article folder
};

// One harvest and its download run through the terminal front end.
Outcome Harvest(const std::shared_ptr<ProgramState>& state, const std::string& address,
                bool quiet) {
  // Live redrawing is only chosen when standard output is a terminal, so output piped to a file is
  // not cluttered with redraws.
  const TerminalView::Options options{quiet, ::isatty(STDOUT_FILENO) == 1};
  auto view = std::make_shared<TerminalView>(Utf8ToGbkText(address), options, *state);
  Outcome outcome;
  LoopFrontEnd front(state, view);
  front.EveryPeriod(kProgressPeriodMs, [view] { view->ShowProgress(); });
  // The start request runs on the front end's UI thread, as the window program would issue it;
  // `port()` is where the queue reports back.
  front.RunOnUiThread([&] { outcome.start = RequestStart(state, front.port()); });
  // A refused start leaves nothing running, so there is no busy flag to wait for.
  if (outcome.start != StartOutcome::kStarted) return outcome;
  // Polls every 20 ms until the run clears `busy`; acquire pairs with the store that clears it, so
  // the counters read below are the final ones.
  while (state->busy.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The view is read on the UI thread; any message it holds means the page gave no article, which
  // Run reports as a bad address.
  front.RunOnUiThread([&] { outcome.invalidPage = !view->messages().empty(); });
  outcome.pictureCount = state->pictureCount;
  outcome.failedCount = state->failedCount;
  outcome.folder = state->baseDirectory + "/" + state->articleFolder;
  return outcome;
}

// Prints the folder and then each entry with its size, sorted by path so the listing is stable.
// Any file system error is swallowed through `error`: an unreadable folder just prints its name.
void ListFolder(const Text& folder) {
  std::error_code error;
  const std::filesystem::path path = GbkToUtf8(folder);
  std::printf("%s\n", path.c_str());
  std::vector<std::filesystem::directory_entry> entries;
  for (const auto& entry : std::filesystem::directory_iterator(path, error))
    entries.push_back(entry);
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    std::printf("  %10ju  %s\n", static_cast<uintmax_t>(entry.file_size(error)),
                entry.path().filename().c_str());
  }
}

// Exit status order: sample site or directory failure 1, refused address 2, page without article
// 2, any unsaved picture 1, otherwise 0.
int Run(const CommandLine& command) {
  std::unique_ptr<DemoSite> demo;
  std::string address = command.address;
  if (command.demo) {
    demo = std::make_unique<DemoSite>();
    // A sample site that could not start counts as a failed save (1), not a usage error.
    if (!demo->IsRunning()) {
      std::fprintf(stderr, "yunjing: 示例文章无法启动：%s\n", demo->ErrorText().c_str());
      return kExitSomeFailed;
    }
    address = demo->ArticleUrl();
    if (!command.quiet) std::printf("示例文章：%s\n", address.c_str());
  }

  // Trailing slashes are trimmed but a lone "/" is kept: "out///" becomes "out", and "/" stays
  // "/".
  std::string directory = command.directory.empty() ? "." : command.directory;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  // Checks the outcome rather than the error code, so a directory that already existed passes too.
  if (!std::filesystem::is_directory(directory)) {
    std::fprintf(stderr, "yunjing: 无法创建目录 %s\n", directory.c_str());
    return kExitSomeFailed;
  }

  std::shared_ptr<ProgramState> state = CreateGlobals();
  state->winsockSession.Start();
  if (!command.siteDomain.empty()) state->siteDomain = Utf8ToGbkText(command.siteDomain);
  state->baseDirectory = Utf8ToGbkText(directory);

  const Outcome outcome = Harvest(state, address, command.quiet);
  // Taken before DestroyGlobals so that the message below does not have to read the state
  // afterwards.
  const Text siteDomain = state->siteDomain;
  DestroyGlobals(state);
  if (demo) demo->Stop();

  if (outcome.start == StartOutcome::kAddressRefused) {
    std::fprintf(stderr, "yunjing: 地址中没有站点域名 %s：%s\n", GbkToUtf8(siteDomain).c_str(),
                 address.c_str());
    return kExitBadAddress;
  }
  if (outcome.invalidPage) {
    std::fprintf(stderr, "yunjing: 页面中没有找到文章标题或图片：%s\n", address.c_str());
    return kExitBadAddress;
  }
  // The folder listing is only printed for the sample, and only when not quiet.
  if (command.demo && !command.quiet) ListFolder(outcome.folder);
  if (outcome.failedCount > 0) {
    std::fprintf(stderr, "yunjing: %d 个图片未能保存（共 %d 个）\n", outcome.failedCount,
                 outcome.pictureCount);
    return kExitSomeFailed;
  }
  return kExitAllSaved;
}

}  // namespace

std::string UsageText() {
  return "用法: yunjing                      打开窗口\n"
         "      yunjing [选项] 地址           不开窗口，保存这篇文章\n"
         "      yunjing --demo [选项]         在本机启动示例文章并保存它\n"
         "\n"
         "选项:\n"
         "  --dir 目录            文章文件夹放在这个目录里（默认：当前目录）\n"
         "  --site-domain 域名    地址必须包含的站点域名（默认：yunjingji.com，\n"
         "                        或环境变量 YUNJING_SITE_DOMAIN）\n"
         "  -q, --quiet           只输出错误\n"
         "  -h, --help            显示本说明\n"
         "  -V, --version         显示版本\n"
         "\n"
         "退出状态: 0 全部图片已保存，1 有图片未能保存，2 地址有误或无效。\n";
}

// Stops at the first error, so a flag seen earlier still counts: "-h --bogus" keeps `help` and
// RunCommandLine prints help, while "--bogus -h" is a usage error.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the next argument as the option's value and skips it. When the option is the last
    // argument it sets an error instead.
    auto value = [&](std::string& target) {
      if (i + 1 >= arguments.size()) {
        command.error = argument + " 需要一个值";
      } else {
        target = arguments[++i];
      }
    };
    if (argument == "-h" || argument == "--help") {
      command.help = true;
    } else if (argument == "-V" || argument == "--version") {
      command.version = true;
    } else if (argument == "-q" || argument == "--quiet") {
      command.quiet = true;
    } else if (argument == "--demo") {
      command.demo = true;
    } else if (argument == "--dir") {
      value(command.directory);
    } else if (argument.rfind("--dir=", 0) == 0) {
      command.directory = argument.substr(6);
    } else if (argument == "--site-domain") {
      value(command.siteDomain);
    } else if (argument.rfind("--site-domain=", 0) == 0) {
      command.siteDomain = argument.substr(14);
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "--") {
      command.error = "未知选项 " + argument;
    } else {
      // "--" makes the next argument the address even when it starts with '-'; a trailing "--"
      // just ends the loop.
      if (argument == "--") {
        if (++i >= arguments.size()) break;
      }
      // A second address is an error; the assignment below is harmless because the error return
      // follows right after.
      if (!command.address.empty()) command.error = "只能给一个地址";
      command.address = arguments[i];
    }
    if (!command.error.empty()) return command;
  }
  // An address is only needed when actually saving: help, version and the sample need none.
  if (!command.help && !command.version && command.address.empty() && !command.demo) {
    command.error = "缺少地址";
  }
  if (command.demo && !command.address.empty()) command.error = "--demo 不需要地址";
  return command;
}

std::optional<int> RunCommandLine(int argc, char** argv) {
  // With no arguments at all, nullopt tells main to open the window.
  if (argc <= 1) return std::nullopt;
  const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  // Help and version win over parse errors, and both exit 0.
  if (command.help) {
    std::fputs(UsageText().c_str(), stdout);
    return kExitAllSaved;
  }
  if (command.version) {
    std::printf("yunjing %s\n", kVersion);
    return kExitAllSaved;
  }
  // Usage errors print the reason and the usage to standard error, and exit with the separate
  // usage status.
  if (!command.error.empty()) {
    std::fprintf(stderr, "yunjing: %s\n\n%s", command.error.c_str(), UsageText().c_str());
    return kExitUsage;
  }
  return Run(command);
}

}  // namespace yj
