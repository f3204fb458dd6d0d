// Reading an article page from a hostile site, and the folder name made from
// its title. Input: the page (its bytes are also tried as a title directly).
#include <string>
#include <string_view>

#include "article/article_folder.h"
#include "fuzz/fuzz_check.h"
#include "harvest/article_page.h"

namespace {

// A folder name must name one new folder inside the output directory.
void CheckFolderName(std::string_view title) {
  const std::string name = yj::ArticleFolderName(title);
  FUZZ_CHECK(!name.empty());
  FUZZ_CHECK(name != "." && name != "..");
  FUZZ_CHECK(name.find('/') == std::string::npos);
  FUZZ_CHECK(name.find('\0') == std::string::npos);
  FUZZ_CHECK(name.size() <= yj::kMaxFolderNameUtf8Bytes);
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
  return 0;
}
