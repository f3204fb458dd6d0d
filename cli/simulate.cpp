/*
 * Runs the --simulate path. It checks that the address contains the site domain, reads the article
 * from its page, and prints the title, author, music and each picture's number, caption and
 * address, writing no file. Every page text passes TerminalSafe before printing. Failed stamps
 * kExitBadAddress and a reason on the outcome built so far.
 */
#include "cli/simulate.h"

#include "cli/options.h"
#include "cli/terminal_text.h"
#include "harvest/read_article.h"
#include "program/program.h"

namespace yj {
namespace {

void PrintLine(const ArticleSettings& settings, const std::string& utf8) {
  // With quiet set nothing is printed, but the outcome is still filled in the same way.
  if (settings.quiet) return;
  std::fprintf(settings.out, "%s\n", utf8.c_str());
  std::fflush(settings.out);
}

ArticleOutcome Failed(ArticleOutcome outcome, const std::string& why) {
  outcome.status = kExitBadAddress;
  outcome.failure = why;
  return outcome;
}

}  // namespace

ArticleOutcome SimulateArticle(const std::string& address, const ArticleSettings& settings) {
  ArticleOutcome outcome;
  outcome.address = address;
  // The same test a Start makes: the domain's exact bytes somewhere in the address.
  const std::string siteDomain =
      settings.siteDomain.empty() ? SiteDomainSetting() : settings.siteDomain;
  if (!ContainsText(address, siteDomain)) {
    return Failed(outcome, "地址有误！地址中没有站点域名 " + siteDomain);
  }
  // ReadArticle yields either a PageFailure or an ArticleRecord, and the failure's reason is
  // appended to the message.
  auto read = ReadArticle(address, settings.network);
  if (const auto* failure = std::get_if<PageFailure>(&read)) {
    return Failed(outcome, "地址无效！ " + failure->reason);
  }
  outcome.article = std::get<ArticleRecord>(std::move(read));

  const ArticleRecord& article = outcome.article;
  PrintLine(settings, "标题：" + TerminalSafe(article.title));
  PrintLine(settings, "作者：" + TerminalSafe(article.author));
  PrintLine(settings, "音乐：" + TerminalSafe(article.music));
  for (const PictureRecord& picture : article.pictures) {
    PrintLine(settings,
              "  " + std::to_string(picture.number) + "  " + TerminalSafe(picture.caption));
    PrintLine(settings, "     " + TerminalSafe(picture.address));
  }
  // The header lines are printed before this check, so a page without pictures prints them and
  // then fails, with outcome.article still holding what was read.
  if (article.pictures.empty()) return Failed(outcome, "地址无效！ 页面中没有图片");
  if (article.pictureListCut) {
    PrintLine(settings, "页面过大，图片列表可能不完整：只读出了前" +
                            std::to_string(article.pictures.size()) + "个图片");
  }
  outcome.status = kExitAllSaved;
  return outcome;
}

}  // namespace yj
