#include "net/web/cookie_engine.h"

#include <string>

namespace yj {

void LoadUserCookies(CURL* handle, const NetworkSettings& settings, std::string_view url) {
  if (!settings.cookies || settings.cookies->empty()) return;
  // An empty file name switches the engine on without reading a file.
  curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
  for (const std::string& line : settings.cookies->LinesFor(url)) {
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, line.c_str());
  }
}

}  // namespace yj
