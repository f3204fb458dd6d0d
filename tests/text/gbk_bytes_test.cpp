// UTF-8 turned into the summary file's code page 936, through UTF-16.
#include "text/codepage.h"

#include "gtest/gtest.h"

namespace yj {
namespace {

using namespace std::string_literals;

// UTF-16 code units as bytes, low byte first.
std::string LittleEndianBytes(std::u16string_view units) {
  std::string bytes;
  for (const char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST(CodePageTest, ConvertsThroughLittleEndianUtf16) {
  const struct {
    std::string utf8, utf16, gbk;
  } cases[] = {
      {"", "", ""},
      {"ab", "a\0b\0"s, "ab"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\x2D\x4E\x87\x65", "\xD6\xD0\xCE\xC4"},
      // A zero byte is an ordinary character, and what follows it is converted.
      {"a\0\xE4\xB8\xAD"s, "a\0\0\0\x2D\x4E"s, "a\0\xD6\xD0"s},
      // A base letter and a combining macron become the precomposed pinyin letter.
      {"a\xCC\x84", "a\0\x04\x03"s, "\xA8\xA1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LittleEndianBytes(Utf8ToUtf16Units(c.utf8)), c.utf16) << c.utf8;
    EXPECT_EQ(ToGbk(c.utf8).bytes, c.gbk) << c.utf8;
  }
}

TEST(CodePageTest, NeverStopsOnInputItCannotHold) {
  const std::string cases[] = {
      "x\xD6\xD0\xCE\xC4y",  // GBK taken for UTF-8: malformed sequences
      "x\xF0\x9F\x98\x80y",  // a character outside code page 936
      "x\xE4\xB8y",          // a sequence cut short
  };
  for (const std::string& input : cases) {
    const std::string gbk = ToGbk(input).bytes;
    ASSERT_GE(gbk.size(), 3u) << input;
    EXPECT_EQ(gbk.front(), 'x');
    EXPECT_EQ(gbk.back(), 'y');
    EXPECT_EQ(gbk.find("\xD6\xD0"), std::string::npos);
  }
}

}  // namespace
}  // namespace yj
