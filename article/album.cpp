#include "article/album.h"

#include <fstream>
#include <vector>
#include "article/album_style.h"
#include "net/download/image_signature.h"
#include "text/text_operations.h"
#include "text/utf8_check.h"

namespace yj {
namespace {

constexpr const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

// A picture this run could not save while a picture of that name from an
// earlier run is on disk: files only get their name once complete, so one that
// starts like a picture is shown (with the word that this run's try failed).
bool EarlierPictureOnDisk(const PictureRecord& picture) {
  if (picture.state != PictureState::kFailed || picture.file.empty()) return false;
  std::ifstream file(picture.file, std::ios::binary);
  if (!file) return false;
  std::string head(kImageSignatureBytes, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(file.gcount()));
  return CheckImageSignature(head, /*atEnd=*/true) == ImageCheck::kImage;
}

std::string Caption(const PictureRecord& picture) {
  return "<figcaption><span class=\"number\">" + std::to_string(picture.number) + "</span>" +
         HtmlEscape(picture.caption) + "</figcaption>";
}

std::string Anchor(int32_t number) {
  return "#p" + std::to_string(number);
}

// The large view's links: the previous and the next picture (a dimmed word at
// either end), where this one stands, and back to its place in the grid.
std::string ViewLinks(int32_t number, int32_t previous, int32_t next, size_t count, size_t place) {
  std::string nav = "<nav class=\"view\">";
  nav += previous > 0 ? "<a href=\"" + Anchor(previous) + "\" rel=\"prev\">‹ 上一张</a>"
                      : std::string("<span>‹ 上一张</span>");
  nav +=
      "<span class=\"count\">" + std::to_string(place) + " / " + std::to_string(count) + "</span>";
  nav += "<a href=\"#g" + std::to_string(number) + "\">返回全部图片</a>";
  nav += next > 0 ? "<a href=\"" + Anchor(next) + "\" rel=\"next\">下一张 ›</a>"
                  : std::string("<span>下一张 ›</span>");
  return nav + "</nav>";
}

// What the figure shows in its link: the saved file, or why there is none.
std::string Shown(const PictureRecord& picture, bool onDisk) {
  if (onDisk) {
    // The file sits beside index.html; its name is ASCII ("12.jpg").
    const std::string file = picture.file.filename().string();
    return "<img src=\"" + HtmlEscape(file) + "\" alt=\"" + HtmlEscape(picture.caption) +
           "\" loading=\"lazy\">";
  }
  const std::string reason =
      picture.state == PictureState::kFailed ? picture.reason : std::string("未下载");
  return "<p class=\"failed\">未能保存：" + HtmlEscape(reason) + "</p>";
}

std::string Figure(const PictureRecord& picture, int32_t previous, int32_t next, size_t count,
                   size_t place) {
  const std::string number = std::to_string(picture.number);
  const bool saved = picture.state == PictureState::kSaved || picture.state == PictureState::kKept;
  const bool earlier = !saved && EarlierPictureOnDisk(picture);
  const char* kind = saved ? "" : earlier ? " class=\"earlier\"" : " class=\"missing\"";
  std::string figure = "<figure id=\"p" + number + "\"" + kind + "><span class=\"spot\" id=\"g" +
                       number + "\"></span>";
  figure += "<a class=\"open\" href=\"" + Anchor(picture.number) + "\">" +
            Shown(picture, saved || earlier) + "</a>";
  if (earlier) {
    figure += "<p class=\"note\">本次未能重新下载：" + HtmlEscape(picture.reason) +
              "；显示的是以前保存的图片</p>";
  }
  figure += Caption(picture) + ViewLinks(picture.number, previous, next, count, place);
  return figure + "</figure>\n";
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
  return EscapeUtf8(text, [](char character, std::string& html) {
    switch (character) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        html += character;
    }
  });
}

bool IsWebAddress(std::string_view address) {
  const auto startsWith = [&](std::string_view scheme) {
    return address.size() > scheme.size() &&
           EqualsIgnoringCase(address.substr(0, scheme.size()), scheme);
  };
  return startsWith("http://") || startsWith("https://");
}

std::string AlbumHtml(const ArticleRecord& article) {
  std::string html = kHead;
  html += "<title>" + HtmlEscape(article.title) + "</title>\n";
  html += kAlbumStyle;
  html += "</head>\n<body>\n<header>\n<h1>" + HtmlEscape(article.title) + "</h1>\n";
  html += "<p>拍摄作者：" + HtmlEscape(article.author) + "</p>\n";
  html += "<p>背景音乐：" + HtmlEscape(article.music) + "</p>\n";
  if (IsWebAddress(article.pageAddress)) {
    html += "<p>原文：<a href=\"" + HtmlEscape(article.pageAddress) + "\">" +
            HtmlEscape(article.pageAddress) + "</a></p>\n";
  } else {
    html += "<p>原文：" + HtmlEscape(article.pageAddress) + "</p>\n";
  }
  if (article.pictureListCut) {
    html += "<p class=\"failed warning\">页面过大，图片列表可能不完整。</p>\n";
  }
  html += "</header>\n<main class=\"grid\">\n";
  const std::vector<PictureRecord>& pictures = article.pictures;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int32_t previous = i > 0 ? pictures[i - 1].number : 0;
    const int32_t next = i + 1 < pictures.size() ? pictures[i + 1].number : 0;
    html += Figure(pictures[i], previous, next, pictures.size(), i + 1);
  }
  html += "</main>\n</body>\n</html>\n";
  return html;
}

}  // namespace yj
