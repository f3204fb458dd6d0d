// Character references in texts taken from a page, decoded once.
#include "text/character_references.h"

#include <gtest/gtest.h>

#include <string>

namespace yj {
namespace {

// Checks DecodeCharacterReferences on a table: named references must match case and end in a
// semicolon, numeric ones may omit it, and unknown or nameless references stay as written.
TEST(CharacterReferencesTest, DecodesAsBrowsersDo) {
  const struct {
    // Streamed into each failure message, since every row runs in the one loop below.
    const char* name;
    std::string text;
    // The output of a single pass: in the DecodedOnce row, the "&lt;" produced from "&amp;lt;" is
    // left as written, not turned into "<".
    std::string decoded;
  } cases[] = {
      {"Named", "\xE4\xB8\xA4\xE6\xB1\x9F &amp; &lt;b&gt; &quot;x&quot; &apos;",
       "\xE4\xB8\xA4\xE6\xB1\x9F & <b> \"x\" '"},
      {"NamedBeyondAscii", "a&nbsp;b&hellip;&copy;&eacute;",
       "a\xC2\xA0"
       "b\xE2\x80\xA6\xC2\xA9\xC3\xA9"},
      {"NamesAreCaseSensitive", "&Eacute;&eacute;&AMP;", "\xC3\x89\xC3\xA9&AMP;"},
      {"NamedNeedsItsSemicolon", "AT&amp T&lt", "AT&amp T&lt"},
      {"UnknownNameStays", "&nosuchthing; &zz;", "&nosuchthing; &zz;"},
      {"LoneAmpersandStays", "a & b &", "a & b &"},
      {"AmpersandBeforeNoName", "&;&#;&#x;&# 1", "&;&#;&#x;&# 1"},
      {"Decimal", "&#20013;&#25991;", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"Hex", "&#x4E2D;&#X4e2d;", "\xE4\xB8\xAD\xE4\xB8\xAD"},
      {"NumericWithoutSemicolon", "&#20013x&#x4E2Dz", "\xE4\xB8\xADx\xE4\xB8\xADz"},
      {"Emoji", "&#x1F600;&#128512;", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      {"DecodedOnce", "&amp;lt; &amp;#38;", "&lt; &#38;"},
      {"ZeroIsReplacement", "&#0;&#x0;", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"SurrogateIsReplacement", "&#xD800;&#57343;", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"BeyondUnicodeIsReplacement", "&#x110000;&#99999999999999999999;",
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"LastCodePoint", "&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"Windows1252Range", "&#128;&#x93;&#x9F;", "\xE2\x82\xAC\xE2\x80\x9C\xC5\xB8"},
      {"Windows1252GapsStayControls", "&#x81;&#x9D;", "\xC2\x81\xC2\x9D"},
      {"NoReferenceNoChange", "\xE4\xB8\xAD plain", "\xE4\xB8\xAD plain"},
      {"Empty", "", ""},
  };
  // EXPECT_EQ rather than ASSERT_EQ, so every row is still checked after one fails.
  for (const auto& c : cases) EXPECT_EQ(DecodeCharacterReferences(c.text), c.decoded) << c.name;
}

}  // namespace
}  // namespace yj
