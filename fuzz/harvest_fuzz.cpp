// Reading an article page from a hostile site, and the folder name made from
// its title. Input: the page (its bytes are also tried as a title directly).
#include <string>
#include <string_view>

#include "article/article_folder.h"
#include "fuzz/fuzz_check.h"
#include "harvest/article_page.h"
#include "text/codepage.h"

namespace {

// A folder name must name one new folder inside the output directory.
void CheckFolderName(std::string_view title) {
  const std::string name = yj::ArticleFolderName(title);
  FUZZ_CHECK(!name.empty());
  FUZZ_CHECK(name != "." && name != "..");
  FUZZ_CHECK(name.find('/') == std::string::npos);
  FUZZ_CHECK(name.find('\0') == std::string::npos);
  FUZZ_CHECK(yj::GbkToUtf8(name).size() <= yj::kMaxFolderNameUtf8Bytes);
}

void CheckArticle(const yj::ArticlePage& article) {
  if (article.title.empty()) {
    FUZZ_CHECK(article.author.empty() && article.music.empty() && article.pictures.empty());
  }
  for (const yj::PagePicture& picture : article.pictures) {
    FUZZ_CHECK(!picture.address.empty());
    FUZZ_CHECK(picture.address.find('\n') == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  CheckFolderName(page.substr(0, 600));

  const yj::ArticlePage article = yj::ReadArticlePage(page);
  CheckArticle(article);
  if (!article.title.empty()) CheckFolderName(article.title);

  const yj::ArticlePage utf8Article = yj::ReadArticlePageUtf8(page);
  CheckArticle(utf8Article);
  if (!utf8Article.title.empty()) CheckFolderName(yj::Utf8ToGbkText(utf8Article.title));
  return 0;
}
