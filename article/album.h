// The offline album of an article folder: index.html, one self-contained UTF-8
// page (no script, nothing fetched from elsewhere) with the title, author,
// music and a link to the article at the top, then a grid of every picture in
// order as its saved file with the number and caption beneath, or, for a picture
// that could not be saved, the number, caption and reason. A picture that failed
// in this run while a complete one from an earlier run is on disk shows that one
// and says that this run's try failed. Each picture opens large through its
// anchor (figure id "p<n>"), with links to the previous and the next one and back
// to its place in the grid ("#g<n>"). Pictures load lazily, so an album of a
// thousand pictures opens at once.
#pragma once

#include <string>
#include <string_view>

#include "article/article_record.h"

namespace yj {

inline constexpr const char* kAlbumFileName = "index.html";

std::string AlbumHtml(const ArticleRecord& article);

// `text` with &, <, >, " and ' written as entities (for text and for quoted
// attribute values alike); bytes that are no valid UTF-8 become U+FFFD.
std::string HtmlEscape(std::string_view text);

// True for an "http://" or "https://" address (any letter case): the only ones
// the album links to.
bool IsWebAddress(std::string_view address);

}  // namespace yj
