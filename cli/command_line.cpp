/*
 * Runs the program without its window. RunCommandLine parses the arguments, answers help, version
 * and usage errors, builds ArticleSettings and applies the politeness options. Run then collects
 * the addresses (demo, arguments, -i files), prepares the output directory and opens the download
 * archive. It saves each article in turn through RunArticle and prints that article's JSON and
 * failure lines as soon as it ends. The summary lines come after all articles, and the exit status
 * is the largest status any article gave.
 */
#include "cli/command_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "article/article_json.h"
#include "cli/addresses.h"
#include "cli/article_run.h"
#include "cli/download_archive.h"
#include "cli/politeness_options.h"
#include "cli/report.h"
#include "cli/simulate.h"
#include "cli/terminal_text.h"
#include "demo/demo_site.h"
#include "net/download/failure_reason.h"
#include "program/program_state.h"

// The build passes the project's version; a build without it still runs.
#ifndef YUNJING_VERSION
#define YUNJING_VERSION "unknown"
#endif

namespace yj {
namespace {

namespace fs = std::filesystem;

void PrintTo(std::FILE* stream, const std::string& line) {
  std::fprintf(stream, "%s\n", line.c_str());
  std::fflush(stream);
}

// The width of the terminal behind `stream`, 0 when it is none.
int TerminalColumns(std::FILE* stream) {
  const int fd = ::fileno(stream);
  winsize size{};
  // For a pipe or a file the ioctl fails, so the width is 0 rather than a guess.
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool IsTerminal(std::FILE* stream) {
  const int fd = ::fileno(stream);
  return fd >= 0 && ::isatty(fd) == 1;
}

// The folder's name comes from the page: printed safe, like every page text.
void ListFolder(std::FILE* out, const fs::path& folder) {
  std::error_code error;
  PrintTo(out, TerminalSafe(folder.string()));
  std::vector<fs::directory_entry> entries;
  // When the folder cannot be read, the iterator starts at its end with `error` set, and only the
  // folder's name is printed.
  for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry);
  // Directory entries compare by path, so the files are listed in path order.
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    // Sizes are right-aligned in ten columns, followed by the file name.
    std::fprintf(out, "  %10ju  %s\n", static_cast<uintmax_t>(entry.file_size(error)),
                 TerminalSafe(entry.path().filename().string()).c_str());
  }
  std::fflush(out);
}

// The directory that receives the article folders, made when missing.
std::optional<std::string> PrepareDirectory(const fs::path& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  // The path is usable only when creation reported nothing and a directory is there. If no error
  // code explains the failure, ENOTDIR stands for a path that exists but is not a directory.
  if (!error && fs::is_directory(directory, error)) return std::nullopt;
  const int code = error ? error.value() : ENOTDIR;
  return "无法使用目录 " + directory.string() + "：" + ReasonFromErrno(code);
}

// The article's JSON object; one that could not be saved carries "failure" too.
std::string OutcomeJson(const ArticleOutcome& outcome) {
  ArticleRecord record = outcome.article;
  // An article that never got a page address is reported under the address as given, so every JSON
  // line names its input.
  if (record.pageAddress.empty()) record.pageAddress = outcome.address;
  return ArticleJson(record, {.failure = outcome.failure, .savedBefore = outcome.savedBefore});
}

// Holds everything one command-line run shares: the parsed options, the addresses, the demo server
// kept alive until the articles are done, the settings handed to each article, the streams, and
// the archive, which stays empty without --download-archive.
struct Job {
  CommandLine command;
  std::vector<std::string> addresses;
  std::unique_ptr<DemoSite> demo;
  ArticleSettings settings;
  ConsoleStreams streams;
  std::unique_ptr<DownloadArchive> archive;  // --download-archive
};

// The archive of --download-archive, only read by --simulate; why it cannot be
// used, when it cannot.
std::optional<std::string> OpenArchive(Job& job) {
  // Without --download-archive the archive stays null, and RunArticle skips every lookup and every
  // record.
  if (job.command.downloadArchive.empty()) return std::nullopt;
  const auto access = job.command.simulate ? DownloadArchive::Access::kReadOnly
                                           : DownloadArchive::Access::kReadWrite;
  auto opened = DownloadArchive::Open(fs::path(job.command.downloadArchive), access);
  // Open gives either the archive or the reason it cannot be used; the reason is passed on as is.
  if (std::string* problem = std::get_if<std::string>(&opened)) return *problem;
  job.archive = std::move(std::get<std::unique_ptr<DownloadArchive>>(opened));
  return std::nullopt;
}

// The article as the archive remembers it; its page is not fetched again.
ArticleOutcome SavedBefore(const std::string& address, const ArchivedArticle& archived) {
  // `ran` stays false and no counts are made, so this outcome never leads to the article being
  // written to the archive again.
  ArticleOutcome outcome;
  outcome.address = address;
  outcome.savedBefore = true;
  outcome.article.pageAddress = archived.pageAddress;
  outcome.article.finalAddress = archived.finalAddress;
  outcome.article.title = archived.title;
  outcome.article.folder = archived.folder;
  return outcome;
}

// Saves (with --simulate only reads) the article at `address`, unless the
// archive has it; an article saved whole goes into the archive.
ArticleOutcome RunArticle(const std::string& address, size_t index, size_t count, Job& job) {
  const CommandLine& command = job.command;
  if (job.archive) {
    const ArchiveLookup lookup = job.archive->Find(address);
    ArticleOutcome outcome;
    // A lookup error fails only this article with kExitBadAddress; Run goes on with the next
    // address.
    if (!lookup.error.empty()) {
      outcome.address = address;
      outcome.status = kExitBadAddress;
      outcome.failure = lookup.error;
      return outcome;
    }
    if (lookup.article) {
      if (!command.quiet) {
        PrintTo(job.settings.out, ArticleTag(index, count) + TerminalSafe(address) + "：已保存过");
      }
      return SavedBefore(address, *lookup.article);
    }
  }
  // The heading line is printed only when there are several addresses and output is not quiet.
  if (count > 1 && !command.quiet) {
    PrintTo(job.settings.out, ArticleTag(index, count) + TerminalSafe(address));
  }
  ArticleOutcome outcome = command.simulate ? SimulateArticle(address, job.settings)
                                            : SaveArticle(address, job.settings);
  // A picture that failed is fetched by the next run: the article is not done.
  if (job.archive && !command.simulate && outcome.ran && outcome.failed == 0) {
    ArticleRecord saved = outcome.article;
    saved.pageAddress = address;  // looked up by the address as given
    if (const auto problem = job.archive->Record(saved)) {
      PrintTo(job.streams.err, "yunjing: " + *problem);
      // A failure to record raises the status to at least kExitBadAddress, while the pictures
      // already saved stay on disk.
      outcome.status = std::max(outcome.status, kExitBadAddress);
    }
  }
  return outcome;
}

// The addresses to save, from the arguments, the input file or the demo.
std::optional<int> CollectAddresses(Job& job) {
  const CommandLine& command = job.command;
  // With --demo, any address arguments and -i files are ignored: the single address is the local
  // demo site's article.
  if (command.demo) {
    job.demo = std::make_unique<DemoSite>();
    if (!job.demo->IsRunning()) {
      PrintTo(job.streams.err, "yunjing: 示例文章无法启动：" + job.demo->ErrorText());
      return kExitSomeFailed;
    }
    job.addresses.push_back(job.demo->ArticleUrl());
    // The demo's address carries the built-in domain, whatever the environment says.
    if (job.settings.siteDomain.empty()) job.settings.siteDomain = kDefaultSiteDomain;
    if (!command.quiet) PrintTo(job.settings.out, "示例文章：" + job.demo->ArticleUrl());
    return std::nullopt;
  }
  job.addresses = command.addresses;
  // Files are read in the order given, and their addresses are appended after those from the
  // arguments. The first unreadable file stops the run with kExitUsage before anything is
  // downloaded.
  for (const std::string& inputFile : command.inputFiles) {
    AddressFile file = ReadAddressFile(inputFile, *job.streams.in);
    if (file.error) {
      PrintTo(job.streams.err, "yunjing: " + *file.error);
      return kExitUsage;
    }
    job.addresses.insert(job.addresses.end(), file.addresses.begin(), file.addresses.end());
  }
  // An empty list stops the run before any directory or archive is touched.
  if (job.addresses.empty()) {
    PrintTo(job.streams.err, "yunjing: 没有地址：-i 的文件中只有空行或注释");
    return kExitUsage;
  }
  return std::nullopt;
}

ArticleSettings SettingsFor(const CommandLine& command, const ConsoleStreams& streams) {
  ArticleSettings settings;
  if (!command.directory.empty()) settings.directory = command.directory;
  settings.siteDomain = command.siteDomain;
  settings.jobs = command.jobs;
  settings.continueExisting = command.continueExisting;
  settings.writeAlbum = command.writeAlbum;
  settings.writeMetadata = command.writeMetadata;
  settings.network.proxy = command.proxy;
  settings.quiet = command.quiet;
  // With --json standard output carries nothing but JSON.
  settings.out = command.json ? streams.err : streams.out;
  settings.err = streams.err;
  settings.interactive = IsTerminal(settings.out);
  settings.columns = settings.interactive ? TerminalColumns(settings.out) : 0;
  return settings;
}

int Run(Job& job) {
  if (const auto status = CollectAddresses(job)) return *status;
  const CommandLine& command = job.command;
  // --simulate writes no files, so the directory is neither made nor checked.
  if (!command.simulate) {
    if (const auto problem = PrepareDirectory(job.settings.directory)) {
      PrintTo(job.streams.err, "yunjing: " + *problem);
      return kExitBadAddress;
    }
  }
  // The archive is opened only after the directory is ready. Under --simulate it is opened
  // read-only.
  if (const auto problem = OpenArchive(job)) {
    PrintTo(job.streams.err, "yunjing: " + *problem);
    return kExitBadAddress;
  }

  const size_t count = job.addresses.size();
  std::vector<ArticleOutcome> outcomes;
  // `worst` ends as the numerically largest status. For example, kExitAllSaved, kExitSomeFailed
  // and kExitAllSaved in turn give kExitSomeFailed.
  int worst = kExitAllSaved;
  for (size_t i = 0; i < count; ++i) {
    const std::string& address = job.addresses[i];
    ArticleOutcome outcome = RunArticle(address, i, count, job);
    // JSON goes to the real standard output, one line per article, as soon as that article ends.
    if (command.json) PrintTo(job.streams.out, OutcomeJson(outcome));
    for (const std::string& line : FailedPictureLines(outcome, i, count)) {
      PrintTo(job.streams.err, "yunjing: " + line);
    }
    // A failure the terminal view has already shown is not repeated here.
    if (!outcome.failure.empty() && !outcome.failurePrinted) {
      PrintTo(job.streams.err, "yunjing: " + ArticleTag(i, count) + TerminalSafe(outcome.failure) +
                                   "：" + TerminalSafe(address));
    }
    worst = std::max(worst, outcome.status);
    outcomes.push_back(std::move(outcome));
  }

  // The demo adds exactly one address, so `outcomes.front()` is that article. The server is
  // stopped before its folder is listed.
  if (job.demo) {
    job.demo->Stop();
    if (!command.quiet && !command.simulate && outcomes.front().ran) {
      ListFolder(job.settings.out, outcomes.front().article.folder);
    }
  }
  if (count > 1 && !command.quiet) {
    for (size_t i = 0; i < count; ++i)
      PrintTo(job.settings.out, SummaryLine(outcomes[i], i, count));
  }
  return worst;
}

}  // namespace

std::optional<int> RunCommandLine(int argc, char** argv, const ConsoleStreams& streams) {
  // A bare invocation returns nullopt, so the caller opens the window instead.
  if (argc <= 1) return std::nullopt;
  Job job;
  job.command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  job.streams = streams;
  // Help and the version are answered before the parse error is looked at, so they are shown even
  // when other arguments are wrong.
  if (job.command.help) {
    std::fputs(UsageText().c_str(), streams.out);
    return kExitAllSaved;
  }
  if (job.command.version) {
    PrintTo(streams.out, std::string("yunjing ") + YUNJING_VERSION);
    return kExitAllSaved;
  }
  if (!job.command.error.empty()) {
    std::fprintf(streams.err, "yunjing: %s\n\n%s", job.command.error.c_str(), UsageText().c_str());
    return kExitUsage;
  }
  job.settings = SettingsFor(job.command, streams);
  // The politeness options write into the finished settings, so they are applied only after
  // SettingsFor has run.
  if (const auto problem = ApplyPolitenessOptions(job.command, job.settings)) {
    PrintTo(streams.err, "yunjing: " + *problem);
    return kExitUsage;
  }
  return Run(job);
}

}  // namespace yj
