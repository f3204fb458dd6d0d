/*
 * Table-driven tests of the byte-string text operations: search, replace, split, space trimming,
 * ASCII case folding, and number parsing and printing. The constants below give multi-byte
 * characters whose inner bytes the cases search for. The rows show the shared rules. Positions
 * count from 1, and a miss is -1. A match may begin only where a character begins, never on a
 * continuation byte. A sequence cut off at the end counts as a character of its own. Ignoring case
 * folds ASCII letters only.
 */
#include "text/text_operations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace yj {
namespace {

// Characters used below, by their UTF-8 bytes:
//   啊 E5 95 8A, 中 E4 B8 AD (continuation bytes B8 AD)
//   the ideographic space U+3000 E3 80 80
//   the full-width letters Ａ EF BC A1 and ａ EF BD 81, which no search folds
const std::string kAh = "啊";
// Its last two bytes, B8 AD, are continuation bytes, which the cases search for on their own and
// as a pair.
const std::string kMiddle = "中";
// Written as bytes, so the cases can cut it short ("\xE3\x80") and search for its tail
// ("\x80\x80").
const std::string kIdeoSpace = "\xE3\x80\x80";
const std::string kWideUpperA = "Ａ";
const std::string kWideLowerA = "ａ";

// One FindText call: `start` counts from 1, and values of 0 or below mean the beginning;
// `expected` is a 1-based position or -1.
struct FindCase {
  const char* name;
  std::string subject;
  std::string part;
  long start;
  bool ignoreCase;
  long expected;
};

TEST(TextOperationsTest, FindText) {
  // An empty part is found at 1 whatever the start ("EmptyPartFoundAtOne" starts at 2), unless the
  // text is empty or the start lies past the end. A start inside 啊 moves on to the next character,
  // so "a" is found at 4.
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
      // The stray B8 AD after 中 is a character of its own; the one inside 中 is not.
      {"NeverOnContinuationByte", kMiddle + "\xAD", "\xAD", 1, false, 4},
      {"ContinuationByteOnlyInsideCharacter", kMiddle, "\xAD", 1, false, -1},
      {"TailOfCharacterNotFound", kMiddle, "\xB8\xAD", 1, false, -1},
      {"FullWidthLetterNotFoldedWithIgnoreCase", kWideUpperA, kWideLowerA, 1, true, -1},
      {"GreekLetterNotFoldedWithIgnoreCase", "Ω", "ω", 1, true, -1},
      {"MultiByteCharacterFound", "x" + kMiddle, kMiddle, 1, true, 2},
      {"AfterFourByteCharacter",
       "\xF0\x9F\x98\x80"
       "a",
       "a", 1, false, 5},
      {"StartInsideCharacterMovesOn", kAh + "a",
       "\x8A"
       "a",
       2, false, -1},
      {"StartInsideCharacterFindsNext", kAh + "a", "a", 2, false, 4},
      {"NoIdeographicSpaceInsideItsOwnBytes", kIdeoSpace, "\x80\x80", 1, false, -1},
      {"CutSequenceAtVeryEnd", "ab\xE4", "\xE4", 1, false, 3},
      {"PartEndingInCutSequenceAtEnd", "ab\xE4", "b\xE4", 1, false, 2},
      {"PartRunsPastCutSequenceAtEnd", "a\xE4", kMiddle, 1, false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.subject, c.part, c.start, c.ignoreCase), c.expected) << c.name;
  }
  // The third argument turns on ignoring case; left out, the search is exact and "LL" is not in
  // "Hello".
  EXPECT_TRUE(ContainsText("Hello", "LL", true));
  EXPECT_FALSE(ContainsText("Hello", "LL"));
}

// One ReplaceText call; `start` follows FindText's 1-based rule.
struct ReplaceCase {
  const char* name;
  std::string text;
  std::string find;
  std::string replacement;
  long start;
  // nullopt or any negative value replaces every match; 0 replaces none; a limit above the number
  // of matches is the same as no limit.
  std::optional<long> limit;
  bool ignoreCase;
  std::string expected;
};

TEST(TextOperationsTest, ReplaceText) {
  // The inserted text is never searched again ("a" to "aa" turns "aa" into "aaaa"). A limit of 2
  // on "a.b.c." leaves the third "." untouched: "abc.".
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
      {"ContinuationByteNotReplaced", kMiddle + "\xAD", "\xAD", "x", 1, std::nullopt, false,
       kMiddle + "x"},
      {"OnlyAsciiLettersFolded", kWideUpperA + kWideLowerA + "A", kWideLowerA, "x", 1, std::nullopt,
       true, kWideUpperA + "xA"},
      {"MultiByteCharacters", kAh + "a" + kAh, kAh, "b", 1, std::nullopt, false, "bab"},
      {"CutSequenceAtEnd", "a\xE4", "\xE4", "x", 1, std::nullopt, false, "ax"},
      {"LimitStopsScanBeforeRest", "a.b.c.", ".", "", 1, 2, false, "abc."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceText(c.text, c.find, c.replacement, c.start, c.limit, c.ignoreCase),
              c.expected)
        << c.name;
  }
}

// One SplitText call and the pieces it must return, in order.
struct SplitCase {
  const char* name;
  std::string text;
  std::string separator;
  std::vector<std::string> expected;
};

