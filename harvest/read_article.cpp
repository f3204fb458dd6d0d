/*
 * Fetches an article page, reads its title, author, music and pictures from the page's GBK text,
 * and hands back either an article record or a failure that carries a reason.
 */
#include "harvest/read_article.h"

#include "harvest/fetch_page.h"
#include "net/download/web_address.h"

namespace yj {
namespace {

constexpr const char* kNoTitle = "页面中没有文章标题";
constexpr const char* kNoMusic = "无";

// The address as a browser would request it; one that cannot be read stays as
// the page gives it, and its download then fails with the reason.
std::string PictureAddress(const std::string& finalAddress, const std::string& address) {
  // An address that ResolveAddress cannot resolve comes back empty, so the page's own form is
  // kept.
  std::string resolved = ResolveAddress(finalAddress, address);
  return resolved.empty() ? address : resolved;
}

}  // namespace

ArticleRecord MakeArticleRecord(const std::string& pageAddress, const std::string& finalAddress,
                                const ArticlePage& page) {
  ArticleRecord record;
  record.pageAddress = pageAddress;
  // An empty final address falls back to the page address, so relative picture addresses still
  // have a base.
  record.finalAddress = finalAddress.empty() ? pageAddress : finalAddress;
  record.title = page.title;
  record.author = page.author;
  record.music = page.music.empty() ? kNoMusic : page.music;
  record.pictureListCut = page.pictureListCut;
  record.pictures.reserve(page.pictures.size());
  for (size_t i = 0; i < page.pictures.size(); ++i) {
    PictureRecord picture;
    // Pictures are numbered from 1 in page order; the harvest names each file by this number, as
    // in 1.jpg.
    picture.number = static_cast<int32_t>(i + 1);
    picture.caption = page.pictures[i].caption;
    picture.address = PictureAddress(record.finalAddress, page.pictures[i].address);
    record.pictures.push_back(std::move(picture));
  }
  return record;
}

std::variant<ArticleRecord, PageFailure> ReadArticle(const std::string& address,
                                                     const NetworkSettings& settings) {
  const FetchedPage fetched = FetchPage(address, settings);
  if (!fetched.ok) return PageFailure{fetched.reason};
  const ArticlePage page = ReadArticlePage(fetched.text);
  // A fetched page without a title counts as a failure before its pictures are considered at all.
  if (page.title.empty()) return PageFailure{kNoTitle};
  return MakeArticleRecord(address, fetched.finalAddress, page);
}

}  // namespace yj
