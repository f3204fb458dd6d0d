#include "text/regex_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "text/utf8_check.h"

namespace yj {
namespace {

// The patterns the article harvest runs over a page.
const char kTitlePattern[] = "<title>(.+)</title>\r";
const char kPicturePattern[] =
    "style=\"display:none\" photo='(.+?jpg)'.+?[\\s\\S]*?class=\"articleContent-text text "
    "text-font\" style=.+?>(.+)</div>";

// Every match of the last search.
std::vector<std::string> AllMatches(const RegexObject& regex) {
  std::vector<std::string> values;
  for (int i = 1; i <= regex.MatchCount(); ++i) values.push_back(regex.MatchText(i));
  return values;
}

// Runs each test twice: on the JIT code and on the interpreter that takes over
// where the JIT compiler is unavailable. Both must give the same results.
class RegexEngineTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { RegexObject::SetJitAllowed(GetParam()); }
  void TearDown() override { RegexObject::SetJitAllowed(true); }
};

std::string EngineName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Jit" : "Interpreter";
}

TEST(RegexObjectTest, BeforeAnySearchEveryReadIsEmpty) {
  const RegexObject regex;
  long position = 99;
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1, &position), "");
  EXPECT_EQ(position, -2);  // nothing to look in
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.GetPattern(), "");
  EXPECT_EQ(regex.ReplaceMatches("x"), "");
}

TEST(RegexObjectTest, SearchWithoutMatchSucceedsAndReadsAreEmpty) {
  RegexObject regex;
  EXPECT_TRUE(regex.Search("(a)(b)", "xyz"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.MatchText(1), "");
  // The groups are counted through the first match, so none without one.
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.ReplaceMatches("q"), "xyz");
}

TEST(RegexObjectTest, RejectedPatternGivesFalseAndEmptyReads) {
  for (const char* pattern : {"(", "a)", "[a", "a{2,1}", "\\", "(?<n", "*a", "a**"}) {
    SCOPED_TRACE(pattern);
    RegexObject regex;
    ASSERT_TRUE(regex.Search("a", "aaa"));
    EXPECT_FALSE(regex.Search(pattern, "aaa"));
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.SubMatchCount(), 0);
    EXPECT_EQ(regex.MatchText(1), "");
    EXPECT_EQ(regex.SubMatchText(1, 1), "");
    EXPECT_EQ(regex.ReplaceMatches("b"), "");
    // The engine still holds the pattern it was given.
    EXPECT_EQ(regex.GetPattern(), pattern);
  }
}

struct DialectCase {
  const char* name;
  const char* pattern;
  std::string subject;
  std::vector<std::string> matches;
  bool caseSensitive = false;
  bool multiline = true;
  bool global = true;
};

class RegexDialectTest : public RegexEngineTest {};