TEST(TextOperationsTest, SplitText) {
  // Only a single trailing empty piece is dropped: "a,," gives {"a", ""}, "," gives {""}, and ""
  // gives no pieces. An empty separator returns the whole text, and matching is exact in case.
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
      {"NotAtContinuationByte",
       kMiddle + "\xAD"
                 "b",
       "\xAD",
       {kMiddle, "b"}},
      {"TailOfCharacterIsNoSeparator", kMiddle + "文", "\xB8\xAD", {kMiddle + "文"}},
      {"MultiByteSeparator", "a" + kIdeoSpace + "b", kIdeoSpace, {"a", "b"}},
      {"CaseExact", "aXbxc", "x", {"aXb", "c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitText(c.text, c.separator), c.expected) << c.name;
  }
}

// One text with its TrimSpaces result (the ends only) and its RemoveSpaces result (everywhere).
struct SpaceCase {
  const char* name;
  std::string text;
  std::string trimmed;
  std::string removed;
};

TEST(TextOperationsTest, TrimAndRemoveSpaces) {
  // Only the ASCII space and the whole ideographic space count as spaces. Tabs, CR, LF, U+00A0,
  // U+2003 and a cut "\xE3\x80" stay. In "CutSequenceThenSpaceInside" the cut bytes do not swallow
  // the ideographic space that follows, so RemoveSpaces still drops it.
  const SpaceCase cases[] = {
      {"AsciiSpaces", "  a b  ", "a b", "ab"},
      {"IdeographicSpaces", kIdeoSpace + " a" + kIdeoSpace + "b " + kIdeoSpace,
       "a" + kIdeoSpace + "b", "ab"},
      {"OtherWhiteSpaceStays", "\ta\r\n", "\ta\r\n", "\ta\r\n"},
      {"Empty", "", "", ""},
      {"OnlySpaces", " " + kIdeoSpace + " ", "", ""},
      {"CharacterBeforeSpace", kAh + kIdeoSpace, kAh, kAh},
      // A space followed by a stray continuation byte: the space goes, the byte stays.
      {"SpaceThenStrayByte", kIdeoSpace + "\x80", "\x80", "\x80"},
      // "a", a sequence cut after two bytes, then a whole ideographic space.
      {"CutSequenceThenSpaceInside", "a\xE3\x80" + kIdeoSpace + " b",
       "a\xE3\x80" + kIdeoSpace + " b",
       "a\xE3\x80"
       "b"},
      {"CutIdeographicSpaceStays", " \xE3\x80", "\xE3\x80", "\xE3\x80"},
      {"OtherUnicodeSpacesStay",
       "\xC2\xA0"
       "a\xE2\x80\x83",
       "\xC2\xA0"
       "a\xE2\x80\x83",
       "\xC2\xA0"
       "a\xE2\x80\x83"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimSpaces(c.text), c.trimmed) << c.name;
    EXPECT_EQ(RemoveSpaces(c.text), c.removed) << c.name;
  }
}

// Only 'A' to 'Z' are lowered, so full-width, Greek and cut bytes pass unchanged.
// EqualsIgnoringCase follows the same ASCII-only rule and also needs equal lengths.
TEST(TextOperationsTest, LowerAsciiLeavesMultiByteCharacters) {
  EXPECT_EQ(LowerAscii("ABC xyz-Z"), "abc xyz-z");
  EXPECT_EQ(LowerAscii(kWideUpperA + "A"), kWideUpperA + "a");
  EXPECT_EQ(LowerAscii("ΩA"), "Ωa");
  EXPECT_EQ(LowerAscii("A\xE4"), "a\xE4");
  EXPECT_TRUE(EqualsIgnoringCase("Content-Length", "content-LENGTH"));
  EXPECT_FALSE(EqualsIgnoringCase(kWideUpperA, kWideLowerA));
  EXPECT_FALSE(EqualsIgnoringCase("ab", "abc"));
}

// The text ends at the first zero byte even when the view holds more bytes, so a leading zero
// gives "".
TEST(TextOperationsTest, TextFromBytesEndsAtFirstZero) {
  EXPECT_EQ(TextFromBytes(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(TextFromBytes("abc"), "abc");
  EXPECT_EQ(TextFromBytes(std::string_view("\0a", 2)), "");
}

struct IntegerCase {
  const char* name;
  std::string text;
  int64_t expected;
};

TEST(TextOperationsTest, TextToInteger) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Leading ASCII white space and U+3000 are skipped, then one optional ASCII or full-width sign,
  // then ASCII and full-width digits in any mix. Parsing stops at the first other byte, and no
  // digits gives 0. Values past the int64_t range clamp to kMax or kMin instead of wrapping.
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
      {"FullWidthDigits", "１２３", 123},
      {"FullWidthSign", "－５", -5},
      {"FullWidthPlus", "＋５", 5},
      {"MixedWidthDigits", "1２", 12},
      {"IdeographicSpaceSkipped", "　9", 9},
      {"ChineseCharacterEnds", "7个", 7},
      {"CutSequenceAlone", "\xE4", 0},
      {"CutSequenceAfterDigits", "5\xE4", 5},
      {"CutFullWidthDigitEnds", "5\xEF\xBC", 5},
      {"Largest", "9223372036854775807", kMax},
      {"AboveLargestClamped", "9223372036854775808", kMax},
      {"FarAboveClamped", "99999999999999999999999", kMax},
      {"Smallest", "-9223372036854775808", kMin},
      {"BelowSmallestClamped", "-99999999999999999999", kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInteger(c.text), c.expected) << c.name;
}

TEST(TextOperationsTest, NumbersToText) {
  EXPECT_EQ(IntegerToText(0), "0");
  EXPECT_EQ(IntegerToText(-5), "-5");
  // The smallest value is checked apart, since negating it as int64_t would overflow.
  EXPECT_EQ(IntegerToText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  // These rows fit rounding to 13 significant digits with trailing zeros and a bare point dropped:
  // 1/3 gives thirteen 3s, 1234567890123.4 loses its ".4", 0.1 + 0.2 prints "0.3", and -0.0 prints
  // "0".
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
