#include "harvest/harvest.h"

#include <thread>

#include "harvest/article_folder.h"
#include "harvest/fetch_page.h"
#include "harvest/files.h"
#include "queue/download_queue.h"
#include "text/codepage.h"
#include "text/regex_object.h"
#include "text/text_helpers.h"

namespace yj {
namespace {

// Where the values stand on an article page. The "\r" bytes must be on the page.
constexpr const char* kTitlePattern = "<title>(.+)</title>\r";
constexpr const char* kPicturePattern =
    "style=\"display:none\" photo='(.+?jpg)'.+?[\\s\\S]*?class=\"articleContent-text text "
    "text-font\" style=.+?>(.+)</div>";
constexpr const char* kAuthorStart = "\"juxauthor\">";
constexpr const char* kAuthorEnd = "</span>";
const Text kMusicStart = Utf8ToGbkText("title=\"背景音乐\" target=\"_blank\">");
constexpr const char* kMusicEnd = "</a></div>\r";

const Text kStatusFetching = Utf8ToGbkText("获取信息...");
const Text kStatusReady = Utf8ToGbkText("就绪！");
const Text kInvalidAddress = Utf8ToGbkText("地址无效！");
const Text kRefusedAddress = Utf8ToGbkText("地址有误！");
const Text kNoMusic = Utf8ToGbkText("无");
const Text kSummaryTitle = Utf8ToGbkText("图片标题：");
const Text kSummaryAuthor = Utf8ToGbkText(" 拍摄作者：");
const Text kSummaryMusic = Utf8ToGbkText(" 背景音乐:");
const Text kSummaryNumber = Utf8ToGbkText("图片编号：");
const Text kSummaryCaption = Utf8ToGbkText("  图片描述：");
constexpr const char* kMessageCaption = "no";

void ReportInvalidPage(WindowPort& window) {
  window.SetStatusText(kStatusReady);
  window.ShowMessage(kInvalidAddress, kMessageCaption, kMessageExclamation);
}

// Runs the harvest; true when it handed a picture list to the download queue.
bool Harvest(const std::shared_ptr<ProgramState>& state,
             const std::shared_ptr<WindowPort>& window) {
  ProgramState& s = *state;
  RegexObject regex;
  window->SetStatusText(kStatusFetching);
  const Text page = FetchPageText(window->AddressText());

  regex.Search(kTitlePattern, page);
  const Text title = regex.SubMatchText(1, 1);
  if (title.empty()) {
    ReportInvalidPage(*window);
    return false;
  }

  window->ClearRows();
  s.pictureUrls.clear();
  s.picturePaths.clear();
  const Text author = TextBetween(page, kAuthorStart, kAuthorEnd);
  Text music = TextBetween(page, kMusicStart, kMusicEnd);
  s.articleFolder = ArticleFolderName(title);
  const std::filesystem::path folderPath = s.baseDirectory / GbkToUtf8(s.articleFolder);
  CreateDirectoryLevel(folderPath);  // an existing folder is simply reused
  if (music.empty()) music = kNoMusic;
  window->SetLabel(InfoLabel::kMusic, music);
  window->SetLabel(InfoLabel::kTitle, title);
  window->SetLabel(InfoLabel::kAuthor, author);

  regex.Search(kPicturePattern, page);
  s.pictureCount = regex.MatchCount();
  if (s.pictureCount == 0) {
    ReportInvalidPage(*window);
    return false;
  }
  window->SetStartEnabled(false);

  Text summary = kSummaryTitle + title + kSummaryAuthor + author + kSummaryMusic + music + "\r\n";
  const int32_t count = s.pictureCount;
  for (int32_t i = 1; i <= count; ++i) {
    const Text number = IntegerToText(i);
    const Text address = regex.SubMatchText(i, 1);
    const Text caption = ReplaceMany(regex.SubMatchText(i, 2), std::nullopt, 0, false, "<br>", " ");
    const int row = window->AppendRow(number);
    window->SetCell(row, 1, caption);
    s.pictureUrls.push_back(address);
    s.picturePaths.push_back(folderPath / (number + ".jpg"));
    window->ProcessPendingMessages();
    summary += kSummaryNumber + number + kSummaryCaption + caption + "\r\n";
  }
  WriteWholeFile(folderPath / GbkToUtf8(s.articleFolder + ".txt"), summary);

  StartDownloadRun(state, window);
  return true;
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
  // On success the download queue clears `busy` when the run ends.
  if (!Harvest(state, window)) state->busy.store(false, std::memory_order_release);
}

}  // namespace yj
