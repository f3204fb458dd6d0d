#include "harvest/harvest.h"

#include <optional>
#include <thread>

#include "article/article_folder.h"
#include "article/files.h"
#include "article/folder_claim.h"
#include "article/folder_lock.h"
#include "article/whole_file.h"
#include "harvest/article_page.h"
#include "harvest/fetch_page.h"
#include "harvest/page_record.h"
#include "net/download/failure_reason.h"
#include "queue/download_queue.h"
#include "text/codepage.h"
#include "text/text_helpers.h"

namespace yj {
namespace {

const std::string kStatusFetching = Utf8ToGbkText("获取信息...");
const std::string kStatusReady = Utf8ToGbkText("就绪！");
const std::string kInvalidAddress = Utf8ToGbkText("地址无效！");
const std::string kRefusedAddress = Utf8ToGbkText("地址有误！");
const std::string kNoMusic = Utf8ToGbkText("无");
const std::string kSummaryTitle = Utf8ToGbkText("图片标题：");
const std::string kSummaryAuthor = Utf8ToGbkText(" 拍摄作者：");
const std::string kSummaryMusic = Utf8ToGbkText(" 背景音乐:");
const std::string kSummaryNumber = Utf8ToGbkText("图片编号：");
const std::string kSummaryCaption = Utf8ToGbkText("  图片描述：");
const std::string kNoTitle = Utf8ToGbkText("页面中没有文章标题");
const std::string kNoPictures = Utf8ToGbkText("页面中没有图片");
const std::string kWaitingForOtherRun = Utf8ToGbkText("正在等待另一个运行保存同一篇文章…");
constexpr const char* kMessageCaption = "no";

// "<what> <path>：<why>", for the failures of the local file system.
std::string LocalFailure(const char* whatUtf8, const std::filesystem::path& path, int error) {
  return Utf8ToGbkText(std::string(whatUtf8) + " " + path.string() + "：") + ReasonFromErrno(error);
}

std::string CutListNotice(size_t count) {
  return Utf8ToGbkText("页面过大，图片列表可能不完整：只读出了前" + std::to_string(count) +
                       "个图片");
}

std::string OtherFolderNotice(const std::string& taken, const std::string& used) {
  return Utf8ToGbkText("文件夹“" + GbkToUtf8(taken) + "”存有另一篇同名文章，这篇存入“" +
                       GbkToUtf8(used) + "”");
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
  const std::string address = window->AddressText();
  const FetchedPage fetched = FetchPage(address, s.network);
  const ArticlePage page = ReadArticlePage(fetched.text);
  if (page.title.empty()) {
    return ReportInvalidPage(*window, fetched.ok ? kNoTitle : fetched.reason);
  }

  window->ClearRows();
  s.pictureUrls.clear();
  s.picturePaths.clear();
  s.article = MakeArticleRecord(
      GbkToUtf8(address), fetched.finalAddress, page,
      ReadArticlePageUtf8(fetched.utf8.empty() ? GbkToUtf8(fetched.text) : fetched.utf8));
  // The article's own folder is reused; one that holds another article of the
  // same title is not.
  const std::string titleFolder = ArticleFolderName(page.title);
  const ClaimedFolder claimed =
      ClaimArticleFolder(s.baseDirectory, titleFolder, s.article.finalAddress);
  s.articleFolder = claimed.name;
  const std::filesystem::path folderPath = claimed.path;
  const int folderError = claimed.error;
  s.article.folderName = GbkToUtf8(s.articleFolder);
  s.article.folder = folderPath;
  const std::string music = page.music.empty() ? kNoMusic : std::string(page.music);
  window->SetLabel(InfoLabel::kMusic, music);
  window->SetLabel(InfoLabel::kTitle, page.title);
  window->SetLabel(InfoLabel::kAuthor, page.author);

  s.pictureCount = static_cast<int32_t>(page.pictures.size());
  if (s.pictureCount == 0) {
    return ReportInvalidPage(*window, kNoPictures);
  }
  if (folderError != 0) {
    return ReportLocalFailure(*window, LocalFailure("无法创建文件夹", folderPath, folderError));
  }
  if (claimed.name != titleFolder) window->Notice(OtherFolderNotice(titleFolder, claimed.name));
  if (page.pictureListCut) window->Notice(CutListNotice(page.pictures.size()));
  // One run per article folder: a second one waits here until the first is done.
  FolderLock lock;
  if (const int error = lock.Acquire(folderPath, [&] { window->Notice(kWaitingForOtherRun); })) {
    return ReportLocalFailure(*window, LocalFailure("无法锁定文件夹", folderPath, error));
  }
  window->SetStartEnabled(false);

  std::string summary =
      kSummaryTitle + page.title + kSummaryAuthor + page.author + kSummaryMusic + music + "\r\n";
  const int32_t count = s.pictureCount;
  for (int32_t i = 1; i <= count; ++i) {
    const std::string number = IntegerToText(i);
    const PagePicture& picture = page.pictures[static_cast<size_t>(i - 1)];
    const int row = window->AppendRow(number);
    window->SetCell(row, 1, picture.caption);
    s.pictureUrls.push_back(AbsolutePictureAddress(fetched.finalAddress, picture.address));
    s.picturePaths.push_back(folderPath / (number + ".jpg"));
    s.article.pictures[static_cast<size_t>(i - 1)].file = s.picturePaths.back();
    window->ProcessPendingMessages();
    summary += kSummaryNumber + number + kSummaryCaption + picture.caption + "\r\n";
  }
  const std::filesystem::path summaryPath = folderPath / GbkToUtf8(s.articleFolder + ".txt");
  if (const int error = WriteWholeFile(summaryPath, summary)) {
    // A folder that cannot take the summary cannot take the pictures either.
    window->SetStartEnabled(true);
    return ReportLocalFailure(*window, LocalFailure("无法写入", summaryPath, error));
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