TEST_P(RegexDialectTest, MatchesAsTheProgramsPatternsExpect) {
  const DialectCase cases[] = {
      {"DotMatchesCarriageReturn", "a.b", "a\rb", {"a\rb"}},
      {"DotStopsAtLineFeed", "a.b", "a\nb", {}},
      {"WhiteOrNotWhiteMatchesLineFeed", "a[\\s\\S]b", "a\nb", {"a\nb"}},
      {"LazyTakesLeast", "<.+?>", "<a><b>", {"<a>", "<b>"}},
      {"GreedyTakesMost", "<.+>", "<a><b>", {"<a><b>"}},
      {"LazyRunsAcrossLines", "a[\\s\\S]*?c", "ab\nc c", {"ab\nc"}},
      {"GreedyBacktracksOverCarriageReturn", "<t>(.+)</t>\r", "<t>x</t>\r\n", {"<t>x</t>\r"}},
      {"CaseIgnoredByDefault", "abc", "ABC abc", {"ABC", "abc"}},
      {"CaseSensitive", "abc", "ABC abc", {"abc"}, true},
      {"GreekLettersFolded", "ω", "Ω", {"Ω"}},
      {"GreekLettersExact", "ω", "Ω", {}, true},
      {"ChineseCharacterIsOneCharacter", "^..$", "图a", {"图a"}},
      {"EmojiIsOneCharacter", "^.$", "\xF0\x9F\x98\x80", {"\xF0\x9F\x98\x80"}},
      // A malformed byte is one character, read back as U+FFFD.
      {"MalformedByteIsOneCharacter",
       "^.a$",
       "\xFF"
       "a",
       {std::string(kReplacementCharacter) + "a"}},
      {"MultilineAnchorsAtEveryLine", "^\\w+$", "ab\ncd", {"ab", "cd"}},
      {"AnchorsOnlyAtEndsWithoutMultiline", "^\\w+$", "ab\ncd", {}, false, false},
      {"DollarOnlyAtVeryEndWithoutMultiline", "b$", "ab\n", {}, false, false},
      {"LinesEndAtLineFeedOnly", "^\\w+$", "ab\r\ncd", {"cd"}},
      {"NotGlobalGivesFirstOnly", "\\d+", "1 22 333", {"1"}, false, true, false},
      {"GlobalGivesAllWithoutOverlap", "aa", "aaaaa", {"aa", "aa"}},
      {"EmptyMatchesStepOn", "x*", "axb", {"", "x", "", ""}},
      {"EmptySubjectHasOneEmptyMatch", "x*", "", {""}},
      {"EmptyPatternMatchesEverywhere", "", "ab", {"", "", ""}},
      {"UnicodeEscape", "\\u56fe", "图", {"图"}},
      {"BackReference", "(a)\\1", "aa", {"aa"}},
      {"DigitsAreAscii", "\\d", "１2", {"2"}},
      {"Lookahead", "a(?=b)", "ab ac", {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegexObject regex;
    ASSERT_TRUE(regex.Search(c.pattern, c.subject, c.caseSensitive, c.multiline, c.global));
    EXPECT_EQ(AllMatches(regex), c.matches);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, RegexDialectTest, ::testing::Bool(), EngineName);

TEST(RegexObjectTest, TextsEndAtTheirFirstZeroByte) {
  RegexObject regex;
  ASSERT_TRUE(regex.Search("c", std::string_view("ab\0c", 4)));
  EXPECT_EQ(regex.MatchCount(), 0);
  ASSERT_TRUE(regex.Search(std::string_view("b\0c", 3), "abc"));
  EXPECT_EQ(regex.GetPattern(), "b");
  EXPECT_EQ(regex.MatchCount(), 1);
}

TEST(RegexObjectTest, GroupsAreNumberedByOpeningParenthesis) {
  RegexObject regex;
  ASSERT_TRUE(regex.Search("((a)(b))(c)?", "ab"));
  EXPECT_EQ(regex.SubMatchCount(), 4);
  EXPECT_EQ(regex.SubMatchText(1, 1), "ab");
  EXPECT_EQ(regex.SubMatchText(1, 2), "a");
  EXPECT_EQ(regex.SubMatchText(1, 3), "b");
  EXPECT_EQ(regex.SubMatchText(1, 4), "");  // optional group that took no part
  const std::pair<int, int> missing[] = {{1, 0}, {1, 5}, {0, 1}, {2, 1}, {-1, 1}};
  for (const auto& [match, group] : missing) {
    EXPECT_EQ(regex.SubMatchText(match, group), "") << match << "," << group;
  }
}

TEST(RegexObjectTest, UnsetAlternativeGroupIsEmpty) {
  RegexObject regex;
  ASSERT_TRUE(regex.Search("(x)|(y)", "yx"));
  ASSERT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.SubMatchText(1, 2), "y");
  EXPECT_EQ(regex.SubMatchText(2, 1), "x");
  EXPECT_EQ(regex.SubMatchText(2, 2), "");
}

struct PositionCase {
  const char* name;
  std::string subject;
  std::string pattern;
  bool caseSensitive;
  int match;
  int group;  // 0: MatchText
  std::string value;
  long position;
};

TEST(RegexObjectTest, PositionIsLookedUpInTheBytesFromTheUnitIndex) {
  const PositionCase cases[] = {
      {"SecondOfRepeatedLetter", "abcabc", "c", false, 2, 0, "c", 5},
      {"FirstOfRepeatedLetter", "abcabc", "c", false, 1, 0, "c", 2},
      // 图 is one UTF-16 unit but three bytes: index 1, byte offset 3.
      {"AfterChineseCharacter", "图a", "a", false, 1, 0, "a", 3},
      // An emoji is two UTF-16 units and four bytes.
      {"AfterEmoji",
       "\xF0\x9F\x98\x80"
       "a",
       "a", false, 1, 0, "a", 4},
      {"CaseIgnoredSearchLooksUpExactly", "图图AbAB", "ab", false, 2, 0, "AB", 8},
      // A case-sensitive search looks up with ASCII case folded, and the lookup
      // starts four bytes early here, so it lands on "Ab".
      {"CaseSensitiveSearchLooksUpFolded", "图图AbAB", "AB", true, 1, 0, "AB", 6},
      // Groups are looked up from the whole match's index: "a" is found at 0.
      {"GroupFromStartOfMatch", "abab", "b(a)b", false, 1, 1, "a", 0},
      {"GroupAfterStartOfMatch", "xxab", "a(b)", false, 1, 1, "b", 3},
      // A malformed byte reads back as U+FFFD, which the text does not hold.
      {"ValueNotInText", "\xFFx", ".", false, 1, 0, std::string(kReplacementCharacter), -2},
      // No such match: an empty value at index 0, found at the start.
      {"MissingMatch", "abc", "b", false, 2, 0, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegexObject regex;
    ASSERT_TRUE(regex.Search(c.pattern, c.subject, c.caseSensitive));
    long position = 99;
    const std::string value = c.group == 0 ? regex.MatchText(c.match, &position)
                                           : regex.SubMatchText(c.match, c.group, &position);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(position, c.position);
  }
}

TEST(RegexObjectTest, QuotePlaceholderBecomesDoubleQuote) {
  const std::string pattern = "#引号(\\w+)#引号";
  RegexObject regex;
  ASSERT_TRUE(regex.Search(pattern, "say \"hi\"", false, true, true, true));
  EXPECT_EQ(regex.GetPattern(), "\"(\\w+)\"");
  EXPECT_EQ(regex.SubMatchText(1, 1), "hi");

  ASSERT_TRUE(regex.Search(pattern, "say \"hi\""));
  EXPECT_EQ(regex.GetPattern(), pattern);
  EXPECT_EQ(regex.MatchCount(), 0);
  ASSERT_TRUE(regex.Search(pattern, "#引号hi#引号"));
  EXPECT_EQ(regex.SubMatchText(1, 1), "hi");
}

struct ReplaceCase {
  const char* name;
  const char* pattern;  // UTF-8
  const char* subject;
  const char* replacement;
  bool global;
  const char* expected;
};

class RegexReplaceTest : public RegexEngineTest {};

TEST_P(RegexReplaceTest, ReplacesMatchesOfTheLastSearch) {
  const ReplaceCase cases[] = {
      {"AllMatches", "(\\d+)", "a1b22", "<$1>", true, "a<1>b<22>"},
      {"FirstOnlyWhenNotGlobal", "(\\d+)", "a1b22", "<$1>", false, "a<1>b22"},
      {"CaseIgnored", "b", "ABab", "x", true, "Axax"},
      {"BracedGroupAndDollar", "(a)", "a", "${1}$$", true, "a$"},
      {"UnsetGroupIsEmpty", "(x)?y", "y", "[$1]", true, "[]"},
      {"ChineseText", "图", "图a图", "画", true, "画a画"},
      {"EmojiKept", "(.)b",
       "\xF0\x9F\x98\x80"
       "b",
       "[$1]", true, "[\xF0\x9F\x98\x80]"},
      {"NoMatchKeepsSubject", "q", "abc", "x", true, "abc"},
      {"EmptyReplacementDeletes", "<br>", "a<BR>b<br>c", "", true, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegexObject regex;
    ASSERT_TRUE(regex.Search(c.pattern, c.subject, false, true, c.global));
    EXPECT_EQ(regex.ReplaceMatches(c.replacement), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, RegexReplaceTest, ::testing::Bool(), EngineName);

TEST(RegexObjectTest, CopyKeepsTheSearchWhileTheSourceMovesOn) {
  auto source = std::make_unique<RegexObject>();
  ASSERT_TRUE(source->Search("(\\w)(\\d)", "a1 b2"));
  const RegexObject copy = source->Copy();
  RegexObject assigned;
  assigned = *source;

  ASSERT_TRUE(source->Search("z", "zzz", true, true, false));
  EXPECT_EQ(source->MatchCount(), 1);
  source.reset();  // the copies now hold the only references

  for (const RegexObject* regex : {&copy, static_cast<const RegexObject*>(&assigned)}) {
    EXPECT_EQ(regex->GetPattern(), "(\\w)(\\d)");
    EXPECT_EQ(regex->MatchCount(), 2);
    EXPECT_EQ(regex->SubMatchCount(), 2);
    EXPECT_EQ(regex->SubMatchText(2, 1), "b");
    long position = 0;
    EXPECT_EQ(regex->MatchText(2, &position), "b2");
    EXPECT_EQ(position, 3);
    EXPECT_EQ(regex->ReplaceMatches("$2"), "1 2");
  }
  assigned = assigned;  // self-assignment keeps the content
  EXPECT_EQ(assigned.MatchCount(), 2);
}

// A small article page as the site serves it: CR LF lines.
std::string ArticlePage(std::string_view titleLineEnd) {
  std::string page = "<html>\r\n<head>\r\n<TITLE>云景 西湖游记</TITLE>";
  page += titleLineEnd;
  page +=
      "</head>\r\n<body>\r\n"
      "<div class=\"author\">作者：<span class=\"juxauthor\">旅人</span></div>\r\n"
      "<div class=\"music\"><a href=\"http://127.0.0.1/m.mp3\" title=\"背景音乐\" "
      "target=\"_blank\">春江花月夜</a></div>\r\n"
      "<div class=\"photo\"><img style=\"display:none\" photo='http://127.0.0.1/p/1.jpg' "
      "src=\"http://127.0.0.1/s/1.jpg\"/>\r\n"
      "<div class=\"meta\"><span>拍摄于 西湖</span></div>\r\n"
      "<div class=\"articleContent-text text text-font\" "
      "style=\"font-size:14px\">断桥<br>残雪</div>\r\n"
      "<div class=\"photo\"><img style=\"display:none\" photo='http://127.0.0.1/p/2.jpg' "
      "src=\"http://127.0.0.1/s/2.jpg\"/>\r\n"
      "<div class=\"articleContent-text text text-font\" "
      "style=\"font-size:14px\">Lake <BR>view</div>\r\n"
      "</body>\r\n</html>\r\n";
  return page;
}

TEST(RegexObjectTest, HarvestPatternsOnArticlePage) {
  const std::string page = ArticlePage("\r\n");
  RegexObject regex;
  ASSERT_TRUE(regex.Search(kTitlePattern, page));
  ASSERT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.SubMatchText(1, 1), "云景 西湖游记");

  ASSERT_TRUE(regex.Search(kPicturePattern, page));
  ASSERT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.SubMatchCount(), 2);
  EXPECT_EQ(regex.SubMatchText(1, 1), "http://127.0.0.1/p/1.jpg");
  EXPECT_EQ(regex.SubMatchText(1, 2), "断桥<br>残雪");
  EXPECT_EQ(regex.SubMatchText(2, 1), "http://127.0.0.1/p/2.jpg");
  EXPECT_EQ(regex.SubMatchText(2, 2), "Lake <BR>view");
  // The match's byte offset in the page, though the engine counts in units.
  long position = 0;
  regex.MatchText(2, &position);
  const size_t second = page.find("style=\"display:none\"", page.find("1.jpg"));
  EXPECT_EQ(position, static_cast<long>(second));
}

TEST(RegexObjectTest, TitleLineEndedByLineFeedAloneHasNoTitle) {
  RegexObject regex;
  ASSERT_TRUE(regex.Search(kTitlePattern, ArticlePage("\n")));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
}

// A page of about `size` bytes with one photo block per few kilobytes.
std::string LargeArticlePage(size_t size, int* photos) {
  std::string page = "<title>大页面</title>\r\n";
  const std::string caption = "湖光山色<br>第";
  const std::string filler =
      "<div class=\"filler\"><span>一些填充文字 some filler</span></div>\r\n";
  *photos = 0;
  while (page.size() < size) {
    ++*photos;
    const std::string n = std::to_string(*photos);
    page += "<div class=\"photo\"><img style=\"display:none\" photo='http://127.0.0.1/p/" + n +
            ".jpg' src=\"http://127.0.0.1/s/" + n + ".jpg\"/>\r\n";
    for (int line = 0; line < 40; ++line) page += filler;
    page += "<div class=\"articleContent-text text text-font\" style=\"font-size:14px\">" +
            caption + n + "</div>\r\n";
  }
  return page;
}

TEST_P(RegexEngineTest, FiveMegabytePage) {
  int photos = 0;
  const std::string page = LargeArticlePage(5 * 1024 * 1024, &photos);
  RegexObject regex;
  ASSERT_TRUE(regex.Search(kTitlePattern, page));
  EXPECT_EQ(regex.SubMatchText(1, 1), "大页面");
  ASSERT_TRUE(regex.Search(kPicturePattern, page));
  ASSERT_EQ(regex.MatchCount(), photos);
  const std::string last = std::to_string(photos);
  EXPECT_EQ(regex.SubMatchText(photos, 1), "http://127.0.0.1/p/" + last + ".jpg");
  EXPECT_EQ(regex.SubMatchText(photos, 2), "湖光山色<br>第" + last);
}

struct HostileCase {
  const char* name;
  const char* pattern;
  std::string page;
  int matches;
  // Whether the search ends on an engine limit rather than running out of page,
  // on the JIT code and on the interpreter (which has a budget of its own, and
  // lacks some of the JIT's shortcuts).
  bool limitHitJit;
  bool limitHitInterpreter;
};

std::string Repeat(std::string_view part, size_t bytes) {
  std::string text;
  text.reserve(bytes + part.size());
  while (text.size() < bytes) text += part;
  return text;
}

const char kOpening[] = "<img style=\"display:none\" photo='http://127.0.0.1/p/1.jpg' src=\"x\"/>";
// The pattern's later texts, present but never in an order that completes a match.
const char kBrokenClosing[] = "class=\"articleContent-text text text-font\" style=\n</div>\r\n";
const char kGoodPhoto[] =
    "<img style=\"display:none\" photo='http://127.0.0.1/p/1.jpg'/>\r\n"
    "<div class=\"articleContent-text text text-font\" style=\"a\">ok</div>\r\n";

// Openings in the last stretch of the page, each on a short line: every one
// fails after a scan of the rest of the page for each length of ".+?".
std::string TailOfOpenings() {
  std::string page(5'000'000, 'x');
  for (size_t i = 0; i < page.size(); i += 100) page[i] = '\n';
  page += Repeat(std::string(kOpening) + "yyyyyyyyyy\n", 100'000);
  return page + kBrokenClosing;
}

class RegexHostileTest : public RegexEngineTest {};

// Pages that make the patterns backtrack explosively end within the engine's
// limits as pages without (further) matches, and leave the object usable.
TEST_P(RegexHostileTest, EndsWithinLimits) {
  const std::string five = std::string(kGoodPhoto) + kGoodPhoto + kGoodPhoto;
  const HostileCase cases[] = {
      {"OpeningsOnOwnLines", kPicturePattern,
       Repeat(std::string(kOpening) + "\r\n", 5'000'000) + kBrokenClosing, 0, false, true},
      {"OpeningsOnOneLongLine", kPicturePattern, Repeat(kOpening, 5'000'000) + kBrokenClosing, 0,
       true, true},
      {"OpeningsAfterGoodPhotos", kPicturePattern,
       five + Repeat(kOpening, 5'000'000) + kBrokenClosing, 3, true, true},
      {"OpeningsInTheTail", kPicturePattern, TailOfOpenings(), 0, false, true},
      {"TitleOpeningsOnOneLongLine", kTitlePattern, Repeat("<title>abc", 5'000'000) + "\r", 0,
       false, true},
      {"NestedRepeatOverLongRun", "(?:a|ab)*c", std::string(1'000'000, 'a'), 0, true, false},
      {"NestedGroupsOverLongRun", "^(a+)+$", std::string(100'000, 'a') + "b", 0, true, true},
      {"PatternSwitchingJitOff", "(*NO_JIT)<title>(.+)</title>\r",
       Repeat("<title>abc", 5'000'000) + "\r", 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegexObject regex;
    ASSERT_TRUE(regex.Search(c.pattern, c.page));
    EXPECT_EQ(regex.MatchCount(), c.matches);
    EXPECT_EQ(regex.LimitHit(), GetParam() ? c.limitHitJit : c.limitHitInterpreter);
    ASSERT_TRUE(regex.Search("b+", "abbc"));
    EXPECT_EQ(regex.MatchText(1), "bb");
    EXPECT_FALSE(regex.LimitHit());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, RegexHostileTest, ::testing::Bool(), EngineName);

// A search that an engine limit cuts short says so, and keeps what it found;
// a complete search, a rejected pattern and a fresh object do not.
TEST_P(RegexEngineTest, LimitHitTellsAShortenedSearch) {
  RegexObject regex;
  EXPECT_FALSE(regex.LimitHit());
  // Nested repeats over a run of letters that fails at its end: an
  // exponential number of ways to split the run before the engine gives up.
  const char pattern[] = "(x)|(a+)+$";
  ASSERT_TRUE(regex.Search(pattern, "x-aaaa"));
  EXPECT_EQ(regex.MatchCount(), 2);
  EXPECT_FALSE(regex.LimitHit());
  ASSERT_TRUE(regex.Search(pattern, "x-" + std::string(40, 'a') + "b"));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.SubMatchText(1, 1), "x");
  EXPECT_TRUE(regex.LimitHit());
  const RegexObject copy = regex.Copy();
  EXPECT_TRUE(copy.LimitHit());
  EXPECT_FALSE(regex.Search("(", "abc"));
  EXPECT_FALSE(regex.LimitHit());
  ASSERT_TRUE(regex.Search("a", "bbb"));
  EXPECT_FALSE(regex.LimitHit());
}
INSTANTIATE_TEST_SUITE_P(Engines, RegexEngineTest, ::testing::Bool(), EngineName);

// Values that GBK cannot hold survive a search over the page, and the
// positions count the page's bytes though an emoji is two engine units.
TEST(RegexObjectTest, KeepsCharactersOutsideGbk) {
  RegexObject regex;
  const std::string page = "<p>\xF0\x9F\x98\x80 \xE5\x9B\xBE</p><p>b</p>";
  ASSERT_TRUE(regex.Search("<P>(.+?)</p>", page));
  ASSERT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.SubMatchText(1, 1), "\xF0\x9F\x98\x80 \xE5\x9B\xBE");
  EXPECT_EQ(regex.SubMatchText(2, 1), "b");
  EXPECT_EQ(regex.SubMatchText(3, 1), "");
  long position = 0;
  EXPECT_EQ(regex.MatchText(2, &position), "<p>b</p>");
  EXPECT_EQ(position, static_cast<long>(page.find("<p>b")));
  EXPECT_EQ(regex.ReplaceMatches("[$1]"), "[\xF0\x9F\x98\x80 \xE5\x9B\xBE][b]");
}

}  // namespace
}  // namespace yj
