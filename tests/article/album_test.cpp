// The offline album read back with Python's html.parser: pictures in order,
// escaped texts, failures with their reasons, nothing from elsewhere.
#include "article/album.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include "tests/queue/queue_fixture.h"
#include "tests/support/python_tool.h"

namespace yj {
namespace {

using namespace test;

// Prints, one per line, as hex: the <h1> text, every link out of the page,
// every address-like attribute, every jump within the page (with the figure it
// sits in), every id, every tag that runs or fetches something, every event
// handler, and per <figure> its id, img src, loading, alt, caption text,
// failure text and note.
constexpr const char* kAlbumReader = R"py(
import sys, html.parser
class Reader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.figure, self.into, self.h1 = [], None, None, ''
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        inside = self.figure['id'] if self.figure is not None else '-'
        for k, v in attrs:
            if k in ('src', 'href', 'srcset', 'poster', 'action', 'data', 'background'):
                if (v or '').startswith('#'):
                    self.rows.append(('jump', inside, v))
                else:
                    self.rows.append(('ref', k, v or ''))
            if k.startswith('on'):
                self.rows.append(('handler', k))
            if k == 'id':
                self.rows.append(('id', v or ''))
        if tag in ('script', 'iframe', 'object', 'embed', 'link', 'base', 'frame'):
            self.rows.append(('fetching', tag))
        if tag == 'a' and not (a.get('href') or '').startswith('#'):
            self.rows.append(('link', a.get('href') or ''))
        if tag == 'figure':
            self.figure = dict(id=a.get('id') or '', src='', loading='', alt='', caption='', failed='', note='')
        if tag == 'img' and self.figure is not None:
            self.figure.update(src=a.get('src') or '', loading=a.get('loading') or '', alt=a.get('alt') or '')
        if tag == 'figcaption':
            self.into = 'caption'
        if tag == 'p' and self.figure is not None and a.get('class') in ('failed', 'note'):
            self.into = a.get('class')
        if tag == 'h1':
            self.into = 'h1'
    def handle_endtag(self, tag):
        if tag == 'figure' and self.figure is not None:
            f = self.figure
            self.rows.append(('figure', f['id'], f['src'], f['loading'], f['alt'], f['caption'], f['failed'], f['note']))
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
    article.pictures.back().reason = "HTTP 404 Not Found";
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

// Every picture opens large through its own anchor, and the large view leads to
// the previous and the next picture and back to the picture's place in the grid.
TEST_F(AlbumTest, EveryLargeViewIsReachableAndLinksToItsNeighbours) {
  ArticleRecord article = Article();
  for (int32_t number = 4; number <= 6; ++number) {
    PictureRecord more = article.pictures.front();
    more.number = number;
    more.file = directory_ / (std::to_string(number) + ".jpg");
    article.pictures.push_back(more);
  }
  const std::string html = AlbumHtml(article);
  const auto lines = ReadBack(html);
  if (lines.empty()) GTEST_SKIP() << "python3 is not available";

  std::multiset<std::string> ids;
  std::map<std::string, std::set<std::string>> jumpsFrom;  // figure id -> anchors
  for (const auto& line : lines) {
    if (line[0] == "id") ids.insert(line.at(1));
    if (line[0] == "jump") jumpsFrom[line.at(1)].insert(line.at(2));
  }
  const size_t count = article.pictures.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string number = std::to_string(article.pictures[i].number);
    SCOPED_TRACE(number);
    // The figure is the large view; its place in the grid is a second, plain target.
    EXPECT_EQ(ids.count("p" + number), 1u);
    EXPECT_EQ(ids.count("g" + number), 1u);
    const std::set<std::string>& jumps = jumpsFrom["p" + number];
    EXPECT_TRUE(jumps.count("#p" + number)) << "the grid cell opens its large view";
    EXPECT_TRUE(jumps.count("#g" + number)) << "the large view leads back to the grid";
    const std::string previous = i > 0 ? "#p" + std::to_string(article.pictures[i - 1].number) : "";
    const std::string next =
        i + 1 < count ? "#p" + std::to_string(article.pictures[i + 1].number) : "";
    std::set<std::string> expected = {"#p" + number, "#g" + number};
    if (!previous.empty()) expected.insert(previous);
    if (!next.empty()) expected.insert(next);
    EXPECT_EQ(jumps, expected);
  }
  EXPECT_TRUE(jumpsFrom["-"].empty()) << "nothing outside the figures jumps";
  // Shown large by :target alone, dark with the system, without navigation on paper.
  EXPECT_NE(html.find("figure:target"), std::string::npos);
  EXPECT_NE(html.find("prefers-color-scheme:dark"), std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);
}

// A picture this run failed to fetch while a complete one from an earlier run is
// on disk: the album shows that one and says this run's try failed. A file of
// that name that is no picture stays "not saved".
TEST_F(AlbumTest, AFailedPictureShowsTheOneAnEarlierRunSaved) {
  ArticleRecord article = Article();
  article.pictures.push_back(article.pictures[1]);
  article.pictures.back().number = 4;
  article.pictures.back().file = directory_ / "4.jpg";
  std::ofstream(directory_ / "2.jpg", std::ios::binary)
      << std::string("\xFF\xD8\xFF\xE0", 4) << std::string(200, 'j');
  std::ofstream(directory_ / "4.jpg", std::ios::binary) << "<html>not a picture</html>";
  const auto lines = ReadBack(AlbumHtml(article));
  if (lines.empty()) GTEST_SKIP() << "python3 is not available";

  std::map<std::string, std::vector<std::string>> figures;
  for (const auto& line : lines) {
    if (line[0] == "figure") figures[line.at(1)] = line;
  }
  ASSERT_EQ(figures.size(), 4u);
  const auto& earlier = figures["p2"];
  EXPECT_EQ(earlier.at(2), "2.jpg");
  EXPECT_EQ(earlier.at(6), "");
  EXPECT_NE(earlier.at(7).find("HTTP 404 Not Found"), std::string::npos) << earlier.at(7);
  const auto& notPicture = figures["p4"];
  EXPECT_EQ(notPicture.at(2), "");
  EXPECT_NE(notPicture.at(6).find("未能保存：HTTP 404 Not Found"), std::string::npos);
  EXPECT_EQ(notPicture.at(7), "");
}

TEST_F(AlbumTest, LinksOnlyToWebAddresses) {
  ArticleRecord article = Article();
  for (const std::string address :
       {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "//host/a"}) {
    article.pageAddress = address;
    const std::string html = AlbumHtml(article);
    // The address shows as text; no attribute holds it, no link leaves the page
    // (the only links are the jumps between the album's own pictures).
    for (size_t at = html.find("href"); at != std::string::npos; at = html.find("href", at + 1)) {
      EXPECT_EQ(html.compare(at, 7, "href=\"#"), 0) << address << ": " << html.substr(at, 40);
    }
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
