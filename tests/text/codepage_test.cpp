/*
 * Checks the conversions between UTF-8, UTF-16 code units and GBK bytes. Utf8ToUtf16Units and
 * ToUtf8 put a replacement character for broken input, while ToGbk writes '?' for anything
 * malformed or outside GBK and composes pinyin letters from combining marks. The table tests run
 * their rows in one loop, with the row's name in the failure message. Later tests chain the
 * conversions to check surrogate handling, round trips, and a text long enough to cross the
 * converter's chunks.
 */
#include "text/codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "text/utf8_check.h"

namespace yj {
namespace {

using namespace std::string_literals;

// The utf8 field may hold zero bytes, so rows that need one build it with the s suffix to keep its
// full length.
struct Utf8ToUnitsCase {
  const char* name;
  std::string utf8;
  std::u16string units;
};

// The rows fix how many replacements a broken sequence gives: a cut-short lead with its
// continuation byte gives one U+FFFD, but overlong, encoded-surrogate and beyond-Unicode sequences
// give one per byte.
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

struct ToGbkCase {
  const char* name;
  std::string utf8;
  std::string gbk;
};

// ToGbk returns a value whose bytes member holds the output. A well-formed character outside GBK
// gives a single '?', but each malformed byte gives its own.
TEST(CodepageTest, ToGbk) {
  const ToGbkCase cases[] = {
      {"Empty", "", ""},
      {"Ascii", "abc <b>\r\n", "abc <b>\r\n"},
      {"TwoChineseCharacters", "中文", "\xD6\xD0\xCE\xC4"},
      {"ZeroByteAndTextAfterIt", "a\0中"s, "a\0\xD6\xD0"s},
      // GBK bytes taken for UTF-8: each malformed byte is lost.
      {"MalformedBecomesQuestionMarks", "\xD6\xD0\xCE\xC4", "????"},
      {"UnmappableIsOneQuestionMark",
       "a\xF0\x9F\x98\x80"
       "b",
       "a?b"},
      {"EuroSign", "€", "\x80"},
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
  for (const auto& c : cases) EXPECT_EQ(ToGbk(c.utf8).bytes, c.gbk) << c.name;
}

struct ToUtf8Case {
  const char* name;
  std::string gbk;
  std::string utf8;
};

TEST(CodepageTest, ToUtf8) {
  // kBad is the UTF-8 replacement character, so expected texts are built by concatenating it.
  const std::string kBad(kReplacementCharacter);
  // An unassigned but well-formed pair gives one replacement, while a lead byte before an invalid
  // trail gives two, with the trail counted as a broken byte of its own.
  const ToUtf8Case cases[] = {
      {"Empty", "", ""},
      {"TwoChineseCharacters", "\xD6\xD0\xCE\xC4", "中文"},
      {"TrailByteIsALetter", "\x81\x41", "丄"},
      {"EuroSign", "\x80", "€"},
      {"PinyinLetter", "\xA8\xB5", "ǖ"},
      {"ZeroBytePasses", "a\0b"s, "a\0b"s},
      {"InvalidByte",
       "\xFF"
       "a",
       kBad + "a"},
      {"LeadByteAtEnd", "a\x81", "a" + kBad},
      {"LeadByteBeforeAscii", "\x81 b", kBad + " b"},
      // 81 cannot be followed by FF in a character: two broken characters.
      {"LeadByteBeforeInvalidTrail",
       "\x81\xFF"
       "a",
       kBad + kBad + "a"},
      {"UnassignedPairIsOneCharacter",
       "\xAA\xA1"
       "a",
       kBad + "a"},
  };
  // ToUtf8 takes the same GbkBytes type that ToGbk returns, so the raw string is wrapped here.
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(GbkBytes{c.gbk}), c.utf8) << c.name;
}

// Utf16UnitsToUtf8 turns a lone surrogate into U+FFFD and a valid pair into one four-byte
// character. ToGbk then sees a single unmappable character and writes a single '?'.
TEST(CodepageTest, UnitsBackToBytes) {
  EXPECT_EQ(ToGbk(Utf16UnitsToUtf8(u"\xD800"
                                   "a"))
                .bytes,
            "?a");                                                 // lone surrogate
  EXPECT_EQ(ToGbk(Utf16UnitsToUtf8(u"\xD83D\xDE00")).bytes, "?");  // a pair is one character
  EXPECT_EQ(Utf16UnitsToUtf8(u"\xD800"
                             "a"),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(Utf16UnitsToUtf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
  // The length is given so that the zero unit and the "b" after it are part of the input.
  EXPECT_EQ(Utf16UnitsToUtf8({u"a\0b", 3}), "a\0b"s);
}

TEST(CodepageTest, RoundTripsThroughGbk) {
  // Mixes ideographs, pinyin letters, the euro sign, full-width digits and corner brackets, all of
  // which GBK holds, so the bytes must survive the trip there and back.
  const std::string utf8 = "云景集 图片获取 ā ǖ € １２ 「」";
  EXPECT_EQ(ToUtf8(ToGbk(utf8)), utf8);
  // Combining tone marks come back precomposed.
  EXPECT_EQ(ToUtf8(ToGbk("ma\xCC\x8C")), "mǎ");
}

// Longer than the converter's working chunk, with a broken byte in the middle.
TEST(CodepageTest, LongTextKeepsEveryCharacter) {
  // 20000 two-byte characters come before the invalid FF byte, which places it at offset 40000,
  // with 80001 bytes in all.
  std::string gbk;
  for (int i = 0; i < 20000; ++i) gbk += "\xD6\xD0";
  gbk += "\xFF";
  for (int i = 0; i < 20000; ++i) gbk += "\xCE\xC4";
  const std::string utf8 = ToUtf8(GbkBytes{gbk});
  std::string expected;
  for (int i = 0; i < 20000; ++i) expected += "中";
  // The FF becomes exactly one replacement character, and no character is lost or split at a chunk
  // boundary.
  expected += kReplacementCharacter;
  for (int i = 0; i < 20000; ++i) expected += "文";
  EXPECT_EQ(utf8, expected);
  std::string back = gbk;
  // The replacement character has no GBK form, so converting back writes '?' at the FF's offset
  // and every other byte matches.
  back[40000] = '?';
  EXPECT_EQ(ToGbk(utf8).bytes, back);
}

}  // namespace
}  // namespace yj
