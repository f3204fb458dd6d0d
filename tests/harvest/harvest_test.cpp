// The harvest and the download queue end to end, against a local article site.
#include "harvest/harvest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "queue/loop_front_end.h"
#include "tests/support/article_page.h"
#include "tests/support/article_site.h"
#include "tests/support/recording_view.h"
#include "text/codepage.h"

namespace yj {
namespace {

namespace fs = std::filesystem;
using test::ArticlePageUtf8;
using test::ArticlePhoto;
using test::RecordingView;

const char* const kArticlePath = "/yunjingji.com/article/1.html";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Utf8(const std::vector<Text>& texts) {
  std::vector<std::string> result;
  for (const auto& text : texts) result.push_back(GbkToUtf8(text));
  return result;
}

class HarvestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() /
                 ("yunjing-harvest-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    state_ = std::make_shared<ProgramState>();
    state_->baseDirectory = directory_;
    state_->receiveTimeoutSeconds = 2;
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Three pictures of different sizes; the second caption holds <BR> in capitals.
  void ServeThreePhotoArticle() {
    for (int i = 1; i <= 3; ++i) {
      pictures_.push_back(test::JpegBytes(static_cast<size_t>(9000 * i * i), i));
      site_.Serve("/photos/" + std::to_string(i) + ".jpg", pictures_.back());
    }
    site_.Serve(kArticlePath,
                ArticlePageUtf8("西湖|晨光", "摄影师甲", "春江花月夜",
                                {{site_.Url("/photos/1.jpg"), "断桥残雪"},
                                 {site_.Url("/photos/2.jpg"), "a<BR>b"},
                                 {site_.Url("/photos/3.jpg"), "苏堤<br>春晓"}}),
                "text/html; charset=utf-8");
  }

  // Presses Start with `address` in the address box and waits until the harvest
  // and its download run are over; returns what the window showed.
  RecordingView Run(const std::string& address, StartOutcome expected = StartOutcome::kStarted) {
    auto view = std::make_shared<RecordingView>(Utf8ToGbkText(address));
    LoopFrontEnd front(state_, view);
    StartOutcome outcome{};
    front.RunOnUiThread([&] { outcome = RequestStart(state_, front.port()); });
    EXPECT_EQ(outcome, expected);
    WaitUntilIdle();
    RecordingView seen;
    front.RunOnUiThread([&] { seen = *view; });
    return seen;
  }

  void WaitUntilIdle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (state_->busy.load() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(state_->busy.load()) << "the run did not end";
  }

  fs::path ArticleDirectory(const std::string& folderUtf8) const { return directory_ / folderUtf8; }

  fs::path directory_;
  std::shared_ptr<ProgramState> state_;
  test::ArticleSite site_;
  std::vector<std::string> pictures_;
};

TEST_F(HarvestTest, SavesTheWholeArticleAndShowsEachStepInOrder) {
  ServeThreePhotoArticle();
  const RecordingView view = Run(site_.Url(kArticlePath));

  EXPECT_EQ(Utf8(view.statusTexts),
            (std::vector<std::string>{"获取信息...", "获取完成，共3个图片", "正在下载第2个图片",
                                      "正在下载第3个图片", "下载完成，共3个图片"}));
  EXPECT_EQ(GbkToUtf8(view.title), "西湖|晨光");
  EXPECT_EQ(GbkToUtf8(view.author), "摄影师甲");
  EXPECT_EQ(GbkToUtf8(view.music), "春江花月夜");
  ASSERT_EQ(view.rows.size(), 3u);
  const char* captions[] = {"断桥残雪", "a b", "苏堤 春晓"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(view.rows[i].first, std::to_string(i + 1));
    EXPECT_EQ(GbkToUtf8(view.rows[i].second), captions[i]);
  }
  EXPECT_EQ(view.startEnabledChanges, (std::vector<bool>{false, true}));
  EXPECT_EQ(view.timerPeriods, (std::vector<int>{500, 0}));
  EXPECT_TRUE(view.messages.empty());

  const fs::path folder = ArticleDirectory("西湖 晨光");
  for (int i = 1; i <= 3; ++i) {
    const fs::path picture = folder / (std::to_string(i) + ".jpg");
    EXPECT_TRUE(ReadFile(picture) == pictures_[static_cast<size_t>(i - 1)]) << picture;
    EXPECT_FALSE(fs::exists(picture.string() + ".tmp"));
  }
  const std::string expectedSummary = Utf8ToGbkText(
      "图片标题：西湖|晨光 拍摄作者：摄影师甲 背景音乐:春江花月夜\r\n"
      "图片编号：1  图片描述：断桥残雪\r\n"
      "图片编号：2  图片描述：a b\r\n"
      "图片编号：3  图片描述：苏堤 春晓\r\n");
  EXPECT_EQ(ReadFile(folder / "西湖 晨光.txt"), expectedSummary);

  // Each picture was asked for exactly once, in order, after the page.
  std::vector<std::string> targets;
  for (const auto& request : site_.server().Requests()) targets.push_back(request.target);
  EXPECT_EQ(targets, (std::vector<std::string>{kArticlePath, "/photos/1.jpg", "/photos/2.jpg",
                                               "/photos/3.jpg"}));
  EXPECT_EQ(state_->downloadCursor, 0);
}

TEST_F(HarvestTest, PagesWithoutTitleOrPhotosAreInvalidAddresses) {
  struct Case {
    const char* name;
    std::string page;
    bool labelsFilled;
  };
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
    EXPECT_EQ(Utf8(view.statusTexts), (std::vector<std::string>{"获取信息...", "就绪！"}));
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(GbkToUtf8(view.messages[0].text), "地址无效！");
    EXPECT_EQ(view.messages[0].caption, "no");
    EXPECT_EQ(view.messages[0].flags, kMessageExclamation);
    EXPECT_TRUE(view.rows.empty());
    EXPECT_TRUE(view.startEnabledChanges.empty());
    EXPECT_TRUE(view.timerPeriods.empty());
    EXPECT_EQ(GbkToUtf8(view.music), c.labelsFilled ? "无" : "");
    EXPECT_EQ(GbkToUtf8(view.title), c.labelsFilled ? "只有标题" : "");
  }
  // Only the page with a title made its folder, and it holds no summary file.
  EXPECT_TRUE(fs::is_directory(ArticleDirectory("只有标题")));
  EXPECT_TRUE(fs::is_empty(ArticleDirectory("只有标题")));
  EXPECT_FALSE(fs::exists(ArticleDirectory("标题")));
}

TEST_F(HarvestTest, AFailedRequestIsAnInvalidAddress) {
  const RecordingView view = Run("http://127.0.0.1:1/yunjingji.com/gone.html");
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(GbkToUtf8(view.messages[0].text), "地址无效！");
}

TEST_F(HarvestTest, AddressWithoutTheSiteDomainIsRefusedBeforeAnyRequest) {
  for (const std::string address : {"请输入地址...", "http://YUNJINGJI.COM/a.html"}) {
    const RecordingView view = Run(address, StartOutcome::kAddressRefused);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(GbkToUtf8(view.messages[0].text), "地址有误！");
    EXPECT_EQ(view.messages[0].caption, "no");
    EXPECT_EQ(view.messages[0].flags, kMessageStop);
    EXPECT_TRUE(view.statusTexts.empty());
  }
  EXPECT_EQ(site_.server().RequestCount(), 0u);
}

TEST_F(HarvestTest, StartIsRefusedWhileAHarvestIsActive) {
  ServeThreePhotoArticle();
  // The page answers slowly, so the second Start arrives during the first harvest.
  test::LoopbackServer slow([&](const test::RecordedRequest&) {
    test::Reply reply =
        test::Reply::Http(200, ArticlePageUtf8("慢", "", "", {{site_.Url("/photos/1.jpg"), "c"}}));
    reply.pieces.at(0).delayBefore = std::chrono::milliseconds(400);
    return reply;
  });
  auto view = std::make_shared<RecordingView>(Utf8ToGbkText(slow.Url(kArticlePath)));
  LoopFrontEnd front(state_, view);
  StartOutcome first{}, second{};
  front.RunOnUiThread([&] { first = RequestStart(state_, front.port()); });
  front.RunOnUiThread([&] { second = RequestStart(state_, front.port()); });
  EXPECT_EQ(first, StartOutcome::kStarted);
  EXPECT_EQ(second, StartOutcome::kBusy);
  WaitUntilIdle();
  EXPECT_EQ(slow.RequestCount(), 1u);
  EXPECT_TRUE(ReadFile(ArticleDirectory("慢") / "1.jpg") == pictures_[0]);
}

TEST_F(HarvestTest, AMissingPictureIsCountedAsFailedAndTheRunGoesOn) {
  ServeThreePhotoArticle();
  site_.Remove("/photos/2.jpg");
  const RecordingView view = Run(site_.Url(kArticlePath));
  EXPECT_EQ(GbkToUtf8(view.statusTexts.back()), "下载完成，共3个图片，失败1个");
  const fs::path folder = ArticleDirectory("西湖 晨光");
  EXPECT_TRUE(fs::exists(folder / "1.jpg"));
  EXPECT_FALSE(fs::exists(folder / "2.jpg"));
  EXPECT_FALSE(fs::exists(folder / "2.jpg.tmp"));
  EXPECT_TRUE(ReadFile(folder / "3.jpg") == pictures_[2]);
}

TEST_F(HarvestTest, APictureThatBreaksOffIsTriedAgain) {
  ServeThreePhotoArticle();
  site_.BreakNext("/photos/2.jpg", 2, 1000);  // two broken answers, the third is whole
  const RecordingView view = Run(site_.Url(kArticlePath));
  EXPECT_EQ(GbkToUtf8(view.statusTexts.back()), "下载完成，共3个图片");
  EXPECT_TRUE(ReadFile(ArticleDirectory("西湖 晨光") / "2.jpg") == pictures_[1]);

  site_.BreakNext("/photos/3.jpg", 3, 1000);  // every attempt breaks: reported as failed
  const RecordingView again = Run(site_.Url(kArticlePath));
  EXPECT_EQ(GbkToUtf8(again.statusTexts.back()), "下载完成，共3个图片，失败1个");
}

TEST_F(HarvestTest, APartialFileLeftInTheFolderIsResumed) {
  ServeThreePhotoArticle();
  const fs::path folder = ArticleDirectory("西湖 晨光");
  fs::create_directories(folder);
  std::ofstream(folder / "2.jpg.tmp", std::ios::binary) << pictures_[1].substr(0, 1000);

  Run(site_.Url(kArticlePath));
  EXPECT_TRUE(ReadFile(folder / "2.jpg") == pictures_[1]);
  EXPECT_FALSE(fs::exists(folder / "2.jpg.tmp"));
  bool resumed = false;
  for (const auto& request : site_.server().Requests()) {
    if (request.target == "/photos/2.jpg") resumed = request.Header("Range") == "bytes=1000-";
  }
  EXPECT_TRUE(resumed);
}

TEST_F(HarvestTest, ASecondHarvestShowsOnlyTheNewArticle) {
  ServeThreePhotoArticle();
  Run(site_.Url(kArticlePath));

  site_.Serve("/yunjingji.com/article/2.html",
              ArticlePageUtf8("第二篇", "乙", "", {{site_.Url("/photos/3.jpg"), "只有一张"}}),
              "text/html; charset=utf-8");
  const RecordingView view = Run(site_.Url("/yunjingji.com/article/2.html"));
  EXPECT_EQ(Utf8(view.statusTexts), (std::vector<std::string>{"获取信息...", "获取完成，共1个图片",
                                                              "下载完成，共1个图片"}));
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(view.rows[0].first, "1");
  EXPECT_EQ(GbkToUtf8(view.music), "无");
  EXPECT_EQ(state_->pictureUrls, std::vector<Text>{site_.Url("/photos/3.jpg")});
  EXPECT_TRUE(ReadFile(ArticleDirectory("第二篇") / "1.jpg") == pictures_[2]);
  EXPECT_EQ(ReadFile(ArticleDirectory("第二篇") / "第二篇.txt"),
            Utf8ToGbkText("图片标题：第二篇 拍摄作者：乙 背景音乐:无\r\n"
                          "图片编号：1  图片描述：只有一张\r\n"));
}

}  // namespace
}  // namespace yj
