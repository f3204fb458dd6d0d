// Reading an article page: the title, author and background music, and every
// picture's address and caption, by the site's patterns and markers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yj {

// Texts come out as a reader sees them: character references decoded once
// ("&amp;" gives "&"), after the "<br>" replacement of the captions.
struct PagePicture {
  std::string address;  // as the page gives it (not yet resolved)
  std::string caption;  // every "<br>" (any letter case) replaced by one space
};

struct ArticlePage {
  std::string title;   // empty: no title, and nothing else was read
  std::string author;  // empty when the markers are missing
  std::string music;   // empty when the markers are missing (the harvest shows "无")
  std::vector<PagePicture> pictures;
  // The expression engine ran into one of its limits on the picture pattern:
  // the page may hold more pictures than were read.
  bool pictureListCut = false;
};

// `page` is the whole page, decoded to UTF-8.
ArticlePage ReadArticlePage(std::string_view page);

}  // namespace yj
