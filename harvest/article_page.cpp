#include "harvest/article_page.h"

#include <algorithm>

#include "text/codepage.h"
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
constexpr std::string_view kMusicStartUtf8 = "title=\"背景音乐\" target=\"_blank\">";
constexpr std::string_view kMusicEnd = "</a></div>\r";
constexpr std::string_view kLineBreakTag = "<br>";

const std::string kMusicStart = Utf8ToGbkText(kMusicStartUtf8);

bool SameIgnoringAsciiCase(char a, char b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return lower(a) == lower(b);
}

// A plain byte search with the ASCII letters folded. On UTF-8 every byte of a
// multi-byte character is 0x80 or above, so an ASCII marker can only match
// where whole characters stand.
size_t FindBytes(std::string_view subject, std::string_view part, size_t from) {
  if (from > subject.size()) return std::string_view::npos;
  const auto found = std::search(subject.begin() + static_cast<long>(from), subject.end(),
                                 part.begin(), part.end(), SameIgnoringAsciiCase);
  return found == subject.end() ? std::string_view::npos
                                : static_cast<size_t>(found - subject.begin());
}

std::string BetweenUtf8(std::string_view subject, std::string_view start, std::string_view end) {
  const size_t from = FindBytes(subject, start, 0);
  if (from == std::string_view::npos) return {};
  const size_t valueStart = from + start.size();
  const size_t to = FindBytes(subject, end, valueStart);
  if (to == std::string_view::npos) return {};
  return std::string(subject.substr(valueStart, to - valueStart));
}

std::string ReplaceLineBreaksUtf8(std::string_view caption) {
  std::string result;
  size_t from = 0;
  for (size_t found; (found = FindBytes(caption, kLineBreakTag, from)) != std::string_view::npos;) {
    result.append(caption.substr(from, found - from));
    result += ' ';
    from = found + kLineBreakTag.size();
  }
  result.append(caption.substr(from));
  return result;
}

// Both readings share the patterns; `utf8` picks the search and the texts.
ArticlePage Read(std::string_view page, bool utf8) {
  ArticlePage article;
  RegexObject regex;
  const auto search = [&](const char* pattern) {
    if (utf8) {
      regex.SearchUtf8(pattern, page);
    } else {
      regex.Search(pattern, page);
    }
  };
  const auto group = [&](int match, int index) {
    return utf8 ? regex.SubMatchUtf8(match, index) : regex.SubMatchText(match, index);
  };

  search(kTitlePattern);
  article.title = group(1, 1);
  if (article.title.empty()) return article;
  if (utf8) {
    article.author = BetweenUtf8(page, kAuthorStart, kAuthorEnd);
    article.music = BetweenUtf8(page, kMusicStartUtf8, kMusicEnd);
  } else {
    article.author = TextBetween(page, kAuthorStart, kAuthorEnd);
    article.music = TextBetween(page, kMusicStart, kMusicEnd);
  }

  search(kPicturePattern);
  article.pictureListCut = regex.LimitHit();
  const int count = regex.MatchCount();
  article.pictures.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    const std::string caption = group(i, 2);
    article.pictures.push_back(
        {group(i, 1), utf8 ? ReplaceLineBreaksUtf8(caption)
                           : ReplaceMany(caption, std::nullopt, 0, false, kLineBreakTag, " ")});
  }
  return article;
}

}  // namespace

ArticlePage ReadArticlePage(const std::string& page) {
  return Read(page, false);
}

ArticlePage ReadArticlePageUtf8(std::string_view page) {
  return Read(page, true);
}

}  // namespace yj
