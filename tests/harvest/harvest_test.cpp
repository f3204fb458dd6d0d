// The harvest and the download queue end to end, against a local article site.
#include "harvest/harvest.h"

#include <gtest/gtest.h>

#include "tests/harvest/harvest_fixture.h"

namespace yj {
namespace {

using namespace test;

using HarvestTest = HarvestFixture;

// The test runs one harvest of the served three-photo article and checks that the view's record,
// the saved files, the requests made and the article record all agree.
TEST_F(HarvestTest, SavesTheWholeArticleAndShowsEachStepInOrder) {
  ServeThreePhotoArticle();
  const RecordingView view = Run(site_.Url(kArticlePath));

  // The exact order matters. The expected list has a progress text for the second and third
  // pictures but none for the first, so any change to when the front end is told about a picture
  // must keep that pattern.
  EXPECT_EQ(view.statusTexts,
            (std::vector<std::string>{"获取信息...", "获取完成，共3个图片", "正在下载第2个图片",
                                      "正在下载第3个图片", "下载完成，共3个图片"}));
  // The title label keeps its '|'. The folder name checked below has a space in its place.
  EXPECT_EQ(view.title, "西湖|晨光");
  EXPECT_EQ(view.author, "摄影师甲");
  EXPECT_EQ(view.music, "春江花月夜");
  ASSERT_EQ(view.rows.size(), 3u);
  // The captions show that inner spaces are kept in captions, including a caption that is only "a
  // b".
  const char* captions[] = {"断桥残雪", "a b", "苏堤 春晓"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(view.rows[i].first, std::to_string(i + 1));
    EXPECT_EQ(view.rows[i].second, captions[i]);
  }
  // Start is disabled once when the run begins and enabled once at its end. The timer is given a
  // period of 500 and later 0, each exactly once.
  EXPECT_EQ(view.startEnabledChanges, (std::vector<bool>{false, true}));
  EXPECT_EQ(view.timerPeriods, (std::vector<int>{500, 0}));
  EXPECT_TRUE(view.messages.empty());

  // The folder name is the title with '|' replaced by a space, and the article record's folderName
  // checked below matches it.
  const fs::path folder = ArticleDirectory("西湖 晨光");
  for (int i = 1; i <= 3; ++i) {
    const fs::path picture = folder / (std::to_string(i) + ".jpg");
    // The comparison uses == inside EXPECT_TRUE, so a mismatch prints only the path and not the
    // picture bytes.
    EXPECT_TRUE(ReadFile(picture) == pictures_[static_cast<size_t>(i - 1)]) << picture;
    // Each picture is written through a ".tmp" file first, as the resume test shows, so none may
    // be left after a save.
    EXPECT_FALSE(fs::exists(picture.string() + ".tmp"));
  }
  // The summary is GBK bytes with CRLF line ends. Two spaces separate the number from the caption,
  // and the music label is followed by an ASCII colon, unlike the other labels.
  const std::string expectedSummary =
      ToGbk(
          "图片标题：西湖|晨光 拍摄作者：摄影师甲 背景音乐:春江花月夜\r\n"
          "图片编号：1  图片描述：断桥残雪\r\n"
          "图片编号：2  图片描述：a b\r\n"
          "图片编号：3  图片描述：苏堤 春晓\r\n")
          .bytes;
  EXPECT_EQ(ReadFile(folder / "西湖 晨光.txt"), expectedSummary);

  // Each picture was asked for exactly once, in order, after the page.
  EXPECT_EQ(RequestedTargets(), (std::vector<std::string>{kArticlePath, "/photos/1.jpg",
                                                          "/photos/2.jpg", "/photos/3.jpg"}));
  // After a complete run the download cursor is back at 0.
  EXPECT_EQ(state_->downloadCursor, 0);

  // The front end heard of every picture and of the end, once.
  EXPECT_EQ(view.started, (std::vector<std::pair<int32_t, int>>{{1, 1}, {2, 1}, {3, 1}}));
  ASSERT_EQ(view.finished.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(view.finished[i].number, static_cast<int32_t>(i + 1));
    EXPECT_EQ(view.finished[i].state, PictureState::kSaved);
    EXPECT_EQ(view.finished[i].bytes, static_cast<int64_t>(pictures_[i].size()));
    EXPECT_EQ(view.finished[i].attempts, 1);
  }
  // progressCalls is read with load(), as an atomic counter, and only needs to be above zero.
  EXPECT_GT(view.progressCalls->load(), 0);
  EXPECT_TRUE(view.failures.empty());
  ASSERT_EQ(view.runsFinished.size(), 1u);
  const ArticleRecord& article = view.runsFinished[0];
  EXPECT_EQ(article.pageAddress, site_.Url(kArticlePath));
  EXPECT_EQ(article.title, "西湖|晨光");
  EXPECT_EQ(article.author, "摄影师甲");
  EXPECT_EQ(article.music, "春江花月夜");
  EXPECT_EQ(article.folderName, "西湖 晨光");
  EXPECT_EQ(article.folder, folder);
  EXPECT_FALSE(article.pictureListCut);
  ASSERT_EQ(article.pictures.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(article.pictures[i].caption, captions[i]);
    EXPECT_EQ(article.pictures[i].address, site_.Url("/photos/" + std::to_string(i + 1) + ".jpg"));
    EXPECT_EQ(article.pictures[i].file, folder / (std::to_string(i + 1) + ".jpg"));
    EXPECT_EQ(article.pictures[i].state, PictureState::kSaved);
  }
  // The default options write the album page but not a JSON record.
  EXPECT_TRUE(fs::exists(folder / "index.html"));  // the album is on by default
  EXPECT_FALSE(fs::exists(folder / "西湖 晨光.json"));
}

// All three pages end in the same message box. Only the page that has a title gets its labels
// filled and its folder made before the photo check rejects it.
TEST_F(HarvestTest, PagesWithoutTitleOrPhotosAreInvalidAddresses) {
  struct Case {
    const char* name;
    std::string page;
    bool labelsFilled;
  };
  // The second case is a normal page except that its lines end in LF alone, which is enough for
  // the title to count as missing.
  const std::vector<Case> cases = {
      {"no title", ArticlePageUtf8("", "甲", "乙", {{"http://127.0.0.1:1/a.jpg", "x"}}), false},
      {"title line ended by LF alone",
       ArticlePageUtf8("标题", "甲", "乙", {{"http://127.0.0.1:1/a.jpg", "x"}}, "\n"), false},
      {"no photos", ArticlePageUtf8("只有标题", "", "", {}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    site_.Serve(kArticlePath, c.page, "text/html; charset=utf-8");
    const RecordingView view = Run(site_.Url(kArticlePath));
    EXPECT_EQ(view.statusTexts, (std::vector<std::string>{"获取信息...", "就绪！"}));
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, "地址无效！");
    EXPECT_EQ(view.messages[0].caption, "no");
    EXPECT_EQ(view.messages[0].flags, kMessageExclamation);
    EXPECT_TRUE(view.rows.empty());
    EXPECT_TRUE(view.startEnabledChanges.empty());
    EXPECT_TRUE(view.timerPeriods.empty());
    // A titled page with empty music shows 无, the same text the second-harvest test expects.
    EXPECT_EQ(view.music, c.labelsFilled ? "无" : "");
    EXPECT_EQ(view.title, c.labelsFilled ? "只有标题" : "");
    // After the box, the front end hears why; the run never started.
    ASSERT_EQ(view.failures.size(), 1u);
    EXPECT_EQ(view.failures[0], c.labelsFilled ? "页面中没有图片" : "页面中没有文章标题");
    EXPECT_TRUE(view.runsFinished.empty());
    EXPECT_TRUE(view.started.empty());
  }
  // Only the page with a title made its folder, and it holds no summary file.
  EXPECT_TRUE(fs::is_directory(ArticleDirectory("只有标题")));
  EXPECT_TRUE(fs::is_empty(ArticleDirectory("只有标题")));
  EXPECT_FALSE(fs::exists(ArticleDirectory("标题")));
}

TEST_F(HarvestTest, AFailedRequestIsAnInvalidAddress) {
  // Port 1 on loopback is used so the request for the page fails, and the failure text must carry
  // its reason.
  const RecordingView view = Run("http://127.0.0.1:1/yunjingji.com/gone.html");
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].text, "地址无效！");
  ASSERT_EQ(view.failures.size(), 1u);
  EXPECT_FALSE(view.failures[0].empty());  // the reason the request failed
  EXPECT_TRUE(view.runsFinished.empty());
}

TEST_F(HarvestTest, AddressWithoutTheSiteDomainIsRefusedBeforeAnyRequest) {
  // Both addresses are refused, including one whose host is the site domain in upper case. The
  // accepted addresses in these tests are loopback hosts with the domain only in their path.
  for (const std::string address : {"请输入地址...", "http://YUNJINGJI.COM/a.html"}) {
    const RecordingView view = Run(address, StartOutcome::kAddressRefused);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, "地址有误！");
    EXPECT_EQ(view.messages[0].caption, "no");
    EXPECT_EQ(view.messages[0].flags, kMessageStop);
    EXPECT_TRUE(view.statusTexts.empty());
    EXPECT_TRUE(view.failures.empty());  // no Start was accepted: no run to end
  }
  // The refusal comes before any network use, so the site saw no request at all.
  EXPECT_EQ(site_.server().RequestCount(), 0u);
}

