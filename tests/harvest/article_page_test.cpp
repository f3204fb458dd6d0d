// Reading an article page: GBK and UTF-8 readings agree, UTF-8 keeps what GBK
// cannot hold, and a page that drives the expression engine to its limits is
// reported as cut short, in the harvest too.
#include "harvest/article_page.h"

#include <gtest/gtest.h>

#include "tests/harvest/harvest_fixture.h"
#include "text/regex_object.h"

namespace yj {
namespace {

using namespace test;

const std::string kEmojiPage = ArticlePageUtf8(
    "春🌸游", "作者", "", {{"http://h/1.jpg", "花<br>开 🌸"}, {"/rel/2.jpg", "a<BR>b<Br>c"}});

TEST(ReadArticlePage, GbkAndUtf8ReadingsAgreeAndUtf8KeepsEverything) {
  const ArticlePage gbk = ReadArticlePage(Utf8ToGbkText(kEmojiPage));
  const ArticlePage utf8 = ReadArticlePageUtf8(kEmojiPage);
  EXPECT_EQ(GbkToUtf8(gbk.title), "春?游");  // GBK cannot hold the emoji
  EXPECT_EQ(utf8.title, "春🌸游");
  EXPECT_EQ(utf8.author, "作者");
  EXPECT_EQ(GbkToUtf8(gbk.author), "作者");
  EXPECT_EQ(utf8.music, "");
  ASSERT_EQ(gbk.pictures.size(), 2u);
  ASSERT_EQ(utf8.pictures.size(), 2u);
  EXPECT_EQ(utf8.pictures[0].address, "http://h/1.jpg");
  EXPECT_EQ(utf8.pictures[0].caption, "花 开 🌸");
  EXPECT_EQ(utf8.pictures[1].address, "/rel/2.jpg");
  EXPECT_EQ(utf8.pictures[1].caption, "a b c");
  EXPECT_EQ(GbkToUtf8(gbk.pictures[1].caption), "a b c");
  EXPECT_FALSE(gbk.pictureListCut);
  EXPECT_FALSE(utf8.pictureListCut);
}

TEST(ReadArticlePage, MarkersIgnoreLetterCaseInBothReadings) {
  const std::string page =
      "<title>T</title>\r\n<span class=\"JUXAUTHOR\">甲</SPAN>\r\n"
      "<a TITLE=\"背景音乐\" TARGET=\"_BLANK\">曲</A></DIV>\r\n";
  EXPECT_EQ(ReadArticlePageUtf8(page).author, "甲");
  EXPECT_EQ(ReadArticlePageUtf8(page).music, "曲");
  EXPECT_EQ(GbkToUtf8(ReadArticlePage(Utf8ToGbkText(page)).author), "甲");
  EXPECT_EQ(GbkToUtf8(ReadArticlePage(Utf8ToGbkText(page)).music), "曲");
}

TEST(ReadArticlePage, APageWithoutTitleYieldsNothingElse) {
  const ArticlePage page =
      ReadArticlePageUtf8(ArticlePageUtf8("", "a", "m", {{"http://h/1.jpg", "c"}}));
  EXPECT_TRUE(page.title.empty());
  EXPECT_TRUE(page.pictures.empty());
}

// One whole picture, then a picture block whose caption never comes, followed
// by a long stretch and a closing tag (so the engine's quick check for the
// pattern's last character passes): the lazy quantifiers of the picture
// pattern then exceed the interpreter's work limit at that block. (The JIT
// code scans such stretches too fast for a page of test size to reach its
// limits; the text core's tests drive it there with far larger pages.)
std::string PageThatHitsTheEngineLimit() {
  std::string page = ArticlePageUtf8("大页面", "", "", {{"http://127.0.0.1:1/1.jpg", "一"}});
  page += "<img style=\"display:none\" photo='http://127.0.0.1:1/2.jpg' " + std::string(2000, 'x') +
          "\r\n" + std::string(400000, 'y') + "</div>\r\n";
  return page;
}

// Runs the expression engine on its interpreter for the scope.
struct InterpreterOnly {
  InterpreterOnly() { RegexObject::SetJitAllowed(false); }
  ~InterpreterOnly() { RegexObject::SetJitAllowed(true); }
};

using PageHarvestTest = HarvestFixture;

// Each reading (GBK and UTF-8) meets the limit once: some 10 million steps of
// the interpreter each, the least that reaches it. Under ThreadSanitizer every
// one of those steps runs through instrumented code and takes too long for a
// test; the search is on one thread, so that build has nothing to find here.
TEST_F(PageHarvestTest, ACutPictureListIsReportedNotPassedOffAsWhole) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "too slow under ThreadSanitizer";
#endif
  const InterpreterOnly interpreter;
  site_.Serve("/photos/1.jpg", JpegBytes(5000, 1));
  std::string page = PageThatHitsTheEngineLimit();
  const std::string absent = "http://127.0.0.1:1/1.jpg";
  page.replace(page.find(absent), absent.size(), site_.Url("/photos/1.jpg"));
  site_.Serve(kArticlePath, page, "text/html; charset=utf-8");
  state_->writeMetadata = true;
  const RecordingView view = Run(site_.Url(kArticlePath));
  ASSERT_EQ(view.notices.size(), 1u);
  EXPECT_EQ(GbkToUtf8(view.notices[0]), "页面过大，图片列表可能不完整：只读出了前1个图片");
  ASSERT_EQ(view.runsFinished.size(), 1u);
  EXPECT_TRUE(view.runsFinished[0].pictureListCut);
  EXPECT_NE(ReadFile(ArticleDirectory("大页面") / "大页面.json").find("\"pictureListCut\":true"),
            std::string::npos);
}

TEST_F(PageHarvestTest, RelativePictureAddressesAreResolvedAgainstThePage) {
  const std::string picture = JpegBytes(6000, 3);
  site_.Serve("/yunjingji.com/article/p/1.jpg", picture);
  site_.Serve("/photos/2.jpg", picture);
  site_.Serve(kArticlePath,
              ArticlePageUtf8("相对", "", "", {{"p/1.jpg", "同目录"}, {"/photos/2.jpg", "根"}}),
              "text/html; charset=utf-8");
  const RecordingView view = Run(site_.Url(kArticlePath));
  ASSERT_EQ(view.runsFinished.size(), 1u);
  const auto& pictures = view.runsFinished[0].pictures;
  EXPECT_EQ(pictures.at(0).address, site_.Url("/yunjingji.com/article/p/1.jpg"));
  EXPECT_EQ(pictures.at(1).address, site_.Url("/photos/2.jpg"));
  EXPECT_EQ(state_->pictureUrls,
            (std::vector<std::string>{site_.Url("/yunjingji.com/article/p/1.jpg"),
                                      site_.Url("/photos/2.jpg")}));
  for (int i = 1; i <= 2; ++i) {
    EXPECT_TRUE(ReadFile(ArticleDirectory("相对") / (std::to_string(i) + ".jpg")) == picture);
  }
}

TEST_F(PageHarvestTest, TheRecordKeepsWhatGbkCannotHold) {
  site_.Serve("/photos/1.jpg", JpegBytes(5000, 1));
  site_.Serve(
      kArticlePath,
      ArticlePageUtf8("春🌸游", "作者✓", "曲♫", {{site_.Url("/photos/1.jpg"), "花<br>开 🌸"}}),
      "text/html; charset=utf-8");
  state_->writeMetadata = true;
  const RecordingView view = Run(site_.Url(kArticlePath));
  ASSERT_EQ(view.runsFinished.size(), 1u);
  const ArticleRecord& article = view.runsFinished[0];
  EXPECT_EQ(article.title, "春🌸游");
  EXPECT_EQ(article.author, "作者✓");
  EXPECT_EQ(article.music, "曲♫");
  EXPECT_EQ(article.pictures.at(0).caption, "花 开 🌸");
  // The window and the summary file keep their GBK texts.
  EXPECT_EQ(GbkToUtf8(view.title), "春?游");
  const fs::path folder = ArticleDirectory(article.folderName);
  EXPECT_NE(ReadFile(folder / (article.folderName + ".json")).find("花 开 🌸"), std::string::npos);
  EXPECT_NE(ReadFile(folder / "index.html").find("花 开 🌸"), std::string::npos);
}

}  // namespace
}  // namespace yj
