// Which bytes begin a multi-byte character: only the lead byte of a
// well-formed UTF-8 sequence. A stray continuation byte, the byte 0xFF, an
// overlong form, an encoded surrogate, a cut sequence and a lead byte before a
// byte that cannot continue it are characters of their own, in every text
// operation alike, so that a broken page never hides the ASCII markers after it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "text/codepage.h"
#include "text/text_helpers.h"
#include "text/text_operations.h"

namespace yj {
namespace {

const std::string kStray = "\x80";  // a continuation byte with no lead byte
const std::string kAh = "啊";       // E5 95 8A
const std::string kEuro = "€";      // E2 82 AC; 80 in code page 936
const char kAuthorMarker[] = "\"juxauthor\">";

std::string Joined(const std::vector<std::string>& items) {
  std::string joined;
  for (const auto& item : items) joined += "[" + item + "]";
  return joined;
}

struct OperationCase {
  const char* name;
  std::function<std::string()> run;
  std::string expected;
};

TEST(CharacterBoundariesTest, MalformedBytesStandAlone) {
  const OperationCase cases[] = {
      // A stray continuation byte before the searched text.
      {"FindAfterStrayByte", [] { return IntegerToText(FindText(kStray + "abc", "abc")); }, "2"},
      {"FindAfterStrayByteIgnoringCase",
       [] { return IntegerToText(FindText(kStray + "ABC", "abc", 1, true)); }, "2"},
      {"FindAfterByteFF",
       [] {
         return IntegerToText(
             FindText("\xFF"
                      "abc",
                      "abc"));
       },
       "2"},
      {"FindStrayByteBetweenCharacters",
       [] { return IntegerToText(FindText(kAh + kStray + kAh, kStray)); }, "4"},
      {"FindAfterLeadByteBeforeNonContinuation",
       [] { return IntegerToText(FindText("\xE4<br>", "<br>")); }, "2"},
      {"FindAfterOverlongForm", [] { return IntegerToText(FindText("\xC0\x80/", "/")); }, "3"},
      {"FindAfterEncodedSurrogate", [] { return IntegerToText(FindText("\xED\xA0\x80<", "<")); },
       "4"},
      {"ReplaceAfterStrayByte", [] { return ReplaceText(kStray + "a", "a", "x"); }, kStray + "x"},
      {"ReplaceAfterLeadByteBeforeSlash", [] { return ReplaceText("\xE4/b", "/", " "); }, "\xE4 b"},
      {"SplitAfterStrayByte", [] { return Joined(SplitText(kStray + ",b", ",")); },
       "[" + kStray + "][b]"},
      {"SplitAfterLeadByteBeforeSeparator", [] { return Joined(SplitText("\xF0;b", ";")); },
       "[\xF0][b]"},
      {"TrimSpaceAfterStrayByte", [] { return TrimSpaces("  " + kStray + " "); }, kStray},
      // A cut sequence must not swallow the ideographic space that follows it.
      {"TrimIdeographicSpaceAfterCutSequence",
       [] { return TrimSpaces("\xE4\xB8" + std::string(kIdeographicSpace)); }, "\xE4\xB8"},
      {"RemoveSpacesAfterStrayByte", [] { return RemoveSpaces(kStray + " a"); }, kStray + "a"},
      {"LowerLetterAfterLeadByte",
       [] {
         return LowerAscii(
             "\xC3"
             "A");
       },
       "\xC3"
       "a"},
      {"NumberEndsAtStrayByte", [] { return IntegerToText(TextToInteger("12" + kStray + "3")); },
       "12"},
      // The article's author, ended by a price in euros.
      {"AuthorEndingInEuro",
       [] {
         return TextBetween("<span class=\"juxauthor\">10" + kEuro + "</span>x", kAuthorMarker,
                            "</span>");
       },
       "10" + kEuro},
      {"AuthorAfterLeadByteBeforeEndMarker",
       [] { return TextBetween("\"juxauthor\">a\xE4</span>", kAuthorMarker, "</span>"); }, "a\xE4"},
      // A caption line break right after the euro sign, whole or cut.
      {"LineBreakAfterEuro",
       [] { return ReplaceMany(kEuro + "<br>x", std::nullopt, 0, false, "<br>", " "); },
       kEuro + " x"},
      {"LineBreakAfterCutEuroInCapitals",
       [] { return ReplaceMany("5\xE2\x82<BR>", std::nullopt, 0, false, "<br>", " "); },
       "5\xE2\x82 "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

// A part is found only where a character begins and only where one ends: it
// never takes part of a multi-byte character.
TEST(CharacterBoundariesTest, MatchesNeverSplitACharacter) {
  const OperationCase cases[] = {
      {"PartIsLeadByteOfCharacter", [] { return IntegerToText(FindText(kAh, "\xE5")); }, "-1"},
      {"PartIsTailOfCharacter", [] { return IntegerToText(FindText(kAh, "\x95\x8A")); }, "-1"},
      {"PartEndsInsideCharacter", [] { return IntegerToText(FindText("a" + kAh, "a\xE5")); }, "-1"},
      {"PartIsHalfOfEmoji", [] { return IntegerToText(FindText("\xF0\x9F\x98\x80", "\xF0\x9F")); },
       "-1"},
      {"ReplaceLeavesCharacterWhole", [] { return ReplaceText(kAh, "\xE5", "x"); }, kAh},
      {"SplitAtLeadByteKeepsCharacter", [] { return Joined(SplitText(kAh, "\xE5")); },
       "[" + kAh + "]"},
      {"LoneLeadByteAtEndStillFound", [] { return IntegerToText(FindText("ab\xE5", "\xE5")); },
       "3"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(CharacterBoundariesTest, CharLengthAt) {
  const struct {
    const char* name;
    std::string text;
    size_t index;
    size_t length;
  } cases[] = {
      {"Ascii", "a", 0, 1},
      {"TwoBytes", "é", 0, 2},
      {"ThreeBytes", kAh, 0, 3},
      {"FourBytes", "\xF0\x9F\x98\x80", 0, 4},
      {"AfterAscii", "a" + kAh, 1, 3},
      {"StrayContinuation", kStray + "a", 0, 1},
      {"ContinuationInsideCharacter", kAh, 1, 1},
      {"ByteFF", "\xFF\xA1", 0, 1},
      {"OverlongTwoBytes", "\xC0\x80", 0, 1},
      {"OverlongThreeBytes", "\xE0\x80\x80", 0, 1},
      {"EncodedSurrogate", "\xED\xA0\x80", 0, 1},
      {"BeyondUnicode", "\xF4\x90\x80\x80", 0, 1},
      {"LeadByteF5", "\xF5\x80\x80\x80", 0, 1},
      {"LeadBeforeSlash", "\xE4/", 0, 1},
      {"CutAtEnd", "a\xE4\xB8", 1, 1},
      {"LeadAtEnd", "a\xF0", 1, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CharLengthAt(c.text, c.index), c.length) << c.name;
}

// The GBK conversions step as the code page does: one character in, one out,
// a lead byte before a byte that cannot trail it being a character of its own.
TEST(CharacterBoundariesTest, GbkConversionsKeepCharactersApart) {
  EXPECT_EQ(ToUtf8(GbkBytes{"\x80"}), kEuro);
  EXPECT_EQ(ToGbk(kEuro), GbkBytes{"\x80"});
  EXPECT_EQ(ToGbk("10" + kEuro + " 图"), GbkBytes{"10\x80 \xCD\xBC"});
  EXPECT_EQ(ToUtf8(ToGbk("€€a€")), "€€a€");
  // The euro sign before a character whose trail byte is ASCII.
  EXPECT_EQ(ToUtf8(GbkBytes{"\x80\x81\x40"}), kEuro + "丂");
  EXPECT_EQ(ToUtf8(GbkBytes{"\x81<br>"}), std::string(kReplacementCharacter) + "<br>");
  EXPECT_EQ(ToUtf8(GbkBytes{"\x81\xFF"}),
            std::string(kReplacementCharacter) + std::string(kReplacementCharacter));
  // A malformed UTF-8 byte before a character does not take it along.
  EXPECT_EQ(ToGbk(kStray + kEuro), GbkBytes{"?\x80"});
  EXPECT_EQ(ToGbk("\xE4<br>"), GbkBytes{"?<br>"});
}

}  // namespace
}  // namespace yj
