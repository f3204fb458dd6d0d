#include "text/text_operations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/codepage.h"

namespace yj {
namespace {

// GBK characters used below, by their bytes:
//   啊 B0 A1 (trail A1, half of an ideographic space)
//   丄 81 41 (trail "A"), 乢 81 61 (trail "a"), 亅 81 7C (trail "|")
//   the ideographic space A1 A1
const std::string kAh = "\xB0\xA1";
const std::string kTrailUpperA = "\x81\x41";
const std::string kTrailLowerA = "\x81\x61";
const std::string kTrailBar = "\x81\x7C";
const std::string kIdeoSpace = "\xA1\xA1";

struct FindCase {
  const char* name;
  std::string subject;
  std::string part;
  long start;
  bool ignoreCase;
  long expected;
};

TEST(GbkTextTest, FindText) {
  const FindCase cases[] = {
      {"Found", "abcabc", "c", 1, false, 3},
      {"FromStart", "abcabc", "c", 4, false, 6},
      {"StartAtMatch", "abcabc", "c", 3, false, 3},
      {"StartZeroIsBeginning", "abc", "a", 0, false, 1},
      {"NegativeStartIsBeginning", "abc", "a", -5, false, 1},
      {"StartAtLastByte", "abc", "c", 3, false, 3},
      {"StartBeyondEnd", "abc", "c", 4, false, -1},
      {"NotFound", "abc", "d", 1, false, -1},
      {"PartLongerThanText", "ab", "abc", 1, false, -1},
      {"EmptyPartFoundAtOne", "abc", "", 2, false, 1},
      {"EmptyPartInEmptyText", "", "", 1, false, -1},
      {"EmptyPartBeyondEnd", "abc", "", 4, false, -1},
      {"CaseIgnored", "xABC", "abc", 1, true, 2},
      {"CaseExact", "xABC", "abc", 1, false, -1},
      {"OnlyLettersFolded", "[{", "{", 1, true, 2},  // "[" + 32 is "{"
      {"NeverOnTrailByte", kTrailLowerA + "a", "a", 1, false, 3},
      {"TrailByteOnly", kTrailLowerA, "a", 1, false, -1},
      {"TrailByteNotALetterWithIgnoreCase", kTrailUpperA, "a", 1, true, -1},
      {"TrailBytesCompareExactly", kTrailUpperA, kTrailLowerA, 1, true, -1},
      {"DoubleByteCharacterFound", "x" + kTrailUpperA, kTrailUpperA, 1, true, 2},
      {"StartInsideCharacterMovesOn", kAh + "a",
       "\xA1"
       "a",
       2, false, -1},
      {"StartInsideCharacterFindsNext", kAh + "a", "a", 2, false, 3},
      {"NoIdeographicSpaceAcrossCharacters", kAh + "\xA1\xB0", kIdeoSpace, 1, false, -1},
      {"LeadByteAtVeryEnd", "ab\x81", "\x81", 1, false, 3},
      {"PartEndingInLeadByteAtEnd", "ab\x81", "b\x81", 1, false, 2},
      {"PartRunsPastLeadByteAtEnd", "a\x81", "\x81\x41", 1, false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.subject, c.part, c.start, c.ignoreCase), c.expected) << c.name;
  }
  EXPECT_TRUE(ContainsText("Hello", "LL", true));
  EXPECT_FALSE(ContainsText("Hello", "LL"));
}

struct ReplaceCase {
  const char* name;
  std::string text;
  std::string find;
  std::string replacement;
  long start;
  std::optional<long> limit;
  bool ignoreCase;
  std::string expected;
};

TEST(GbkTextTest, ReplaceText) {
  const ReplaceCase cases[] = {
      {"All", "a.b.c", ".", "-", 1, std::nullopt, false, "a-b-c"},
      {"LimitOne", "a.b.c", ".", "-", 1, 1, false, "a-b.c"},
      {"LimitZero", "a.b.c", ".", "-", 1, 0, false, "a.b.c"},
      {"NegativeLimitIsNone", "a.b.c", ".", "-", 1, -1, false, "a-b-c"},
      {"LimitAboveCount", "a.b.c", ".", "-", 1, 9, false, "a-b-c"},
      {"NoOverlap", "aaa", "aa", "x", 1, std::nullopt, false, "xa"},
      {"ReplacementNotRescanned", "aa", "a", "aa", 1, std::nullopt, false, "aaaa"},
      {"FromStart", "abab", "a", "x", 2, std::nullopt, false, "abxb"},
      {"StartInsideCharacter", kAh + "a", "a", "x", 2, std::nullopt, false, kAh + "x"},
      {"StartBeyondEnd", "abc", "a", "x", 4, std::nullopt, false, "abc"},
      {"EmptyFind", "abc", "", "x", 1, std::nullopt, false, "abc"},
      {"EmptyText", "", "a", "x", 1, std::nullopt, false, ""},
      {"EmptyReplacementDeletes", "a-b-c", "-", "", 1, std::nullopt, false, "abc"},
      {"CaseIgnored", "A-a", "a", "x", 1, std::nullopt, true, "x-x"},
      {"CaseExact", "A-a", "a", "x", 1, std::nullopt, false, "A-x"},
      {"TrailByteNotReplaced", kTrailLowerA + "a", "a", "x", 1, std::nullopt, false,
       kTrailLowerA + "x"},
      {"TrailByteNotALetterWithIgnoreCase", kTrailUpperA + "A", "a", "x", 1, std::nullopt, true,
       kTrailUpperA + "x"},
      {"DoubleByteCharacters", kAh + "a" + kAh, kAh, "b", 1, std::nullopt, false, "bab"},
      {"LeadByteAtEnd", "a\x81", "\x81", "x", 1, std::nullopt, false, "ax"},
      {"LimitStopsScanBeforeRest", "a.b.c.", ".", "", 1, 2, false, "abc."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceText(c.text, c.find, c.replacement, c.start, c.limit, c.ignoreCase),
              c.expected)
        << c.name;
  }
}

struct SplitCase {
  const char* name;
  std::string text;
  std::string separator;
  std::vector<std::string> expected;
};

TEST(GbkTextTest, SplitText) {
  const SplitCase cases[] = {
      {"Plain", "a,b,c", ",", {"a", "b", "c"}},
      {"EmptyBetweenKept", "a,,b", ",", {"a", "", "b"}},
      {"EmptyBeforeLeadingKept", ",a", ",", {"", "a"}},
      {"EmptyAfterTrailingDropped", "a,", ",", {"a"}},
      {"OnlyLastEmptyDropped", "a,,", ",", {"a", ""}},
      {"SeparatorAlone", ",", ",", {""}},
      {"EmptyText", "", ",", {}},
      {"NoSeparatorInText", "abc", ";", {"abc"}},
      {"EmptySeparator", "abc", "", {"abc"}},
      {"LongSeparator", "a::b:c", "::", {"a", "b:c"}},
      {"NotAtTrailByte", kTrailBar + "|b", "|", {kTrailBar, "b"}},
      {"DoubleByteSeparator", "a" + kIdeoSpace + "b", kIdeoSpace, {"a", "b"}},
      {"CaseExact", "aXbxc", "x", {"aXb", "c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitText(c.text, c.separator), c.expected) << c.name;
  }
}

struct SpaceCase {
  const char* name;
  std::string text;
  std::string trimmed;
  std::string removed;
};

TEST(GbkTextTest, TrimAndRemoveSpaces) {
  const SpaceCase cases[] = {
      {"AsciiSpaces", "  a b  ", "a b", "ab"},
      {"IdeographicSpaces", kIdeoSpace + " a" + kIdeoSpace + "b " + kIdeoSpace,
       "a" + kIdeoSpace + "b", "ab"},
      {"OtherWhiteSpaceStays", "\ta\r\n", "\ta\r\n", "\ta\r\n"},
      {"Empty", "", "", ""},
      {"OnlySpaces", " " + kIdeoSpace + " ", "", ""},
      // 啊 then an ideographic space: the trail A1 and the space's A1 are no space.
      {"TrailByteBeforeSpace", kAh + kIdeoSpace, kAh, kAh},
      // "a", the character B1 A1, then a lone A1 at the very end.
      {"TrailByteThenLoneLeadByte", "a\xB1\xA1\xA1", "a\xB1\xA1\xA1", "a\xB1\xA1\xA1"},
      {"TrailByteThenSpaceInside", "a\xB1\xA1\xA1\xA1 b", "a\xB1\xA1\xA1\xA1 b",
       "a\xB1\xA1"
       "b"},
      {"LoneHalfOfIdeographicSpace", " \xA1", "\xA1", "\xA1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimSpaces(c.text), c.trimmed) << c.name;
    EXPECT_EQ(RemoveSpaces(c.text), c.removed) << c.name;
  }
}

TEST(GbkTextTest, LowerAsciiLeavesDoubleByteCharacters) {
  EXPECT_EQ(LowerAscii("ABC xyz-Z"), "abc xyz-z");
  EXPECT_EQ(LowerAscii(kTrailUpperA + "A"), kTrailUpperA + "a");
  EXPECT_EQ(LowerAscii("A\x81"), "a\x81");
}

TEST(GbkTextTest, TextFromBytesEndsAtFirstZero) {
  EXPECT_EQ(TextFromBytes(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(TextFromBytes("abc"), "abc");
  EXPECT_EQ(TextFromBytes(std::string_view("\0a", 2)), "");
}

struct IntegerCase {
  const char* name;
  std::string text;
  int64_t expected;
};

TEST(GbkTextTest, TextToInteger) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const IntegerCase cases[] = {
      {"Plain", "123", 123},
      {"StopsAtOtherCharacter", "  -45x", -45},
      {"PlusSign", "+7", 7},
      {"LeadingWhiteSpace", "\t\r\n\v\f 8", 8},
      {"NoDigits", "abc", 0},
      {"Empty", "", 0},
      {"SignAlone", "-", 0},
      {"SpaceAfterSign", "- 5", 0},
      {"StopsAtSpace", "12 34", 12},
      {"StopsAtDecimalPoint", "3.9", 3},
      {"FullWidthDigits", Utf8ToGbkText("１２３"), 123},
      {"FullWidthSign", Utf8ToGbkText("－５"), -5},
      {"MixedWidthDigits", Utf8ToGbkText("1２"), 12},
      {"IdeographicSpaceSkipped", Utf8ToGbkText("　9"), 9},
      {"ChineseCharacterEnds", Utf8ToGbkText("7个"), 7},
      {"LoneLeadByte", "\x81", 0},
      {"LeadByteAfterDigits", "5\x81", 5},
      {"Largest", "9223372036854775807", kMax},
      {"AboveLargestClamped", "9223372036854775808", kMax},
      {"FarAboveClamped", "99999999999999999999999", kMax},
      {"Smallest", "-9223372036854775808", kMin},
      {"BelowSmallestClamped", "-99999999999999999999", kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInteger(c.text), c.expected) << c.name;
}

TEST(GbkTextTest, NumbersToText) {
  EXPECT_EQ(IntegerToText(0), "0");
  EXPECT_EQ(IntegerToText(-5), "-5");
  EXPECT_EQ(IntegerToText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  const std::pair<double, const char*> reals[] = {
      {2.0, "2"},
      {0.5, "0.5"},
      {-1.25, "-1.25"},
      {1.0 / 3, "0.3333333333333"},
      {0.1 + 0.2, "0.3"},
      {-0.0, "0"},
      {1234567890123.4, "1234567890123"},
      {123456789.125, "123456789.125"},
  };
  for (const auto& [value, text] : reals) EXPECT_EQ(RealToText(value), text) << value;
}

}  // namespace
}  // namespace yj
