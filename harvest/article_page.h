// Reading an article page: the title, author and background music, and every
// picture's address and caption, by the site's patterns and markers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/text_operations.h"

namespace yj {

struct PagePicture {
  std::string address;  // as the page gives it (not yet resolved)
  std::string caption;  // every "<br>" (any letter case) replaced by one space
};

// The texts are in the encoding of the page that was read: GBK from
// ReadArticlePage, UTF-8 from ReadArticlePageUtf8.
struct ArticlePage {
  std::string title;   // empty: no title, and nothing else was read
  std::string author;  // empty when the markers are missing
  std::string music;   // empty when the markers are missing (the harvest shows "无")
  std::vector<PagePicture> pictures;
  // The expression engine ran into one of its limits on the picture pattern:
  // the page may hold more pictures than were read.
  bool pictureListCut = false;
};

ArticlePage ReadArticlePage(const std::string& page);
// The same reading over the page as UTF-8, for the texts that must keep what
// GBK cannot hold (an emoji in a caption).
ArticlePage ReadArticlePageUtf8(std::string_view page);

}  // namespace yj
