// --simulate: the article as the page gives it, without a folder or a download.
#pragma once

#include <string>

#include "cli/article_run.h"

namespace yj {

// Fetches the page of `address` (UTF-8), reads the article out of it and
// prints the title, author, music and every picture's number, caption and
// address. Writes no file. Status kExitAllSaved when the article has pictures,
// kExitBadAddress otherwise (refused address, page not had, no title, no
// pictures); `article` holds what was read.
ArticleOutcome SimulateArticle(const std::string& address, const ArticleSettings& settings);

}  // namespace yj
