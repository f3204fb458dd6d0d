/*
 * Builds an article record from two readings of one page, taking texts from the UTF-8 reading and
 * converting the GBK ones only as a fallback, and makes each picture address absolute against the
 * page's final address.
 */
#include "harvest/page_record.h"

#include "net/download/web_address.h"
#include "text/codepage.h"

namespace yj {
namespace {

// The GBK text is converted only when the UTF-8 reading found nothing and the GBK reading found
// something; both empty gives the empty text.
std::string Utf8OrConverted(const std::string& utf8, const std::string& gbk) {
  return utf8.empty() && !gbk.empty() ? GbkToUtf8(gbk) : utf8;
}

}  // namespace

std::string AbsolutePictureAddress(const std::string& finalAddress, const std::string& address) {
  if (finalAddress.empty()) return address;
  std::string resolved = ResolveAddress(finalAddress, address);
  return resolved.empty() ? address : resolved;
}

ArticleRecord MakeArticleRecord(const std::string& pageAddressUtf8, const std::string& finalAddress,
                                const ArticlePage& gbk, const ArticlePage& utf8) {
  ArticleRecord record;
  record.pageAddress = pageAddressUtf8;
  record.finalAddress = finalAddress.empty() ? pageAddressUtf8 : finalAddress;
  record.title = Utf8OrConverted(utf8.title, gbk.title);
  record.author = Utf8OrConverted(utf8.author, gbk.author);
  record.music = Utf8OrConverted(utf8.music, gbk.music);
  if (record.music.empty()) record.music = "无";
  record.pictureListCut = gbk.pictureListCut || utf8.pictureListCut;
  // The UTF-8 pictures are paired by index only when both lists have the same length; otherwise
  // every GBK picture's address and caption are converted instead.
  const bool sameList = utf8.pictures.size() == gbk.pictures.size();
  for (size_t i = 0; i < gbk.pictures.size(); ++i) {
    PictureRecord picture;
    picture.number = static_cast<int32_t>(i + 1);
    const PagePicture fromUtf8 = sameList ? utf8.pictures[i]
                                          : PagePicture{GbkToUtf8(gbk.pictures[i].address),
                                                        GbkToUtf8(gbk.pictures[i].caption)};
    picture.caption = fromUtf8.caption;
    picture.address = AbsolutePictureAddress(record.finalAddress, fromUtf8.address);
    record.pictures.push_back(std::move(picture));
  }
  return record;
}

}  // namespace yj
