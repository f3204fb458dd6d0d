// Which bytes begin a double-byte character: only a lead byte 0x81 to 0xFE
// followed by a trail byte. The euro sign 0x80, the byte 0xFF and a lead byte
// before a byte that cannot trail are characters of their own, in every text
// operation and in the code-page conversions alike.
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

const std::string kEuro = "\x80";  // U+20AC in code page 936
const std::string kAh = "\xB0\xA1";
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

TEST(CharacterBoundariesTest, SingleHighBytesStandAlone) {
  const OperationCase cases[] = {
      // The euro sign before the searched text.
      {"FindAfterEuro", [] { return IntegerToText(FindText(kEuro + "abc", "abc")); }, "2"},
      {"FindAfterEuroIgnoringCase",
       [] { return IntegerToText(FindText(kEuro + "ABC", "abc", 1, true)); }, "2"},
      {"FindAfterByteFF",
       [] {
         return IntegerToText(
             FindText("\xFF"
                      "abc",
                      "abc"));
       },
       "2"},
      {"FindEuroBetweenCharacters",
       [] { return IntegerToText(FindText(kAh + kEuro + kAh, kEuro)); }, "3"},
      {"FindAfterLeadByteBeforeNonTrail",
       [] { return IntegerToText(FindText("\x81<br>", "<br>")); }, "2"},
      {"ReplaceAfterEuro", [] { return ReplaceText(kEuro + "a", "a", "x"); }, kEuro + "x"},
      {"ReplaceAfterLeadByteBeforeSlash", [] { return ReplaceText("\x81/b", "/", " "); }, "\x81 b"},
      {"SplitAfterEuro", [] { return Joined(SplitText(kEuro + ",b", ",")); }, "[" + kEuro + "][b]"},
      {"SplitAfterLeadByteBeforeSeparator", [] { return Joined(SplitText("\xFE;b", ";")); },
       "[\xFE][b]"},
      {"TrimSpaceAfterEuro", [] { return TrimSpaces("  " + kEuro + " "); }, kEuro},
      // Without the fix 80 A1 was one character and the space was never seen.
      {"TrimIdeographicSpaceAfterEuro", [] { return TrimSpaces(kEuro + "\xA1\xA1"); }, kEuro},
      {"RemoveSpacesAfterEuro", [] { return RemoveSpaces(kEuro + " a"); }, kEuro + "a"},
      {"LowerLetterAfterEuro", [] { return LowerAscii(kEuro + "A"); }, kEuro + "a"},
      {"NumberEndsAtEuro", [] { return IntegerToText(TextToInteger("12" + kEuro + "3")); }, "12"},
      // The article's author, ended by a price in euros.
      {"AuthorEndingInEuro",
       [] {
         return TextBetween("<span class=\"juxauthor\">10" + kEuro + "</span>x", kAuthorMarker,
                            "</span>");
       },
       "10" + kEuro},
      {"AuthorAfterLeadByteBeforeEndMarker",
       [] { return TextBetween("\"juxauthor\">a\x81</span>", kAuthorMarker, "</span>"); }, "a\x81"},
      // A caption line break right after the euro sign.
      {"LineBreakAfterEuro",
       [] { return ReplaceMany(kEuro + "<br>x", std::nullopt, 0, false, "<br>", " "); },
       kEuro + " x"},
      {"LineBreakAfterEuroInCapitals",
       [] { return ReplaceMany("5" + kEuro + "<BR>", std::nullopt, 0, false, "<br>", " "); },
       "5" + kEuro + " "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

// A part is found only where a character begins and only where one ends: it
// never takes half of a double-byte character.
TEST(CharacterBoundariesTest, MatchesNeverSplitACharacter) {
  const OperationCase cases[] = {
      {"PartIsLeadByteOfCharacter", [] { return IntegerToText(FindText(kAh, "\xB0")); }, "-1"},
      {"PartEndsInsideCharacter", [] { return IntegerToText(FindText("a" + kAh, "a\xB0")); }, "-1"},
      {"ReplaceLeavesCharacterWhole", [] { return ReplaceText(kAh, "\xB0", "x"); }, kAh},
      {"SplitAtLeadByteKeepsCharacter", [] { return Joined(SplitText(kAh, "\xB0")); },
       "[" + kAh + "]"},
      {"LoneLeadByteAtEndStillFound", [] { return IntegerToText(FindText("ab\x81", "\x81")); },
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
      {"Euro", kEuro + "a", 0, 1},
      {"ByteFF", "\xFF\xA1", 0, 1},
      {"LeadAndTrail", kAh, 0, 2},
      {"LeadAndAsciiTrail", "\x81\x40", 0, 2},
      {"LeadBeforeDelete", "\x81\x7F", 0, 1},
      {"LeadBeforeSlash", "\x81/", 0, 1},
      {"LeadBeforeByteFF", "\x81\xFF", 0, 1},
      {"LeadAtEnd", "a\xFE", 1, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CharLengthAt(c.text, c.index), c.length) << c.name;
}

// The conversions agree with the stepping: one character in, one out.
TEST(CharacterBoundariesTest, ConversionsAgreeWithStepping) {
  EXPECT_EQ(GbkToUtf8(kEuro), "€");
  EXPECT_EQ(Utf8ToGbkText("€"), kEuro);
  EXPECT_EQ(Utf8ToGbkText("10€ 图"), "10" + kEuro + " " + Utf8ToGbkText("图"));
  EXPECT_EQ(GbkToUtf8(Utf8ToGbkText("€€a€")), "€€a€");
  // The euro sign before a character whose trail byte is ASCII.
  EXPECT_EQ(GbkToUtf16Units(kEuro + "\x81\x40"), (std::u16string{0x20AC, 0x4E02}));
  EXPECT_EQ(GbkToUtf16Units("\x81<br>"), (std::u16string{0xFFFD, u'<', u'b', u'r', u'>'}));
  EXPECT_EQ(GbkToUtf16Units("\x81\xFF"), (std::u16string{0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace yj
