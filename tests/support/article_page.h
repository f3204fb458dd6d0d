// Article pages in the shape of the picture site, for tests.
#pragma once

#include <string>
#include <vector>

namespace yj::test {

struct ArticlePhoto {
  std::string address;      // absolute picture address
  std::string captionUtf8;  // may hold <br> tags
};

// A UTF-8 page with CR LF line ends: title, author and music markers, and one
// hidden-image block plus caption block per photo. An empty title leaves the
// title element out; an empty author or music leaves its marker out.
inline std::string ArticlePageUtf8(const std::string& titleUtf8, const std::string& authorUtf8,
                                   const std::string& musicUtf8,
                                   const std::vector<ArticlePhoto>& photos,
                                   const std::string& lineEnd = "\r\n") {
  std::string page = "<!DOCTYPE html>" + lineEnd + "<html><head>" + lineEnd +
                     "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />" +
                     lineEnd;
  if (!titleUtf8.empty()) page += "<title>" + titleUtf8 + "</title>" + lineEnd;
  page += "</head><body>" + lineEnd;
  if (!authorUtf8.empty()) {
    page +=
        "<div class=\"author\"><span class=\"juxauthor\">" + authorUtf8 + "</span></div>" + lineEnd;
  }
  if (!musicUtf8.empty()) {
    page += "<div class=\"music\"><a href=\"/m/1\" title=\"背景音乐\" target=\"_blank\">" +
            musicUtf8 + "</a></div>" + lineEnd;
  }
  for (const auto& photo : photos) {
    page += "<div class=\"photo\">" + lineEnd +
            "<img class=\"lazy\" style=\"display:none\" photo='" + photo.address +
            "' src=\"/loading.gif\" />" + lineEnd + "<div class=\"tools\">" + lineEnd + "</div>" +
            lineEnd +
            "<div class=\"articleContent-text text text-font\" style=\"font-size:14px\">" +
            photo.captionUtf8 + "</div>" + lineEnd + "</div>" + lineEnd;
  }
  page += "</body></html>" + lineEnd;
  return page;
}

}  // namespace yj::test