TEST_F(HarvestTest, StartIsRefusedWhileAHarvestIsActive) {
  ServeThreePhotoArticle();
  // The page answers slowly, so the second Start arrives during the first harvest.
  LoopbackServer slow([&](const RecordedRequest&) {
    Reply reply =
        Reply::Http(200, ArticlePageUtf8("慢", "", "", {{site_.Url("/photos/1.jpg"), "c"}}));
    reply.pieces.at(0).delayBefore = std::chrono::milliseconds(400);
    return reply;
  });
  auto view = std::make_shared<RecordingView>(slow.Url(kArticlePath));
  LoopFrontEnd front(state_, view);
  StartOutcome first{}, second{};
  // Both calls are queued on the UI thread in order, so the second Start is made while the first
  // harvest is still waiting for its page.
  front.RunOnUiThread([&] { first = RequestStart(state_, front.port()); });
  front.RunOnUiThread([&] { second = RequestStart(state_, front.port()); });
  EXPECT_EQ(first, StartOutcome::kStarted);
  EXPECT_EQ(second, StartOutcome::kBusy);
  EXPECT_TRUE(front.WaitForRunsEnded(1, kRunTimeout));
  // One request proves that the refused Start fetched nothing.
  EXPECT_EQ(slow.RequestCount(), 1u);
  EXPECT_TRUE(ReadFile(ArticleDirectory("慢") / "1.jpg") == pictures_[0]);
}

