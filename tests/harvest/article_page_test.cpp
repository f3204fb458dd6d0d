// Reading an article page: one reading of the decoded page keeps every
// character, decodes character references once, and a page that drives the
// expression engine to its limits is reported as cut short, in the harvest too.
#include "harvest/article_page.h"

#include <gtest/gtest.h>

#include "tests/harvest/harvest_fixture.h"
#include "text/gbk_bytes.h"
#include "text/regex_object.h"

namespace yj {
namespace {

using namespace test;

const std::string kEmojiPage = ArticlePageUtf8(
    "春🌸游", "作者", "", {{"http://h/1.jpg", "花<br>开 🌸"}, {"/rel/2.jpg", "a<BR>b<Br>c"}});

TEST(ReadArticlePage, KeepsEveryCharacterOfThePage) {
  const ArticlePage page = ReadArticlePage(kEmojiPage);
  EXPECT_EQ(page.title, "春🌸游");
  EXPECT_EQ(page.author, "作者");
  EXPECT_EQ(page.music, "");
  ASSERT_EQ(page.pictures.size(), 2u);
  EXPECT_EQ(page.pictures[0].address, "http://h/1.jpg");
  EXPECT_EQ(page.pictures[0].caption, "花 开 🌸");
  EXPECT_EQ(page.pictures[1].address, "/rel/2.jpg");
  EXPECT_EQ(page.pictures[1].caption, "a b c");
  EXPECT_FALSE(page.pictureListCut);
}

TEST(ReadArticlePage, MarkersIgnoreLetterCase) {
  const std::string page =
      "<title>T</title>\r\n<span class=\"JUXAUTHOR\">甲</SPAN>\r\n"
      "<a TITLE=\"背景音乐\" TARGET=\"_BLANK\">曲</A></DIV>\r\n";
  EXPECT_EQ(ReadArticlePage(page).author, "甲");
  EXPECT_EQ(ReadArticlePage(page).music, "曲");
}

TEST(ReadArticlePage, CharacterReferencesAreDecodedOnceInEveryText) {
  const ArticlePage page = ReadArticlePage(
      ArticlePageUtf8("两江四湖 &amp; 灯光", "&#30002;&#x4E59;", "&lt;曲&gt;",
                      {{"http://h/a&amp;b.jpg", "&lt;b&gt;粗&lt;/b&gt;<br>&amp;lt;"},
                       {"http://h/2.jpg", "&lt;br&gt; stays a tag's text"}}));
  EXPECT_EQ(page.title, "两江四湖 & 灯光");
  EXPECT_EQ(page.author, "甲乙");
  EXPECT_EQ(page.music, "<曲>");
  ASSERT_EQ(page.pictures.size(), 2u);
  EXPECT_EQ(page.pictures[0].address, "http://h/a&b.jpg");
  EXPECT_EQ(page.pictures[0].caption, "<b>粗</b> &lt;");
  EXPECT_EQ(page.pictures[1].caption, "<br> stays a tag's text");
}

TEST(ReadArticlePage, APageWithoutTitleYieldsNothingElse) {
  const ArticlePage page =
      ReadArticlePage(ArticlePageUtf8("", "a", "m", {{"http://h/1.jpg", "c"}}));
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

// The reading meets the limit once: some 10 million steps of the interpreter,
// the least that reaches it. Under ThreadSanitizer every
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
  EXPECT_EQ(view.notices[0], "页面过大，图片列表可能不完整：只读出了前1个图片");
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

TEST_F(PageHarvestTest, PictureAddressesOutsideAsciiAreTheRequestedOnesEverywhere) {
  const std::string picture = JpegBytes(6000, 4);
  const std::string han = "/p/%E5%9B%BE.jpg";
  const std::string emoji = "/p/%F0%9F%98%80.jpg";
  site_.Serve(han, picture);
  site_.Serve(emoji, picture);
  site_.Serve(kArticlePath,
              ArticlePageUtf8("地址", "", "", {{"/p/图.jpg", "汉字"}, {"/p/😀.jpg", "表情"}}),
              "text/html; charset=utf-8");
  state_->writeMetadata = true;
  const RecordingView view = Run(site_.Url(kArticlePath));
  ASSERT_EQ(view.runsFinished.size(), 1u);
  const ArticleRecord& article = view.runsFinished[0];
  // Asked for as a browser asks, and given back as asked for: the window's
  // copied address and the JSON.
  EXPECT_EQ(RequestedTargets(), (std::vector<std::string>{kArticlePath, han, emoji}));
  EXPECT_EQ(article.pictures.at(0).address, site_.Url(han));
  EXPECT_EQ(article.pictures.at(1).address, site_.Url(emoji));
  EXPECT_EQ(state_->pictureUrls, (std::vector<std::string>{site_.Url(han), site_.Url(emoji)}));
  const fs::path folder = ArticleDirectory("地址");
  const std::string json = ReadFile(folder / "地址.json");
  for (const std::string& path : {han, emoji}) {
    EXPECT_NE(json.find(site_.Url(path)), std::string::npos) << path;
  }
  for (int i = 1; i <= 2; ++i) {
    EXPECT_TRUE(ReadFile(folder / (std::to_string(i) + ".jpg")) == picture) << i;
  }
}

TEST_F(PageHarvestTest, EveryFrontEndShowsEveryCharacterOnlyTheSummarySubstitutes) {
  site_.Serve("/photos/1.jpg", JpegBytes(5000, 1));
  site_.Serve(kArticlePath,
              ArticlePageUtf8("春🌸游 &amp; 灯光", "作者😀", "曲🎵",
                              {{site_.Url("/photos/1.jpg"), "花<br>开 🌸 &lt;b&gt;"}}),
              "text/html; charset=utf-8");
  state_->writeMetadata = true;
  const RecordingView view = Run(site_.Url(kArticlePath));
  ASSERT_EQ(view.runsFinished.size(), 1u);
  const ArticleRecord& article = view.runsFinished[0];
  EXPECT_EQ(article.title, "春🌸游 & 灯光");
  EXPECT_EQ(article.author, "作者😀");
  EXPECT_EQ(article.music, "曲🎵");
  EXPECT_EQ(article.pictures.at(0).caption, "花 开 🌸 <b>");
  // The window's labels and rows get the same texts.
  EXPECT_EQ(view.title, "春🌸游 & 灯光");
  EXPECT_EQ(view.author, "作者😀");
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(view.rows[0].second, "花 开 🌸 <b>");
  // The folder is named after the decoded title; only the GBK summary file
  // writes "?" for what GBK cannot hold.
  EXPECT_EQ(article.folderName, "春🌸游 & 灯光");
  const fs::path folder = ArticleDirectory(article.folderName);
  EXPECT_EQ(ReadFile(folder / (article.folderName + ".txt")),
            ToGbk("图片标题：春?游 & 灯光 拍摄作者：作者? 背景音乐:曲?\r\n"
                  "图片编号：1  图片描述：花 开 ? <b>\r\n")
                .bytes);
  EXPECT_NE(ReadFile(folder / (article.folderName + ".json")).find("花 开 🌸 <b>"),
            std::string::npos);
  // The album writes the caption as HTML once: the reader sees "<b>", not "&lt;b&gt;".
  const std::string album = ReadFile(folder / "index.html");
  EXPECT_NE(album.find("花 开 🌸 &lt;b&gt;"), std::string::npos);
  EXPECT_EQ(album.find("&amp;lt;"), std::string::npos);
}

}  // namespace
}  // namespace yj
