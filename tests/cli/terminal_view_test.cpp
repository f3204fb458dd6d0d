// What the terminal front end prints for a harvest and its download run.
#include "cli/terminal_view.h"

#include <gtest/gtest.h>

#include "cli/terminal_text.h"
#include "tests/cli/cli_test_streams.h"
#include "text/codepage.h"

namespace yj {
namespace {

PictureRecord Picture(int32_t number, PictureState state, int64_t bytes, const char* reason = "") {
  PictureRecord record;
  record.number = number;
  record.state = state;
  record.bytes = bytes;
  record.reason = reason;
  // Only failed pictures get a download result (kBadAnswer). Other states keep the default.
  if (state == PictureState::kFailed) record.result = DownloadResult::kBadAnswer;
  return record;
}

// Plays the calls of a three-picture run: one saved, one kept, one failed.
void PlayRun(TerminalView& view, const std::string& titleUtf8 = "标题") {
  view.SetStatusText("获取信息...");
  view.ClearRows();
  view.SetLabel(InfoLabel::kMusic, "无");
  view.SetLabel(InfoLabel::kTitle, titleUtf8);
  view.SetLabel(InfoLabel::kAuthor, "作者甲");
  // This adds three rows numbered 1 to 3 through IntegerToText, each with "c" in column 1.
  for (int i = 0; i < 3; ++i) view.SetCell(view.AppendRow(IntegerToText(i + 1)), 1, "c");
  view.SetStatusText("获取完成，共3个图片");
  view.PictureStarted(1, 1);
  view.PictureFinished(Picture(1, PictureState::kSaved, 2048));
  view.SetStatusText("正在下载第2个图片");
  view.PictureStarted(2, 1);
  view.PictureFinished(Picture(2, PictureState::kKept, 4096));
  view.SetStatusText("正在下载第3个图片");
  view.PictureStarted(3, 1);
  // A second PictureStarted for the same picture is a second attempt, printed as "第2次尝试" before
  // the failure line.
  view.PictureStarted(3, 2);
  view.PictureFinished(Picture(3, PictureState::kFailed, 0, "HTTP 404 Not Found"));
  view.SetStatusText("下载完成，共3个图片，失败1个");
  ArticleRecord article;
  article.title = titleUtf8;
  view.RunFinished(article);
}

// The pieces must appear in the given order without overlapping, because each search starts where
// the previous match ended.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
  size_t at = 0;
  for (const std::string& piece : pieces) {
    const size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\nin:\n" << text;
    at = found + piece.size();
  }
}

TEST(TerminalView, PrintsTheArticleAndOneLinePerFinishedPicture) {
  ProgramState state;
  test::CapturedStreams streams;
  TerminalView view("a", {false, false, 0}, state, streams.out(), streams.err());
  PlayRun(view);
  // The labels come out as title, author, music, although music was set first. A saved picture
  // shows its size, and a kept one shows "已存在" before its size.
  ExpectInOrder(
      streams.Out(),
      {"获取信息...\n", "标题：标题\n作者：作者甲\n音乐：无\n", "  1  c\n  2  c\n  3  c\n",
       "获取完成，共3个图片\n", "  [1/3] 1.jpg  2.0 KiB  ", "正在下载第2个图片\n",
       "  [2/3] 2.jpg  已存在  4.0 KiB\n", "正在下载第3个图片\n", "  [3/3] 3.jpg  第2次尝试\n",
       "  [3/3] 3.jpg  失败：HTTP 404 Not Found\n", "下载完成，共3个图片，失败1个\n"});
  EXPECT_EQ(streams.Out().find('\r'), std::string::npos);  // nothing is redrawn
  EXPECT_EQ(streams.Out().find('\033'), std::string::npos);
  EXPECT_TRUE(view.ending().finished);
  EXPECT_EQ(view.ending().article.title, "标题");
}

TEST(TerminalView, ShowsEveryCharacterOfThePageEmojiIncluded) {
  ProgramState state;
  test::CapturedStreams streams;
  TerminalView view("a", {false, false, 0}, state, streams.out(), streams.err());
  view.SetLabel(InfoLabel::kTitle, "春🌸游 & 灯光");
  view.SetCell(view.AppendRow("1"), 1, "花开 🌸");
  ArticleRecord article;
  view.RunFinished(article);
  ExpectInOrder(streams.Out(), {"标题：春🌸游 & 灯光\n", "  1  花开 🌸\n"});
}

TEST(TerminalView, QuietPrintsOnlyTheFailureOfAPage) {
  ProgramState state;
  test::CapturedStreams quiet;
  TerminalView silent("a", {true, true, 80}, state, quiet.out(), quiet.err());
  PlayRun(silent);
  silent.ShowMessage("地址无效！", "no", kMessageExclamation);
  silent.PageFailed("页面没有标题");
  EXPECT_EQ(quiet.Out(), "");
  // Quiet mode leaves stdout empty. The message and the page failure are still joined by a space
  // into one stderr line that begins with the program name, and ending().failure keeps the same
  // joined text.
  EXPECT_EQ(quiet.Err(), "yunjing: 地址无效！ 页面没有标题\n");  // errors still reach the user
  EXPECT_EQ(*silent.ending().failure, "地址无效！ 页面没有标题");
}

TEST(TerminalView, PageTextsCannotSteerTheTerminal) {
  ProgramState state;
  test::CapturedStreams streams;
  TerminalView view("a", {false, false, 0}, state, streams.out(), streams.err());
  // GBK cannot hold C1 controls or bidi overrides; ESC sequences it can.
  PlayRun(view, "\x1b]0;pwned\x07红\x1b[2J");
  view.Notice("\x1b[31mred");
  view.PageFailed("\x1b[1Abad");
  const std::string all = streams.Out() + streams.Err();
  EXPECT_EQ(all.find('\x1b'), std::string::npos) << all;
  EXPECT_EQ(all.find('\x07'), std::string::npos);
  // ESC and BEL each become U+FFFD (bytes EF BF BD). The printable text between them, such as
  // "]0;pwned", stays.
  EXPECT_NE(all.find("标题：\xEF\xBF\xBD]0;pwned\xEF\xBF\xBD红"), std::string::npos) << all;
}

TEST(TerminalText, ReplacesEveryCharacterThatSteersATerminal) {
  struct Case {
    std::string in, out;
  };
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  // A tab becomes a space. CR, LF, DEL, NUL, C1 controls, bidirectional marks, overrides and
  // isolates, and each invalid UTF-8 byte each become one U+FFFD.
  const Case cases[] = {
      {"西湖 晨光 🌅", "西湖 晨光 🌅"},
      {"a\tb", "a b"},
      {"a\x1b[31mb", "a" + r + "[31mb"},
      {std::string("\r\n\x7f\x00z", 5), r + r + r + r + "z"},
      {"x\xC2\x9B"
       "31m",
       "x" + r + "31m"},  // CSI, the 8-bit form
      {"\xC2\x9D"
       "0;t\xC2\x9C",
       r + "0;t" + r},  // OSC ... ST
      {"a\xE2\x80\xAE"
       "cba",
       "a" + r + "cba"},                           // right-to-left override
      {"\xE2\x81\xA6x\xE2\x81\xA9", r + "x" + r},  // isolates
      {"\xE2\x80\x8F", r},                         // right-to-left mark
      {"\xFF\xFE", r + r},                         // no UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // The string_view is built with an explicit size, so the case with an embedded NUL is passed
    // in whole.
    EXPECT_EQ(TerminalSafe(std::string_view(c.in.data(), c.in.size())), c.out);
  }
}

TEST(TerminalView, ProgressLineShowsOnePictureInDetailAndSeveralSideBySide) {
  // No active pictures gives an empty line.
  EXPECT_EQ(ProgressLine({}, 5, 0), "");
  // One picture shows bytes done over its total, then the speed. In the next case a total of 0
  // prints as "?".
  EXPECT_EQ(ProgressLine({{2, 1, 12 * 1024, 40 * 1024}}, 5, 1.5 * 1024 * 1024),
            "  [2/5] 2.jpg  12.0 KiB / 40.0 KiB  1.5 MiB/s");
  EXPECT_EQ(ProgressLine({{2, 1, 500, 0}}, 5, 0), "  [2/5] 2.jpg  500 B / ?  0 B/s");
  // For several pictures the numbers are joined by commas. Each picture shows a percentage when
  // its total is known (30 of 100 is 30%, 0 of 10 is 0%) and otherwise the bytes done.
  EXPECT_EQ(ProgressLine({{2, 1, 30, 100}, {3, 1, 2048, 0}, {4, 2, 0, 10}}, 9, 2048),
            "  [2,3,4/9] 2.jpg 30% 3.jpg 2.0 KiB 4.jpg 0%  2.0 KiB/s");
  // Never as wide as the terminal: the cursor would wrap and the redraw break.
  EXPECT_EQ(ProgressLine({{2, 1, 30, 100}, {3, 1, 20, 100}}, 9, 0, 20).size(), 19u);
}

}  // namespace
}  // namespace yj
