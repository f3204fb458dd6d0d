// The offline album read back with Python's html.parser: pictures in order,
// escaped texts, failures with their reasons, nothing from elsewhere.
#include "article/album.h"

#include <gtest/gtest.h>

#include "tests/queue/queue_fixture.h"
#include "tests/support/python_tool.h"

namespace yj {
namespace {

using namespace test;

// Prints, one per line, as hex: the <h1> text, every link, every address-like
// attribute, every tag that runs or fetches something, every event handler,
// and per <figure> its id, img src, loading, alt, caption text and failure text.
constexpr const char* kAlbumReader = R"py(
import sys, html.parser
class Reader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.figure, self.into, self.h1 = [], None, None, ''
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        for k, v in attrs:
            if k in ('src', 'href', 'srcset', 'poster', 'action', 'data', 'background'):
                self.rows.append(('ref', k, v or ''))
            if k.startswith('on'):
                self.rows.append(('handler', k))
        if tag in ('script', 'iframe', 'object', 'embed', 'link', 'base', 'frame'):
            self.rows.append(('fetching', tag))
        if tag == 'a':
            self.rows.append(('link', a.get('href') or ''))
        if tag == 'figure':
            self.figure = dict(id=a.get('id') or '', src='', loading='', alt='', caption='', failed='')
        if tag == 'img' and self.figure is not None:
            self.figure.update(src=a.get('src') or '', loading=a.get('loading') or '', alt=a.get('alt') or '')
        if tag == 'figcaption':
            self.into = 'caption'
        if tag == 'p' and self.figure is not None and a.get('class') == 'failed':
            self.into = 'failed'
        if tag == 'h1':
            self.into = 'h1'
    def handle_endtag(self, tag):
        if tag == 'figure' and self.figure is not None:
            f = self.figure
            self.rows.append(('figure', f['id'], f['src'], f['loading'], f['alt'], f['caption'], f['failed']))
            self.figure = None
        if tag in ('figcaption', 'p', 'h1'):
            self.into = None
    def handle_data(self, data):
        if self.into == 'h1':
            self.h1 += data
        elif self.into and self.figure is not None:
            self.figure[self.into] += data
reader = Reader()
reader.feed(open(sys.argv[1], encoding='utf-8', errors='strict').read())
reader.close()
hexed = lambda text: text.encode('utf-8').hex() or '-'
print('title', hexed(reader.h1))
for row in reader.rows:
    print(row[0], *[hexed(value) for value in row[1:]])
)py";

class AlbumTest : public QueueFixture {
 protected:
  ArticleRecord Article() const {
    ArticleRecord article;
    article.pageAddress = "http://127.0.0.1/yunjingji.com/a.html?x=1&y=\"2\"";
    article.title = "西湖<script>alert(1)</script>";
    article.author = "a&b";
    article.music = "\"曲\"";
    article.folder = directory_;
    const auto picture = [&](int32_t number, PictureState state, std::string caption) {
      PictureRecord record;
      record.number = number;
      record.caption = std::move(caption);
      record.file = directory_ / (std::to_string(number) + ".jpg");
      record.state = state;
      return record;
    };
    article.pictures.push_back(picture(1, PictureState::kSaved, "🌸 <b>花</b> \" onload=\"x"));
    article.pictures.push_back(picture(2, PictureState::kFailed, "second 'quoted'"));
    article.pictures.back().reason = Utf8ToGbkText("HTTP 404 Not Found");
    article.pictures.push_back(picture(3, PictureState::kKept, "第三"));
    return article;
  }

