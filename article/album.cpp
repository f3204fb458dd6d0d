#include "article/album.h"

#include "text/codepage.h"
#include "text/gbk_text.h"
#include "text/utf8_check.h"

namespace yj {
namespace {

constexpr const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
constexpr const char* kStyle =
    "<style>\n"
    "body{font-family:sans-serif;max-width:60em;margin:0 auto;padding:1em;color:#222;"
    "background:#fafafa}\n"
    "header p{margin:.3em 0;color:#555}\n"
    "figure{margin:2em 0}\n"
    "img{display:block;max-width:100%;height:auto}\n"
    "figcaption{margin-top:.4em}\n"
    ".number{font-weight:bold;margin-right:.6em}\n"
    ".failed{padding:1em;border:1px dashed #b00;color:#900}\n"
    "</style>\n";

std::string Caption(const PictureRecord& picture) {
  return "<figcaption><span class=\"number\">" + std::to_string(picture.number) + "</span>" +
         HtmlEscape(picture.caption) + "</figcaption>";
}

std::string Figure(const PictureRecord& picture) {
  const std::string id = "p" + std::to_string(picture.number);
  const bool onDisk = picture.state == PictureState::kSaved || picture.state == PictureState::kKept;
  if (onDisk) {
    // The file sits beside index.html; its name is ASCII ("12.jpg").
    const std::string file = picture.file.filename().string();
    return "<figure id=\"" + id + "\"><img src=\"" + HtmlEscape(file) + "\" alt=\"" +
           HtmlEscape(picture.caption) + "\" loading=\"lazy\">" + Caption(picture) + "</figure>\n";
  }
  const std::string reason =
      picture.state == PictureState::kFailed ? GbkToUtf8(picture.reason) : std::string("未下载");
  return "<figure id=\"" + id + "\" class=\"missing\"><p class=\"failed\">未能保存：" +
         HtmlEscape(reason) + "</p>" + Caption(picture) + "</figure>\n";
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
  html += kStyle;
  html += "</head>\n<body>\n<header>\n<h1>" + HtmlEscape(article.title) + "</h1>\n";
  html += "<p>拍摄作者：" + HtmlEscape(article.author) + "</p>\n";
  html += "<p>背景音乐：" + HtmlEscape(article.music) + "</p>\n";
  if (IsWebAddress(article.pageAddress)) {
    html += "<p>原文：<a href=\"" + HtmlEscape(article.pageAddress) + "\">" +
            HtmlEscape(article.pageAddress) + "</a></p>\n";
  } else {
    html += "<p>原文：" + HtmlEscape(article.pageAddress) + "</p>\n";
  }
  if (article.pictureListCut) html += "<p class=\"failed\">页面过大，图片列表可能不完整。</p>\n";
  html += "</header>\n<main>\n";
  for (const PictureRecord& picture : article.pictures) html += Figure(picture);
  html += "</main>\n</body>\n</html>\n";
  return html;
}

}  // namespace yj
