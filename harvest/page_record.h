// The article record of a harvest: the page's texts as UTF-8, read from the
// UTF-8 page so that nothing is lost to GBK, and the pictures' addresses
// resolved against the page's final address.
#pragma once

#include <filesystem>
#include <string>

#include "article/article_record.h"
#include "harvest/article_page.h"

namespace yj {

// `gbk` is the reading the window shows and the summary file holds; `utf8` the
// same page read as UTF-8. Where the two disagree on the pictures (they should
// not), the GBK reading decides the list and its texts are converted.
ArticleRecord MakeArticleRecord(const std::string& pageAddressUtf8, const std::string& finalAddress,
                                const ArticlePage& gbk, const ArticlePage& utf8);

// `address` as the page gives it, made absolute against the page's final
// address; unchanged when it cannot be resolved.
std::string AbsolutePictureAddress(const std::string& finalAddress, const std::string& address);

}  // namespace yj
