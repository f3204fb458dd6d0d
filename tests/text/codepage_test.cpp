#include "text/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace yj {
namespace {

using namespace std::string_literals;

struct Utf8ToUnitsCase {
  const char* name;
  std::string utf8;
  std::u16string units;
};

TEST(CodepageTest, Utf8ToUtf16Units) {
  const Utf8ToUnitsCase cases[] = {
      {"Empty", "", u""},
      {"Ascii", "Hello, 1!", u"Hello, 1!"},
      // E4 B8 AD E6 96 87: the UTF-16 bytes 2D 4E 87 65, low byte first.
      {"TwoChineseCharacters", "\xE4\xB8\xAD\xE6\x96\x87", {0x4E2D, 0x6587}},
      {"ZeroBytePasses", "a\0\xE4\xB8\xAD"s, {u'a', 0, 0x4E2D}},
      {"FourByteIsSurrogatePair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {"TruncatedSequenceIsOneReplacement",
       "\xE4\xB8"
       "a",
       {0xFFFD, u'a'}},
      {"TruncatedAtEnd", "a\xE4", {u'a', 0xFFFD}},
      {"LoneContinuationByte",
       "\x80"
       "a",
       {0xFFFD, u'a'}},
      {"OverlongForm", "\xC0\x80", {0xFFFD, 0xFFFD}},
      {"EncodedSurrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"BeyondUnicode", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      // A GBK page taken for UTF-8: every byte is broken, the Chinese text lost.
      {"GbkBytes", "\xD6\xD0\xCE\xC4", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16Units(c.utf8), c.units) << c.name;
}

struct Utf8ToGbkCase {
  const char* name;
  std::string utf8;
  std::string gbk;
};

TEST(CodepageTest, Utf8ToGbkText) {
  const Utf8ToGbkCase cases[] = {
      {"Empty", "", ""},
      {"Ascii", "abc <b>\r\n", "abc <b>\r\n"},
      {"TwoChineseCharacters", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},
      {"ZeroByteAndTextAfterIt", "a\0\xE4\xB8\xAD"s, "a\0\xD6\xD0"s},
      {"MalformedBecomesQuestionMarks", "\xD6\xD0\xCE\xC4", "????"},
      {"UnmappableIsOneQuestionMark",
       "a\xF0\x9F\x98\x80"
       "b",
       "a?b"},
      {"EuroSign", "\xE2\x82\xAC", "\x80"},
      {"IdeographicSpace", "\xE3\x80\x80", "\xA1\xA1"},
      {"FullWidthForms", "１＋", "\xA3\xB1\xA3\xAB"},
      // Combining marks after a base letter become the precomposed pinyin letter.
      {"MacronComposed", "a\xCC\x84", "\xA8\xA1"},
      {"CircumflexComposed", "e\xCC\x82", "\xA8\xBA"},
      {"TwoMarksComposed", "u\xCC\x88\xCC\x84", "\xA8\xB5"},
      {"PrecomposedPasses", "\xC7\x96", "\xA8\xB5"},
      {"MarkWithoutCompositionIsUnmappable", "x\xCC\x84", "x?"},
      {"MarkAtStart",
       "\xCC\x84"
       "a",
       "?a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToGbkText(c.utf8), c.gbk) << c.name;
}

struct GbkToUnitsCase {
  const char* name;
  std::string gbk;
  std::u16string units;
};

TEST(CodepageTest, GbkToUtf16Units) {
  const GbkToUnitsCase cases[] = {
      {"Empty", "", u""},
      {"TwoChineseCharacters", "\xD6\xD0\xCE\xC4", {0x4E2D, 0x6587}},
      {"TrailByteIsALetter", "\x81\x41", {0x4E04}},
      {"EuroSign", "\x80", {0x20AC}},
      {"ZeroBytePasses", "a\0b"s, {u'a', 0, u'b'}},
      {"InvalidByte",
       "\xFF"
       "a",
       {0xFFFD, u'a'}},
      {"LeadByteAtEnd", "a\x81", {u'a', 0xFFFD}},
      {"LeadByteBeforeAscii", "\x81 b", {0xFFFD, u' ', u'b'}},
      // 81 cannot be followed by FF in a character: two broken characters.
      {"LeadByteBeforeInvalidTrail",
       "\x81\xFF"
       "a",
       {0xFFFD, 0xFFFD, u'a'}},
      {"UnassignedPairIsOneCharacter",
       "\xAA\xA1"
       "a",
       {0xFFFD, u'a'}},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkToUtf16Units(c.gbk), c.units) << c.name;
}

TEST(CodepageTest, UnitsBackToBytes) {
  EXPECT_EQ(Utf16UnitsToGbk(u"\xD800"
                            "a"),
            "?a");                                   // lone surrogate
  EXPECT_EQ(Utf16UnitsToGbk(u"\xD83D\xDE00"), "?");  // a pair is one character
  EXPECT_EQ(Utf16UnitsToUtf8(u"\xD800"
                             "a"),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(Utf16UnitsToUtf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16UnitsToUtf8({u"a\0b", 3}), "a\0b"s);
}

TEST(CodepageTest, RoundTripsThroughGbk) {
  const std::string utf8 = "云景集 图片获取 ā ǖ € １２ 「」";
  EXPECT_EQ(GbkToUtf8(Utf8ToGbkText(utf8)), utf8);
}

// Longer than the converter's working chunk, with a broken byte in the middle.
TEST(CodepageTest, LongTextKeepsEveryCharacter) {
  std::string gbk;
  for (int i = 0; i < 20000; ++i) gbk += "\xD6\xD0";
  gbk += "\xFF";
  for (int i = 0; i < 20000; ++i) gbk += "\xCE\xC4";
  const std::u16string units = GbkToUtf16Units(gbk);
  ASSERT_EQ(units.size(), 40001u);
  EXPECT_EQ(units[19999], 0x4E2D);
  EXPECT_EQ(units[20000], 0xFFFD);
  EXPECT_EQ(units[40000], 0x6587);
  std::string expected = gbk;
  expected[40000] = '?';
  EXPECT_EQ(Utf16UnitsToGbk(units), expected);
}

}  // namespace
}  // namespace yj
