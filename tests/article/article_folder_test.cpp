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
    EXPECT_EQ(ArticleFolderName(c.titleUtf8), c.folderUtf8) << c.titleUtf8;
  }
}

TEST(ArticleFolderName, WalksWholeCharactersAsTheTextCoreStepsThem) {
  struct ByteCase {
    std::string title;
    std::string folder;
  };
  const ByteCase cases[] = {
      {"é/x", "é x"},                   // a two-byte character, then a sign
      {"a\xE6/b", "a\xE6 b"},           // a cut sequence is a character of its own
      {"a\xE6", "a\xE6"},               // also at the very end
      {std::string("a\0b", 3), "a b"},  // NUL is a control character
      {"\xFF:", "\xFF"},                // a byte that begins no character
      {"湖|😀", "湖 😀"},                 // every character outside ASCII stays whole
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArticleFolderName(c.title), c.folder) << c.title;
  }
}

TEST(ArticleFolderName, IsAlwaysOnePlainNameOnDisk) {
  // Titles of random bytes, rich in the signs, dots, spaces and lead bytes.
  const char alphabet[] = {'/',    '.',    ' ',    '|',    '\\',   ':',    'a',   '\0',
                           '\x80', '\xE3', '\x80', '\xF0', '\xFF', '\x7C', '\x2F'};
  std::mt19937 generator(7);
  for (int round = 0; round < 20000; ++round) {
    std::string title(generator() % 12, ' ');
    for (char& byte : title) byte = alphabet[generator() % sizeof alphabet];
    const std::string onDisk = ArticleFolderName(title);
    ASSERT_FALSE(onDisk.empty());
    ASSERT_NE(onDisk, ".");
    ASSERT_NE(onDisk, "..");
    ASSERT_EQ(onDisk.find('/'), std::string::npos);
    ASSERT_EQ(onDisk.find('\0'), std::string::npos);
  }
}

TEST(ArticleFolderName, NeverSplitsACharacterAtTheLengthLimit) {
  // 248 bytes of ASCII, then an emoji of 4: the emoji would end beyond the
  // limit of 250 and goes whole.
  const std::string title = std::string(248, 'a') + "😀";
  EXPECT_EQ(ArticleFolderName(title), std::string(248, 'a'));
}

TEST(ArticleFolderName, LongTitleIsCutAtAWholeCharacterToFitOneFileName) {
  std::string title;
  for (int i = 0; i < 200; ++i) title += "湖";  // 3 bytes each
  const std::string folder = ArticleFolderName(title);
  EXPECT_LE(folder.size() + 5, 255u);  // room for ".txt" and ".json"
  EXPECT_EQ(folder.size(), 83u * 3);

  const std::string ascii(400, 'a');
  EXPECT_EQ(ArticleFolderName(ascii), std::string(250, 'a'));
}

}  // namespace
}  // namespace yj
