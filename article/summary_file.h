// The summary file of an article: its title, author and music on the first
// line and one line per picture, in GBK, CR LF after every line.
#pragma once

#include <filesystem>

#include "article/article_record.h"
#include "text/gbk_bytes.h"

namespace yj {

// The file's bytes: no byte-order mark, no closing zero; what GBK cannot hold
// (an emoji) is written as "?".
GbkBytes SummaryBytes(const ArticleRecord& article);

// "<folder>/<folder name>.txt".
std::filesystem::path SummaryFilePath(const ArticleRecord& article);

// Writes the summary file whole (an old one stays until the new one is
// complete); 0 or the errno of the step that failed.
int WriteSummaryFile(const ArticleRecord& article);

}  // namespace yj
