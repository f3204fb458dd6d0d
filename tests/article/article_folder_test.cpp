#include "article/article_folder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/codepage.h"

namespace yj {
namespace {

struct FolderCase {
  const char* titleUtf8;
  const char* folderUtf8;
};

TEST(ArticleFolderName, ReplacesForbiddenSignsAndTrims) {
  const FolderCase cases[] = {
      {"A|B", "A B"},
      {" x ", "x"},
      {"a/b:c", "a b c"},
      {"a\\b*c?d\"e<f>g", "a b c d e f g"},
      {"tab\there\x1f", "tab here"},
      {"　全角空格　", "全角空格"},  // ideographic spaces trimmed
      {" | | ", "无标题"},           // nothing left: never an empty name
      {"", "无标题"},
      {".", "无标题"},
      {"...", "无标题"},
      {" .. ", "无标题"},
      {"a.b.", "a.b."},
      {"西湖|晨光", "西湖 晨光"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GbkToUtf8(ArticleFolderName(Utf8ToGbkText(c.titleUtf8))), c.folderUtf8)
        << c.titleUtf8;
  }
}

TEST(ArticleFolderName, WalksWholeCharactersAsTheTextCoreStepsThem) {
  struct ByteCase {
    std::string title;
    std::string folder;
  };
  const ByteCase cases[] = {
      {"\x80/x", "\x80 x"},                      // the euro sign is a character of its own
      {"a\x81/b", "a\x81 b"},                    // a lead byte without a trail byte stands alone
      {"a\x81", "a\x81"},                        // also at the very end
      {std::string("a\0b", 3), "a b"},           // NUL is a control character
      {"\xFF:", "\xFF"},                         // 0xFF is no lead byte
      {"\x95\x5c\x81\x7c", "\x95\x5c\x81\x7c"},  // trail bytes equal to "\\" and "|"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArticleFolderName(c.title), c.folder) << GbkToUtf8(c.title);
  }
}

TEST(ArticleFolderName, IsAlwaysOnePlainNameOnDisk) {
  // Titles of random bytes, rich in the signs, dots, spaces and lead bytes.
  const char alphabet[] = {'/',    '.',    ' ',    '|',    '\\',   ':',    'a',   '\0',
                           '\x80', '\x81', '\xA1', '\xFE', '\xFF', '\x7C', '\x2F'};
  std::mt19937 generator(7);
  for (int round = 0; round < 20000; ++round) {
    std::string title(generator() % 12, ' ');
    for (char& byte : title) byte = alphabet[generator() % sizeof alphabet];
    const std::string onDisk = GbkToUtf8(ArticleFolderName(title));
    ASSERT_FALSE(onDisk.empty());
    ASSERT_NE(onDisk, ".");
    ASSERT_NE(onDisk, "..");
    ASSERT_EQ(onDisk.find('/'), std::string::npos);
    ASSERT_EQ(onDisk.find('\0'), std::string::npos);
  }
}

TEST(ArticleFolderName, NeverSplitsADoubleByteCharacter) {
  // GBK 0x955C has a trail byte equal to "\", and 0x817C one equal to "|".
  const std::string title = "\x95\x5c\x81\x7c";
  EXPECT_EQ(ArticleFolderName(title), title);
  // A lead byte at the very end stays as it is.
  EXPECT_EQ(ArticleFolderName("ab\x81"), "ab\x81");
}

TEST(ArticleFolderName, LongTitleIsCutAtAWholeCharacterToFitOneFileName) {
  std::string title;
  for (int i = 0; i < 200; ++i) title += Utf8ToGbkText("湖");  // 3 bytes each in UTF-8
  const std::string folder = ArticleFolderName(title);
  const std::string utf8 = GbkToUtf8(folder);
  EXPECT_LE(utf8.size() + 5, 255u);  // room for ".txt" and ".json"
  EXPECT_EQ(utf8.size(), 83u * 3);
  EXPECT_EQ(folder.size() % 2, 0u);

  const std::string ascii(400, 'a');
  EXPECT_EQ(ArticleFolderName(ascii), std::string(250, 'a'));
}

}  // namespace
}  // namespace yj
