#include "harvest/article_folder.h"

#include <gtest/gtest.h>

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
      {" | | ", ""},
      {"...", ""},
      {" .. ", ""},
      {"a.b.", "a.b."},
      {"西湖|晨光", "西湖 晨光"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GbkToUtf8(ArticleFolderName(Utf8ToGbkText(c.titleUtf8))), c.folderUtf8)
        << c.titleUtf8;
  }
}

TEST(ArticleFolderName, NeverSplitsADoubleByteCharacter) {
  // GBK 0x955C has a trail byte equal to "\", and 0x817C one equal to "|".
  const Text title = "\x95\x5c\x81\x7c";
  EXPECT_EQ(ArticleFolderName(title), title);
  // A lead byte at the very end stays as it is.
  EXPECT_EQ(ArticleFolderName("ab\x81"), "ab\x81");
}

TEST(ArticleFolderName, LongTitleIsCutAtAWholeCharacterToFitOneFileName) {
  Text title;
  for (int i = 0; i < 200; ++i) title += Utf8ToGbkText("湖");  // 3 bytes each in UTF-8
  const Text folder = ArticleFolderName(title);
  const std::string utf8 = GbkToUtf8(folder);
  EXPECT_LE(utf8.size() + 4, 255u);  // room for ".txt"
  EXPECT_EQ(utf8.size(), 83u * 3);
  EXPECT_EQ(folder.size() % 2, 0u);

  const Text ascii(400, 'a');
  EXPECT_EQ(ArticleFolderName(ascii), Text(kMaxFolderNameUtf8Bytes, 'a'));
}

}  // namespace
}  // namespace yj
