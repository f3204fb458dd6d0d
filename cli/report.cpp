/*
 * Builds the terminal's closing report lines for each article: one summary line, plus one line for
 * each failed picture. Both functions begin their lines with the same ArticleTag and pass every
 * page-derived text through TerminalSafe.
 */
#include "cli/report.h"

#include "cli/terminal_text.h"

namespace yj {

std::string ArticleTag(size_t index, size_t count) {
  if (count <= 1) return {};
  // The index is zero-based but shown counting from one, so index 1 of 5 gives "[2/5] ".
  return "[" + std::to_string(index + 1) + "/" + std::to_string(count) + "] ";
}

std::string SummaryLine(const ArticleOutcome& outcome, size_t index, size_t count) {
  const std::string tag = ArticleTag(index, count);
  // A failure takes precedence over the other outcomes, and only the address can be shown for it.
  if (!outcome.failure.empty()) {
    return tag + TerminalSafe(outcome.address) + "：" + TerminalSafe(outcome.failure);
  }
  // When the page gave no title, the address stands in for it.
  const std::string& title =
      outcome.article.title.empty() ? outcome.address : outcome.article.title;
  if (outcome.savedBefore) return tag + TerminalSafe(title) + "：已保存过";
  // This is checked after savedBefore, so an article skipped by the archive is never reported as
  // only read.
  if (!outcome.ran) {  // read, not saved (--simulate)
    return tag + TerminalSafe(title) + "：" + std::to_string(outcome.article.pictures.size()) +
           " 个图片";
  }
  return tag + TerminalSafe(title) + "：已保存 " + std::to_string(outcome.saved) + " 个，已存在 " +
         std::to_string(outcome.kept) + " 个，失败 " + std::to_string(outcome.failed) + " 个";
}

std::vector<std::string> FailedPictureLines(const ArticleOutcome& outcome, size_t index,
                                            size_t count) {
  std::vector<std::string> lines;
  for (const PictureRecord& picture : outcome.article.pictures) {
    if (picture.state != PictureState::kFailed) continue;
    lines.push_back(ArticleTag(index, count) + std::to_string(picture.number) + ".jpg 未能保存：" +
                    TerminalSafe(picture.reason) + "（" + TerminalSafe(picture.address) + "）");
  }
  return lines;
}

}  // namespace yj
