// The one reading of an article: its page fetched, decoded once and read, and
// the article handed back as a value. The window, the command line and
// --simulate all start here; showing it and writing it out are steps of
// their own.
#pragma once

#include <string>
#include <variant>

#include "article/article_record.h"
#include "harvest/article_page.h"
#include "net/download/network_settings.h"

namespace yj {

// Why no article could be read: the page could not be had, or has no title.
struct PageFailure {
  std::string reason;
};

// The article at `address` (as the user gave it). Its pictures carry their
// numbers, captions and absolute addresses; the list may be empty (a page with
// a title and no pictures), which each front end reports in its own way. The
// music is "无" when the page names none.
std::variant<ArticleRecord, PageFailure> ReadArticle(const std::string& address,
                                                     const NetworkSettings& settings);

// The record of a page already read, its picture addresses resolved against
// `finalAddress` (the page's address after redirects).
ArticleRecord MakeArticleRecord(const std::string& pageAddress, const std::string& finalAddress,
                                const ArticlePage& page);

}  // namespace yj