TEST_F(HarvestTest, AMissingPictureIsCountedAsFailedAndTheRunGoesOn) {
  ServeThreePhotoArticle();
  // Removing the second picture makes the site answer it with 404 while the first and third still
  // download.
  site_.Remove("/photos/2.jpg");
  const RecordingView view = Run(site_.Url(kArticlePath));
  EXPECT_EQ(view.statusTexts.back(), "下载完成，共3个图片，失败1个");
  const fs::path folder = ArticleDirectory("西湖 晨光");
  EXPECT_TRUE(fs::exists(folder / "1.jpg"));
  EXPECT_FALSE(fs::exists(folder / "2.jpg"));
  EXPECT_FALSE(fs::exists(folder / "2.jpg.tmp"));
  EXPECT_TRUE(ReadFile(folder / "3.jpg") == pictures_[2]);
  // A 404 is not worth a second try; its reason reaches the front end and the record.
  ASSERT_EQ(view.finished.size(), 3u);
  EXPECT_EQ(view.finished[1].state, PictureState::kFailed);
  EXPECT_EQ(view.finished[1].result, DownloadResult::kBadAnswer);
  EXPECT_EQ(view.finished[1].attempts, 1);
  EXPECT_NE(view.finished[1].reason.find("404"), std::string::npos);
  ASSERT_EQ(view.runsFinished.size(), 1u);
  EXPECT_EQ(view.runsFinished[0].pictures[1].state, PictureState::kFailed);
  EXPECT_EQ(view.runsFinished[0].pictures[1].reason, view.finished[1].reason);
}

