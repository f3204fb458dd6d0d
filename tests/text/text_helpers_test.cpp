/*
 * Table-driven tests of TextBetween, ReplaceMany and ResolveQuotePlaceholder, judged only by the
 * strings they return. Each table row carries a name that is streamed into the failure message, so
 * a failing row can be told apart. The expectations pin down several rules. An empty result stands
 * for "nothing found". Marker matching ignores letter case unless asked not to. A match never
 * starts partway through a multi-byte UTF-8 character. ReplaceMany applies its pairs in order, so
 * each pair sees the text the earlier pairs left.
 */
#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace yj {
namespace {

// One TextBetween call and its expected result; an empty `expected` is what every failed lookup
// gives.
struct BetweenCase {
  const char* name;
  std::string subject;
  std::string startMarker;
  std::string endMarker;
  // With an empty start marker, the text runs from the very beginning even when this is 3; past
  // the end (9 on a four-byte subject) it yields "".
  long startPosition;
  bool caseSensitive;
  std::string expected;
};

TEST(TextHelpersTest, TextBetween) {
  // In the "QuotePlaceholder" row, the "#引号" inside the start marker must turn into a double quote
  // before the search, or the marker would never match `class="juxauthor">`.
  const BetweenCase cases[] = {
      {"Plain", "<b>x</b>", "<b>", "</b>", 0, false, "x"},
      {"FirstStartMarkerAndNextEnd", "<a>1</a><a>2</a>", "<a>", "</a>", 0, false, "1"},
      {"StartMarkerFromStartPosition", "<a>1</a><a>2</a>", "<a>", "</a>", 2, false, "2"},
      {"EndMarkerOnlyBeforeStart", "]x[", "[", "]", 0, false, ""},
      {"EndMarkerOnlyOverlappingStart", "abc", "ab", "bc", 0, false, ""},
      {"StartMarkerAtVeryEnd", "xx[", "[", "]", 0, false, ""},
      {"EndMarkerFollowsDirectly", "[]", "[", "]", 0, false, ""},
      {"MissingStartMarker", "x]", "[", "]", 0, false, ""},
      {"MissingEndMarker", "[x", "[", "]", 0, false, ""},
      {"EmptyStartMarkerFromTheBeginning", "abc]def]", "", "]", 3, false, "abc"},
      {"EmptyStartMarkerPastTheEnd", "abc]", "", "]", 9, false, ""},
      {"EmptyEndMarker", "[x", "[", "", 0, false, ""},
      {"CapitalMarkersIgnoreCase", "<title>x</title>", "<TITLE>", "</TITLE>", 0, false, "x"},
      {"CapitalMarkersCaseSensitive", "<title>x</title>", "<TITLE>", "</TITLE>", 0, true, ""},
      {"QuotePlaceholder", "class=\"juxauthor\">旅人</span>", "#引号juxauthor#引号>", "</span>", 0,
       false, "旅人"},
      // 啊 ends in the byte 8A: no marker starts inside it, only at the stray 8A.
      {"NeverInsideCharacter", "啊[ab]\x8A[cd]", "\x8A[", "]", 0, false, "cd"},
      {"ChineseMarkers", "甲乙丙丁", "甲", "丁", 0, false, "乙丙"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBetween(c.subject, c.startMarker, c.endMarker, c.startPosition, c.caseSensitive),
              c.expected)
        << c.name;
  }
}

// The marker pairs that the article harvest, the page request and the address
// parsing use, with every option left out.
TEST(TextHelpersTest, TextBetweenWithTheProgramsMarkers) {
  // The music title sits between this attribute tail and the closing tags; the end marker below
  // ends in "\r" on purpose.
  const std::string musicStart = "title=\"背景音乐\" target=\"_blank\">";
  const std::string musicLine =
      "<a href=\"m.mp3\" title=\"背景音乐\" target=\"_blank\">春江花月夜</a></div>";
  // The end marker needs the "\r" of a CRLF line ending, so the same line ending in a bare "\n"
  // gives "" on the next line.
  EXPECT_EQ(TextBetween(musicLine + "\r\n", musicStart, "</a></div>\r"), "春江花月夜");
  EXPECT_EQ(TextBetween(musicLine + "\n", musicStart, "</a></div>\r"), "");
  EXPECT_EQ(TextBetween("<span class=\"juxauthor\">旅人</span>", "\"juxauthor\">", "</span>"),
            "旅人");
  // The case of "User-Agent:" is ignored by default, so the lower-case header matches, and the
  // space after the colon stays in the result.
  EXPECT_EQ(TextBetween("Host: a\r\nuser-agent: X/1\r\n", "User-Agent:", "\r\n"), " X/1");
  EXPECT_EQ(TextBetween("http://127.0.0.1:8080/p/1.jpg", "http://", "/"), "127.0.0.1:8080");
  EXPECT_EQ(TextBetween("HTTP/1.1 301 Moved Permanently", "HTTP/1.1 ", " Moved"), "301");
}

// One ReplaceMany call: up to five find/replace pairs, with unused pairs left as empty strings.
struct ReplaceManyCase {
  const char* name;
  std::string text;
  // Left out (nullopt), every match is replaced; 0 replaces nothing; 1 replaces one match per
  // pair, so "aabbccddee" becomes "1a2b3c4d5e".
  std::optional<long> count;
  // Counts from 1, and 0 acts as 1: 3 on "aaaa" leaves the first two bytes and gives "aaxx"; 5
  // lies past the end and changes nothing.
  long startPosition;
  bool caseSensitive;
  std::string pairs[5][2];
  std::string expected;
};

TEST(TextHelpersTest, ReplaceMany) {
  const ReplaceManyCase cases[] = {
      {"CountOneForEachPair",
       "aabbccddee",
       1,
       0,
       false,
       {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}},
       "1a2b3c4d5e"},
      {"CountZeroReplacesNothing",
       "aabbccddee",
       0,
       0,
       false,
       {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}},
       "aabbccddee"},
      {"CountLeftOutReplacesAll",
       "aabbccddee",
       std::nullopt,
       0,
       false,
       {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}},
       "1122334455"},
      {"LaterPairSeesEarlierResult",
       "aXa",
       std::nullopt,
       0,
       false,
       {{"a", "b"}, {"b", "c"}},
       "cXc"},
      {"NoOverlap", "aaa", std::nullopt, 0, false, {{"aa", "x"}}, "xa"},
      {"StartPositionKeepsBytesBefore", "aaaa", std::nullopt, 3, false, {{"a", "x"}}, "aaxx"},
      {"StartPositionZeroIsOne", "aaaa", std::nullopt, 0, false, {{"a", "x"}}, "xxxx"},
      {"StartPositionBeyondEnd", "aaaa", std::nullopt, 5, false, {{"a", "x"}}, "aaaa"},
      {"CaseIgnored", "a<BR>b<br>c", std::nullopt, 0, false, {{"<br>", " "}}, "a b c"},
      {"CaseSensitive", "a<BR>b<br>c", std::nullopt, 0, true, {{"<br>", " "}}, "a<BR>b c"},
      {"EmptyFindSkipped", "abc", std::nullopt, 0, false, {{"", "x"}, {"b", "y"}}, "ayc"},
      {"EmptyReplacementDeletes", "a-b-c", std::nullopt, 0, false, {{"-", ""}}, "abc"},
      {"EmptyText", "", std::nullopt, 0, false, {{"a", "b"}}, ""},
      // 啊 ends in the byte 8A: only the stray 8A after it is replaced.
      {"NeverInsideCharacter", "啊\x8A", std::nullopt, 0, false, {{"\x8A", "x"}}, "啊x"},
  };
  for (const auto& c : cases) {
    // All five pairs are always passed; the empty find strings of unused pairs are skipped, as
    // "EmptyFindSkipped" shows.
    const auto& p = c.pairs;
    EXPECT_EQ(ReplaceMany(c.text, c.count, c.startPosition, c.caseSensitive, p[0][0], p[0][1],
                          p[1][0], p[1][1], p[2][0], p[2][1], p[3][0], p[3][1], p[4][0], p[4][1]),
              c.expected)
        << c.name;
  }
}

// The placeholder is matched as the UTF-8 characters, never as their GBK bytes.
TEST(TextHelpersTest, ResolveQuotePlaceholder) {
  // Each whole "#引号" becomes a quote; the trailing "#引" lacks a character and stays as written.
  EXPECT_EQ(ResolveQuotePlaceholder("#引号a#引号#引"), "\"a\"#引");
  // Raw bytes that are not the UTF-8 placeholder pass through unchanged.
  EXPECT_EQ(ResolveQuotePlaceholder("#\xD2\xFD\xBA\xC5"), "#\xD2\xFD\xBA\xC5");
}

TEST(TextHelpersTest, ReplaceManyWithOnePairLeavesOthersOut) {
  // The pairs after the first are left to their defaults; "<Br>" still matches "<br>" because case
  // is ignored.
  EXPECT_EQ(ReplaceMany("湖<Br>山", std::nullopt, 0, false, "<br>", " "), "湖 山");
}

}  // namespace
}  // namespace yj
