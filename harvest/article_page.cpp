#include "harvest/article_page.h"

#include "text/character_references.h"
#include "text/regex_object.h"
#include "text/text_helpers.h"

namespace yj {
namespace {

// Where the values stand on an article page. The "\r" bytes must be on the page.
constexpr const char* kTitlePattern = "<title>(.+)</title>\r";
constexpr const char* kPicturePattern =
    "style=\"display:none\" photo='(.+?jpg)'.+?[\\s\\S]*?class=\"articleContent-text text "
    "text-font\" style=.+?>(.+)</div>";
constexpr std::string_view kAuthorStart = "\"juxauthor\">";
constexpr std::string_view kAuthorEnd = "</span>";
constexpr std::string_view kMusicStart = "title=\"背景音乐\" target=\"_blank\">";
constexpr std::string_view kMusicEnd = "</a></div>\r";
constexpr std::string_view kLineBreakTag = "<br>";

}  // namespace

ArticlePage ReadArticlePage(std::string_view page) {
  ArticlePage article;
  RegexObject regex;
  regex.Search(kTitlePattern, page);
  article.title = DecodeCharacterReferences(regex.SubMatchText(1, 1));
  if (article.title.empty()) return article;
  article.author = DecodeCharacterReferences(TextBetween(page, kAuthorStart, kAuthorEnd));
  article.music = DecodeCharacterReferences(TextBetween(page, kMusicStart, kMusicEnd));

  regex.Search(kPicturePattern, page);
  article.pictureListCut = regex.LimitHit();
  const int count = regex.MatchCount();
  article.pictures.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    // The tag is replaced before the references are decoded, so a caption
    // that writes "&lt;br&gt;" keeps it as text.
    const std::string caption =
        ReplaceMany(regex.SubMatchText(i, 2), std::nullopt, 0, false, kLineBreakTag, " ");
    article.pictures.push_back(
        {DecodeCharacterReferences(regex.SubMatchText(i, 1)), DecodeCharacterReferences(caption)});
  }
  return article;
}

}  // namespace yj