  std::vector<std::vector<std::string>> ReadBack(const std::string& html) {
    const fs::path file = directory_ / kAlbumFileName;
    std::ofstream(file, std::ios::binary) << html;
    const std::optional<std::string> output = RunPython(kAlbumReader, file);
    if (!output) return {};
    return DecodedLines(*output);
  }
};

TEST_F(AlbumTest, ReadsBackAsThePicturesInOrderWithEveryTextEscaped) {
  const ArticleRecord article = Article();
  for (int n : {1, 3}) std::ofstream(directory_ / (std::to_string(n) + ".jpg")) << "jpeg";
  const std::string html = AlbumHtml(article);
  const auto lines = ReadBack(html);
  if (lines.empty()) GTEST_SKIP() << "python3 is not available";

  std::vector<std::vector<std::string>> figures, links, refs, fetching, handlers;
  std::string title;
  for (const auto& line : lines) {
    if (line[0] == "title") title = line.at(1);
    if (line[0] == "figure") figures.push_back(line);
    if (line[0] == "link") links.push_back(line);
    if (line[0] == "ref") refs.push_back(line);
    if (line[0] == "fetching") fetching.push_back(line);
    if (line[0] == "handler") handlers.push_back(line);
    ASSERT_NE(line[0].find("Error"), 0u) << line[0];  // the parser did not fail
  }
  EXPECT_EQ(title, article.title);  // the script tag shows as text
  EXPECT_TRUE(fetching.empty());
  EXPECT_TRUE(handlers.empty());
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].at(1), article.pageAddress);
  // Nothing but the article's own link and the pictures beside the album.
  std::vector<std::string> addresses;
  for (const auto& ref : refs) addresses.push_back(ref.at(2));
  EXPECT_EQ(addresses, (std::vector<std::string>{article.pageAddress, "1.jpg", "3.jpg"}));
  EXPECT_EQ(html.find("url("), std::string::npos);
  EXPECT_EQ(html.find("@import"), std::string::npos);

  ASSERT_EQ(figures.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const auto& figure = figures[i];
    const PictureRecord& picture = article.pictures[i];
    SCOPED_TRACE(picture.number);
    EXPECT_EQ(figure.at(1), "p" + std::to_string(picture.number));
    EXPECT_EQ(figure.at(5), std::to_string(picture.number) + picture.caption);
    if (picture.state == PictureState::kFailed) {
      EXPECT_EQ(figure.at(2), "");
      EXPECT_NE(figure.at(6).find("HTTP 404 Not Found"), std::string::npos);
    } else {
      EXPECT_TRUE(fs::exists(directory_ / figure.at(2))) << figure.at(2);
      EXPECT_EQ(figure.at(3), "lazy");
      EXPECT_EQ(figure.at(4), picture.caption);  // the quote did not end the attribute
      EXPECT_EQ(figure.at(6), "");
    }
  }
}

TEST_F(AlbumTest, LinksOnlyToWebAddresses) {
  ArticleRecord article = Article();
  for (const std::string address :
       {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "//host/a"}) {
    article.pageAddress = address;
    const std::string html = AlbumHtml(article);
    // The address shows as text; no attribute holds it, no link exists.
    EXPECT_EQ(html.find("href"), std::string::npos) << address;
    EXPECT_EQ(html.find("=\"" + address), std::string::npos) << address;
    EXPECT_NE(html.find(address), std::string::npos) << address;
  }
}

TEST(HtmlEscape, EscapesMarkupAndQuotesAndRepairsBrokenUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"<script>&'\"", "&lt;script&gt;&amp;&#39;&quot;"},
      {"花🌸", "花🌸"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE8\x8A", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [text, html] : cases) EXPECT_EQ(HtmlEscape(text), html) << text;
}

TEST(IsWebAddress, AcceptsHttpAndHttpsOnly) {
  EXPECT_TRUE(IsWebAddress("http://a/b"));
  EXPECT_TRUE(IsWebAddress("HTTPS://a/b"));
  EXPECT_FALSE(IsWebAddress("http://"));
  EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
  EXPECT_FALSE(IsWebAddress(" http://a"));
  EXPECT_FALSE(IsWebAddress("ftp://a"));
}

}  // namespace
}  // namespace yj
