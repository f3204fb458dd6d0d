// The closing lines of the command line: one per article and one per picture
// that could not be saved.
#pragma once

#include <string>
#include <vector>

#include "cli/article_run.h"

namespace yj {

// "[2/5] " when there are several articles, else nothing.
std::string ArticleTag(size_t index, size_t count);

// "[2/5] 西湖：已保存 4 个，已存在 1 个，失败 0 个", "[2/5] 西湖：5 个图片" for
// an article only read (--simulate), "[2/5] 西湖：已保存过" for one the download
// archive skipped, or the address and why nothing was saved.
// Page texts made safe for the terminal.
std::string SummaryLine(const ArticleOutcome& outcome, size_t index, size_t count);

// "[2/5] 3.jpg 未能保存：HTTP 404（http://…/3.jpg）" for every failed picture.
std::vector<std::string> FailedPictureLines(const ArticleOutcome& outcome, size_t index,
                                            size_t count);

}  // namespace yj
