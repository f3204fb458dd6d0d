#include "cli/simulate.h"

#include "cli/options.h"
#include "cli/terminal_text.h"
#include "harvest/article_page.h"
#include "harvest/fetch_page.h"
#include "harvest/page_record.h"
#include "program/program.h"
#include "text/codepage.h"

namespace yj {
namespace {

void PrintLine(const ArticleSettings& settings, const std::string& utf8) {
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
      settings.siteDomain.empty() ? SiteDomainSetting() : Utf8ToGbkText(settings.siteDomain);
  const std::string gbkAddress = Utf8ToGbkText(address);
  if (!ContainsText(gbkAddress, siteDomain)) {
    return Failed(outcome, "地址有误！地址中没有站点域名 " + GbkToUtf8(siteDomain));
  }
  const FetchedPage page = FetchPage(gbkAddress, settings.network);
  if (!page.ok) return Failed(outcome, "地址无效！ " + GbkToUtf8(page.reason));
  const ArticlePage gbk = ReadArticlePage(page.text);
  if (gbk.title.empty()) return Failed(outcome, "地址无效！ 页面中没有文章标题");
  outcome.article =
      MakeArticleRecord(address, page.finalAddress, gbk, ReadArticlePageUtf8(page.utf8));

  const ArticleRecord& article = outcome.article;
  PrintLine(settings, "标题：" + TerminalSafe(article.title));
  PrintLine(settings, "作者：" + TerminalSafe(article.author));
  PrintLine(settings, "音乐：" + TerminalSafe(article.music));
  for (const PictureRecord& picture : article.pictures) {
    PrintLine(settings,
              "  " + std::to_string(picture.number) + "  " + TerminalSafe(picture.caption));
    PrintLine(settings, "     " + TerminalSafe(picture.address));
  }
  if (article.pictures.empty()) return Failed(outcome, "地址无效！ 页面中没有图片");
  if (article.pictureListCut) {
    PrintLine(settings, "页面过大，图片列表可能不完整：只读出了前" +
                            std::to_string(article.pictures.size()) + "个图片");
  }
  outcome.status = kExitAllSaved;
  return outcome;
}

}  // namespace yj
