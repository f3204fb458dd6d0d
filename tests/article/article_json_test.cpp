// The article as JSON, read back with Python's json module.
#include "article/article_json.h"

#include <gtest/gtest.h>

#include "tests/queue/queue_fixture.h"
#include "tests/support/python_tool.h"
#include "text/codepage.h"

namespace yj {
namespace {

using namespace test;

// Prints the fields of the object as hex, one "name value" per line; picture
// fields as "picture<number>.<name> value".
constexpr const char* kJsonReader = R"py(
import sys, json
article = json.load(open(sys.argv[1], encoding='utf-8', errors='strict'))
hexed = lambda value: str(value).encode('utf-8').hex() or '-'
for name in ('page', 'finalAddress', 'title', 'author', 'music', 'folder', 'pictureListCut'):
    print(name, hexed(article[name]))
for picture in article['pictures']:
    for name, value in picture.items():
        print('picture%d.%s' % (picture['number'], name), hexed(value))
)py";

// Builds one article whose text fields carry control characters, quotes, a backslash, emoji and a
// byte that is not UTF-8, writes its JSON to a file and has Python's strict decoder read every
// field back, so any missing escape or bad byte fails the load rather than a string compare.
TEST_F(QueueFixture, ArticleJsonReadsBackWithEveryTextIntact) {
  ArticleRecord article;
  article.pageAddress = "http://127.0.0.1/yunjingji.com/a.html";
  article.finalAddress = "http://127.0.0.1/yunjingji.com/b.html";
  // A raw \x01, tab or newline is not allowed inside a JSON string, and an unescaped quote or
  // backslash would end or bend it; each must come back unchanged through Python.
  article.title = "控制\x01\t\n\"引号\"\\";
  article.author = "作者🌸";
  article.music = "无";
  article.folder = directory_ / "控制";
  article.pictureListCut = true;
  PictureRecord saved;
  saved.number = 1;
  saved.caption = "花开 🌸";
  saved.address = "http://127.0.0.1/p/1.jpg";
  saved.file = article.folder / "1.jpg";
  saved.state = PictureState::kSaved;
  // Five billion does not fit in 32 bits, so the reader printing exactly 5000000000 shows the
  // count is written at full width.
  saved.bytes = 5'000'000'000;
  saved.attempts = 2;
  PictureRecord failed = saved;
  failed.number = 2;
  // \xFF begins no UTF-8 character; the expectation further down reads it back as U+FFFD (EF BF
  // BD), which is what lets Python's strict decoding accept the file at all.
  failed.caption = "broken \xFF byte";
  failed.state = PictureState::kFailed;
  failed.reason = "HTTP 404 找不到";
  failed.bytes = 0;
  article.pictures = {saved, failed};

  const fs::path file = directory_ / "article.json";
  const std::string json = ArticleJson(article);
  // The newline in the title must travel as an escape, so the whole record stays a single line.
  EXPECT_EQ(json.find('\n'), std::string::npos);  // one line
  // Binary mode writes the bytes exactly as ArticleJson returned them.
  std::ofstream(file, std::ios::binary) << json;
  const std::optional<std::string> output = RunPython(kJsonReader, file);
  if (!output) GTEST_SKIP() << "python3 is not available";
  std::map<std::string, std::string> fields;
  // Each line is a name and its value; a line with no second piece maps the name to an empty
  // value.
  for (const auto& line : DecodedLines(*output))
    fields[line.at(0)] = line.size() > 1 ? line[1] : "";
  // Without a title line the reader did not get through the file; the raw output then shows why.
  ASSERT_EQ(fields.count("title"), 1u) << *output;

  EXPECT_EQ(fields["page"], article.pageAddress);
  EXPECT_EQ(fields["finalAddress"], article.finalAddress);
  EXPECT_EQ(fields["title"], article.title);
  EXPECT_EQ(fields["author"], article.author);
  EXPECT_EQ(fields["folder"], article.folder.string());
  // Python prints a JSON true as "True" and a string "true" as "true", so this checks the member
  // is a real boolean.
  EXPECT_EQ(fields["pictureListCut"], "True");
  EXPECT_EQ(fields["picture1.caption"], "花开 🌸");
  EXPECT_EQ(fields["picture1.address"], saved.address);
  EXPECT_EQ(fields["picture1.file"], saved.file.string());
  EXPECT_EQ(fields["picture1.bytes"], "5000000000");
  EXPECT_EQ(fields["picture1.result"], "saved");
  // A saved picture still carries a reason member, read back empty.
  EXPECT_EQ(fields["picture1.reason"], "");
  EXPECT_EQ(fields["picture1.attempts"], "2");
  EXPECT_EQ(fields["picture2.caption"], "broken \xEF\xBF\xBD byte");
  EXPECT_EQ(fields["picture2.result"], "failed");
  EXPECT_EQ(fields["picture2.reason"], "HTTP 404 找不到");
}

// Invalid UTF-8 becomes one U+FFFD per bad byte: the two-byte overlong slash yields two, the
// three-byte surrogate yields three, so neither can be read back as a slash or a half pair. A
// plain "/" is left unescaped.
TEST(JsonString, EscapesWhatJsonRequires) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"\"\\", "\"\\\"\\\\\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {std::string("\x00\x1f", 2), "\"\\u0000\\u001f\""},
      {"/", "\"/\""},
      {"花🌸", "\"花🌸\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // an overlong "/"
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(JsonString(text), json);
}

// Scripts read the lines as text too (grep, cut): the members keep their order
// and every control character its escape, whatever writes the JSON.
TEST(ArticleJson, KeepsItsMembersInOrderOnOneLine) {
  ArticleRecord article;
  article.pageAddress = "http://yunjingji.com/a";
  article.title = "标题\x7f\b";
  article.folder = "/p/标题";
  PictureRecord picture;
  picture.number = 1;
  picture.file = "/p/标题/1.jpg";
  picture.state = PictureState::kFailed;
  picture.reason = "超时";
  article.pictures = {picture};
  // The exact text pins the member order and the empty defaults: "" for unset strings, false, and
  // 0 for bytes and attempts.
  EXPECT_EQ(
      ArticleJson(article, {.failure = "地址无效！"}),
      "{\"page\":\"http://yunjingji.com/a\",\"finalAddress\":\"\",\"title\":\"标题\\u007f\\b\","
      "\"author\":\"\",\"music\":\"\",\"folder\":\"/p/标题\",\"pictureListCut\":false,"
      "\"pictures\":[{\"number\":1,\"caption\":\"\",\"address\":\"\",\"file\":\"/p/标题/1.jpg\","
      "\"bytes\":0,\"result\":\"failed\",\"reason\":\"超时\",\"attempts\":0}],"
      "\"failure\":\"地址无效！\"}");
  // The failure member is written only when a failure is given.
  EXPECT_EQ(ArticleJson(article).find("failure"), std::string::npos);
}

TEST(PictureStateName, NamesEveryState) {
  EXPECT_STREQ(PictureStateName(PictureState::kSaved), "saved");
  EXPECT_STREQ(PictureStateName(PictureState::kKept), "kept");
  EXPECT_STREQ(PictureStateName(PictureState::kFailed), "failed");
  EXPECT_STREQ(PictureStateName(PictureState::kWaiting), "waiting");
  EXPECT_STREQ(PictureStateName(PictureState::kDownloading), "downloading");
}

}  // namespace
}  // namespace yj
