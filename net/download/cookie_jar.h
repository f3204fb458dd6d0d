// Sign-in cookies exported from a browser (the Netscape cookies.txt format that
// browser extensions, curl and wget write), and which of them a request gets.
//
// The values are secrets of the user's accounts: nothing here prints them, and
// callers put them into request headers only.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yj {

struct BrowserCookie {
  std::string domain;  // lower case, without a leading "."
  bool includeSubdomains = false;
  std::string path = "/";
  bool secure = false;  // HTTPS only
  int64_t expires = 0;  // seconds since 1970; 0: until the browser closes (always sent)
  std::string name;
  std::string value;
};

class CookieJar {
 public:
  CookieJar() = default;
  explicit CookieJar(std::vector<BrowserCookie> cookies);

  // Tells jars apart for a store that must take each one once; copies share it.
  uint64_t id() const { return id_; }

  // The lines of a cookies.txt file: seven TAB-separated fields each; "#" lines
  // are comments except "#HttpOnly_", which marks a cookie. Lines of another
  // shape are skipped, as curl and wget skip them.
  static CookieJar Parse(std::string_view text);

  bool empty() const { return cookies_.empty(); }
  const std::vector<BrowserCookie>& cookies() const { return cookies_; }

  // "name=value; name=value" for a request of `url` ("scheme://host[:port]/path?query",
  // as sent): the cookies whose domain and path match, secure ones only for
  // https, none expired at `now`; longer paths first. Empty when none matches.
  std::string HeaderFor(std::string_view url, std::time_t now = std::time(nullptr)) const;

  // The cookies a request starting at `url` may carry, as cookies.txt lines for
  // an HTTP client's own cookie engine, which matches domain and path on every
  // redirect itself: secure ones only when `url` is https (a redirect never
  // leads from https to plain http), none expired at `now`.
  std::vector<std::string> LinesFor(std::string_view url,
                                    std::time_t now = std::time(nullptr)) const;

 private:
  std::vector<BrowserCookie> cookies_;
  uint64_t id_ = 0;
};

// Reads a cookies.txt file; nothing and `error` (UTF-8, naming the file, never
// a cookie) when it cannot be read.
std::optional<CookieJar> ReadCookieFile(const std::filesystem::path& file, std::string& error);

// `merged` (the cookie text kept from the site's answers, "a=1; b=2") followed
// by the items of `fromFile` whose names it does not hold: the site's newer
// value of a cookie wins over the exported one.
std::string CombineCookies(std::string_view merged, std::string_view fromFile);

}  // namespace yj
