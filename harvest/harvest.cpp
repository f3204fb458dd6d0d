#include "harvest/harvest.h"

#include <optional>
#include <thread>
#include <variant>

#include "article/article_folder.h"
#include "article/files.h"
#include "article/folder_claim.h"
#include "article/folder_lock.h"
#include "article/summary_file.h"
#include "harvest/read_article.h"
#include "net/download/failure_reason.h"
#include "queue/download_queue.h"

namespace yj {
namespace {

constexpr const char* kStatusFetching = "获取信息...";
constexpr const char* kStatusReady = "就绪！";
constexpr const char* kInvalidAddress = "地址无效！";
constexpr const char* kRefusedAddress = "地址有误！";
constexpr const char* kNoPictures = "页面中没有图片";
constexpr const char* kWaitingForOtherRun = "正在等待另一个运行保存同一篇文章…";
constexpr const char* kMessageCaption = "no";

// "<what> <path>：<why>", for the failures of the local file system.
std::string LocalFailure(const char* what, const std::filesystem::path& path, int error) {
  return std::string(what) + " " + path.string() + "：" + ReasonFromErrno(error);
}

std::string CutListNotice(size_t count) {
  return "页面过大，图片列表可能不完整：只读出了前" + std::to_string(count) + "个图片";
}

std::string OtherFolderNotice(const std::string& taken, const std::string& used) {
  return "文件夹“" + taken + "”存有另一篇同名文章，这篇存入“" + used + "”";
}

// The window's own failure report: "就绪！" and the message box; the reason follows.
std::string ReportInvalidPage(WindowPort& window, const std::string& reason) {
  window.SetStatusText(kStatusReady);
  window.ShowMessage(kInvalidAddress, kMessageCaption, kMessageExclamation);
  return reason;
}

// Nothing can be saved on this disk: no message box (the page is fine), only
// the reason.
std::string ReportLocalFailure(WindowPort& window, const std::string& reason) {
  window.SetStatusText(kStatusReady);
  return reason;
}

// The picture list the queue works through, and the rows that show it.
void ListPictures(ProgramState& s, WindowPort& window) {
  for (PictureRecord& picture : s.article.pictures) {
    const std::string number = IntegerToText(picture.number);
    const int row = window.AppendRow(number);
    window.SetCell(row, 1, picture.caption);
    picture.file = s.article.folder / (number + ".jpg");
    s.pictureUrls.push_back(picture.address);
    s.picturePaths.push_back(picture.file);
    window.ProcessPendingMessages();
  }
}

// Runs the harvest up to the hand-over to the download queue; on failure, why.
std::optional<std::string> Harvest(const std::shared_ptr<ProgramState>& state,
                                   const std::shared_ptr<WindowPort>& window) {
  ProgramState& s = *state;
  // Local failures are local: an output directory that cannot take files is
  // reported before the network is asked for anything.
  if (const int error = CheckWritableDirectory(s.baseDirectory)) {
    return LocalFailure("无法写入输出目录", s.baseDirectory, error);
  }

  window->SetStatusText(kStatusFetching);
  auto read = ReadArticle(window->AddressText(), s.network);
  if (const auto* failure = std::get_if<PageFailure>(&read)) {
    return ReportInvalidPage(*window, failure->reason);
  }
  window->ClearRows();
  s.pictureUrls.clear();
  s.picturePaths.clear();
  s.article = std::get<ArticleRecord>(std::move(read));
  // The article's own folder is reused; one that holds another article of the
  // same title is not.
  const std::string titleFolder = ArticleFolderName(s.article.title);
  const ClaimedFolder claimed =
      ClaimArticleFolder(s.baseDirectory, titleFolder, s.article.finalAddress);
  s.article.folderName = claimed.name;
  s.article.folder = claimed.path;
  window->SetLabel(InfoLabel::kMusic, s.article.music);
  window->SetLabel(InfoLabel::kTitle, s.article.title);
  window->SetLabel(InfoLabel::kAuthor, s.article.author);

  s.pictureCount = static_cast<int32_t>(s.article.pictures.size());
  if (s.pictureCount == 0) return ReportInvalidPage(*window, kNoPictures);
  if (claimed.error != 0) {
    return ReportLocalFailure(*window, LocalFailure("无法创建文件夹", claimed.path, claimed.error));
  }
  if (claimed.name != titleFolder) window->Notice(OtherFolderNotice(titleFolder, claimed.name));
  if (s.article.pictureListCut) window->Notice(CutListNotice(s.article.pictures.size()));
  // One run per article folder: a second one waits here until the first is done.
  FolderLock lock;
  if (const int error = lock.Acquire(claimed.path, [&] { window->Notice(kWaitingForOtherRun); })) {
    return ReportLocalFailure(*window, LocalFailure("无法锁定文件夹", claimed.path, error));
  }
  window->SetStartEnabled(false);
  ListPictures(s, *window);
  if (const int error = WriteSummaryFile(s.article)) {
    // A folder that cannot take the summary cannot take the pictures either.
    window->SetStartEnabled(true);
    return ReportLocalFailure(*window, LocalFailure("无法写入", SummaryFilePath(s.article), error));
  }

  StartDownloadRun(state, window, std::move(lock));
  return std::nullopt;
}

}  // namespace

StartOutcome RequestStart(const std::shared_ptr<ProgramState>& state,
                          const std::shared_ptr<WindowPort>& window) {
  if (FindText(window->AddressText(), state->siteDomain) == -1) {
    window->ShowMessage(kRefusedAddress, kMessageCaption, kMessageStop);
    return StartOutcome::kAddressRefused;
  }
  bool idle = false;
  if (!state->busy.compare_exchange_strong(idle, true, std::memory_order_acq_rel)) {
    return StartOutcome::kBusy;
  }
  std::thread(HarvestArticle, state, window).detach();
  return StartOutcome::kStarted;
}

void HarvestArticle(const std::shared_ptr<ProgramState>& state,
                    const std::shared_ptr<WindowPort>& window) {
  // On success the download queue clears `busy` when the run ends. A failed
  // harvest clears it before the front end hears of the failure, so that it may
  // start again from there.
  const std::optional<std::string> failure = Harvest(state, window);
  if (!failure) return;
  state->busy.store(false, std::memory_order_release);
  window->PageFailed(failure->empty() ? kInvalidAddress : *failure);
}

}  // namespace yj