TEST_F(HarvestTest, APictureThatBreaksOffIsTriedAgain) {
  ServeThreePhotoArticle();
  // Per the comment, the first two answers are broken and the third is whole, so picture 2 gets
  // attempts 1, 2 and 3 and is still saved.
  site_.BreakNext("/photos/2.jpg", 2, 1000);  // two broken answers, the third is whole
  const RecordingView view = Run(site_.Url(kArticlePath));
  EXPECT_EQ(view.statusTexts.back(), "下载完成，共3个图片");
  EXPECT_TRUE(ReadFile(ArticleDirectory("西湖 晨光") / "2.jpg") == pictures_[1]);
  EXPECT_EQ(view.started,
            (std::vector<std::pair<int32_t, int>>{{1, 1}, {2, 1}, {2, 2}, {2, 3}, {3, 1}}));
  EXPECT_EQ(view.finished.at(1).attempts, 3);
  EXPECT_EQ(view.finished.at(1).state, PictureState::kSaved);

  // Every attempt breaks here, so the attempt count reaches kDownloadAttempts and the result is
  // kIncomplete rather than kBadAnswer.
  site_.BreakNext("/photos/3.jpg", 3, 1000);  // every attempt breaks: reported as failed
  const RecordingView again = Run(site_.Url(kArticlePath));
  EXPECT_EQ(again.statusTexts.back(), "下载完成，共3个图片，失败1个");
  EXPECT_EQ(again.finished.at(2).state, PictureState::kFailed);
  EXPECT_EQ(again.finished.at(2).result, DownloadResult::kIncomplete);
  EXPECT_EQ(again.finished.at(2).attempts, kDownloadAttempts);
  EXPECT_FALSE(again.finished.at(2).reason.empty());
}

TEST_F(HarvestTest, APartialFileLeftInTheFolderIsResumed) {
  ServeThreePhotoArticle();
  const fs::path folder = ArticleDirectory("西湖 晨光");
  fs::create_directories(folder);
  // A leftover ".tmp" holding the first 1000 bytes should make the download ask only for the rest.
  std::ofstream(folder / "2.jpg.tmp", std::ios::binary) << pictures_[1].substr(0, 1000);

  Run(site_.Url(kArticlePath));
  EXPECT_TRUE(ReadFile(folder / "2.jpg") == pictures_[1]);
  EXPECT_FALSE(fs::exists(folder / "2.jpg.tmp"));
  bool resumed = false;
  for (const auto& request : site_.server().Requests()) {
    // The last request for the picture decides, and it must carry "bytes=1000-", the length of the
    // partial file.
    if (request.target == "/photos/2.jpg") resumed = request.Header("Range") == "bytes=1000-";
  }
  EXPECT_TRUE(resumed);
}

// The second run must replace the first run's rows and picture list rather than add to them, so
// numbering starts again at 1.
TEST_F(HarvestTest, ASecondHarvestShowsOnlyTheNewArticle) {
  ServeThreePhotoArticle();
  Run(site_.Url(kArticlePath));

  site_.Serve("/yunjingji.com/article/2.html",
              ArticlePageUtf8("第二篇", "乙", "", {{site_.Url("/photos/3.jpg"), "只有一张"}}),
              "text/html; charset=utf-8");
  const RecordingView view = Run(site_.Url("/yunjingji.com/article/2.html"));
  EXPECT_EQ(view.statusTexts, (std::vector<std::string>{"获取信息...", "获取完成，共1个图片",
                                                        "下载完成，共1个图片"}));
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(view.rows[0].first, "1");
  EXPECT_EQ(view.music, "无");
  EXPECT_EQ(state_->pictureUrls, std::vector<std::string>{site_.Url("/photos/3.jpg")});
  EXPECT_TRUE(ReadFile(ArticleDirectory("第二篇") / "1.jpg") == pictures_[2]);
  EXPECT_EQ(ReadFile(ArticleDirectory("第二篇") / "第二篇.txt"),
            ToGbk("图片标题：第二篇 拍摄作者：乙 背景音乐:无\r\n"
                  "图片编号：1  图片描述：只有一张\r\n")
                .bytes);
}

}  // namespace
}  // namespace yj
