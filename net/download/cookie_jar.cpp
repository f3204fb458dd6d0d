/*
 * Reads browser-exported cookie text into BrowserCookie records and chooses which of them a
 * request may carry. Parse splits the text into lines, and ParseLine turns each line into a cookie
 * or drops it, so the jar keeps the surviving cookies in file order. HeaderFor reduces the URL to
 * its scheme, host and path with TargetOf, keeps the cookies that pass the secure, expiry, domain
 * and path tests, and joins them as name=value pairs. LinesFor applies only the secure and expiry
 * tests and writes the cookies back as TAB-separated lines. CombineCookies merges two "a=1; b=2"
 * texts by cookie name.
 */
#include "net/download/cookie_jar.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

namespace yj {
namespace {

// A line with this prefix is a cookie and not a comment; the prefix is stripped before the fields
// are split.
constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

// Lowers ASCII letters only; every other byte, including UTF-8, passes unchanged.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Splits at every TAB and keeps empty fields: "a\t\tb" gives three fields, and a line without a
// TAB gives one field, the whole line.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t from = 0;
  for (;;) {
    const size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
    if (tab == std::string_view::npos) return fields;
    from = tab + 1;
  }
}

std::optional<BrowserCookie> ParseLine(std::string_view line) {
  if (line.starts_with(kHttpOnlyPrefix)) {
    line.remove_prefix(kHttpOnlyPrefix.size());
  } else if (line.empty() || line.front() == '#') {
    return std::nullopt;
  }
  const std::vector<std::string_view> fields = SplitTabs(line);
  // Some exporters leave the TAB before an empty value out.
  if (fields.size() != 7 && fields.size() != 6) return std::nullopt;
  BrowserCookie cookie;
  std::string_view domain = fields[0];
  // The leading dot is dropped here; whether subdomains are reached depends on the second field
  // alone.
  if (domain.starts_with('.')) domain.remove_prefix(1);
  cookie.domain = Lower(domain);
  // Compared case-blind, so "TRUE" and "true" both count; any other text counts as false.
  cookie.includeSubdomains = Lower(fields[1]) == "true";
  cookie.path = fields[2].empty() ? "/" : std::string(fields[2]);
  cookie.secure = Lower(fields[3]) == "true";
  const std::string_view expires = fields[4];
  // The expiry must be a decimal integer that fills the whole field. An empty field or "12a" fails
  // the check further down.
  const auto [end, problem] =
      std::from_chars(expires.data(), expires.data() + expires.size(), cookie.expires);
  cookie.name = std::string(fields[5]);
  // With six fields the value stays empty.
  if (fields.size() == 7) cookie.value = std::string(fields[6]);
  if (cookie.domain.empty() || cookie.name.empty() || problem != std::errc() ||
      end != expires.data() + expires.size()) {
    return std::nullopt;
  }
  return cookie;
}

// The parts of an address a cookie is matched against.
struct RequestTarget {
  bool secure = false;
  std::string host;  // lower case, without port or brackets
  std::string path;  // "/" at least, without query or fragment
};

RequestTarget TargetOf(std::string_view url) {
  RequestTarget target;
  const size_t scheme = url.find("://");
  if (scheme != std::string_view::npos) {
    target.secure = Lower(url.substr(0, scheme)) == "https";
    url.remove_prefix(scheme + 3);
  }
  const size_t pathStart = url.find_first_of("/?#");
  std::string_view authority = url.substr(0, pathStart);
  std::string_view rest = pathStart == std::string_view::npos ? "" : url.substr(pathStart);
  // The last '@' ends the user part, so an '@' inside a password cannot end up in the host.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  if (authority.starts_with('[')) {
    // "[::1]:80" gives "::1". Without a closing ']', find returns npos, and the substring then
    // runs to the end of the authority.
    authority = authority.substr(1, authority.find(']') - 1);
  } else if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
    authority = authority.substr(0, colon);
  }
  target.host = Lower(authority);
  rest = rest.substr(0, rest.find_first_of("?#"));
  target.path = rest.empty() ? "/" : std::string(rest);
  return target;
}

// Any colon, as in IPv6 after the brackets are removed, or a host made only of digits and dots
// counts as a numeric address. An empty host also passes this test.
bool IsIpAddress(std::string_view host) {
  return host.find(':') != std::string_view::npos ||
         std::all_of(host.begin(), host.end(),
                     [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

bool DomainMatches(const BrowserCookie& cookie, const std::string& host) {
  if (host == cookie.domain) return true;
  // A cookie for "example.com" and its subdomains reaches "img.example.com", never
  // "badexample.com"; an address given by number has no subdomains.
  return cookie.includeSubdomains && !IsIpAddress(host) && host.size() > cookie.domain.size() &&
         host.ends_with(cookie.domain) && host[host.size() - cookie.domain.size() - 1] == '.';
}

// "/img" reaches "/img" and "/img/1.jpg" but not "/images".
bool PathMatches(const BrowserCookie& cookie, const std::string& path) {
  if (!path.starts_with(cookie.path)) return false;
  // A cookie path of "/img/" reaches "/img/1.jpg" through its trailing slash. A cookie path of
  // "/img" reaches it because of the '/' that follows the prefix.
  return path.size() == cookie.path.size() || cookie.path.ends_with('/') ||
         path[cookie.path.size()] == '/';
}

// An expiry of 0 never runs out. Any other expiry must be strictly later than `now`.
bool Alive(const BrowserCookie& cookie, std::time_t now) {
  return cookie.expires == 0 || cookie.expires > static_cast<int64_t>(now);
}

// "a=1" gives "a", and " b " without '=' gives "b": blanks are trimmed from both ends of the name.
std::string_view NameOf(std::string_view item) {
  const size_t equals = item.find('=');
  std::string_view name = item.substr(0, equals);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// "a=1; ;b=2" gives "a=1" and "b=2". Empty items are dropped, and trailing blanks stay in the
// item.
std::vector<std::string_view> Items(std::string_view text) {
  std::vector<std::string_view> items;
  while (!text.empty()) {
    const size_t semicolon = text.find(';');
    std::string_view item = text.substr(0, semicolon);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    if (!item.empty()) items.push_back(item);
    if (semicolon == std::string_view::npos) break;
    text.remove_prefix(semicolon + 1);
  }
  return items;
}

}  // namespace

// Each jar built here takes the next value of a process-wide counter, starting at 1. A
// default-built jar keeps 0, and copies take the id along.
CookieJar::CookieJar(std::vector<BrowserCookie> cookies) : cookies_(std::move(cookies)) {
  static std::atomic<uint64_t> made{0};
  id_ = ++made;
}

CookieJar CookieJar::Parse(std::string_view text) {
  std::vector<BrowserCookie> cookies;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Removes the CR of CRLF line ends, so files with Windows line ends parse the same.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (auto cookie = ParseLine(line)) cookies.push_back(std::move(*cookie));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return CookieJar(std::move(cookies));
}

std::string CookieJar::HeaderFor(std::string_view url, std::time_t now) const {
  const RequestTarget target = TargetOf(url);
  // The pointers point into cookies_ and are used only within this call.
  std::vector<const BrowserCookie*> matching;
  for (const BrowserCookie& cookie : cookies_) {
    if ((!cookie.secure || target.secure) && Alive(cookie, now) &&
        DomainMatches(cookie, target.host) && PathMatches(cookie, target.path)) {
      matching.push_back(&cookie);
    }
  }
  // Servers read the most specific cookie of a name first.
  std::stable_sort(matching.begin(), matching.end(),
                   [](const auto* a, const auto* b) { return a->path.size() > b->path.size(); });
  // The sort is stable, so cookies with paths of equal length keep their file order. Names are not
  // deduplicated, so two matching cookies with one name are both sent.
  std::string header;
  for (const BrowserCookie* cookie : matching) {
    if (!header.empty()) header += "; ";
    header += cookie->name + "=" + cookie->value;
  }
  return header;
}

std::vector<std::string> CookieJar::LinesFor(std::string_view url, std::time_t now) const {
  // Only the scheme is used here. Domain and path matching is left to the client on every
  // redirect.
  const bool secure = TargetOf(url).secure;
  std::vector<std::string> lines;
  for (const BrowserCookie& cookie : cookies_) {
    if ((cookie.secure && !secure) || !Alive(cookie, now)) continue;
    // The leading "." is written back when subdomains are included, so Parse reads the line back
    // to the same cookie.
    lines.push_back((cookie.includeSubdomains ? "." : "") + cookie.domain + "\t" +
                    (cookie.includeSubdomains ? "TRUE" : "FALSE") + "\t" + cookie.path + "\t" +
                    (cookie.secure ? "TRUE" : "FALSE") + "\t" + std::to_string(cookie.expires) +
                    "\t" + cookie.name + "\t" + cookie.value);
  }
  return lines;
}

std::optional<CookieJar> ReadCookieFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ignored;
  // errno is cleared first, so that a stale value is not mistaken for the reason the open failed.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  int problem = in ? 0 : errno;
  // Opening a directory can succeed as a stream, so the directory case is caught here and reported
  // as EISDIR.
  if (problem == 0 && std::filesystem::is_directory(file, ignored)) problem = EISDIR;
  std::string text;
  if (problem == 0) {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) problem = errno != 0 ? errno : EIO;
  }
  // A failed open that left errno at 0 is reported with ENOENT's text.
  if (problem != 0 || !in.is_open()) {
    error = "无法读取 Cookie 文件 " + file.string() + "：" +
            std::strerror(problem != 0 ? problem : ENOENT);
    return std::nullopt;
  }
  return CookieJar::Parse(text);
}

std::string CombineCookies(std::string_view merged, std::string_view fromFile) {
  // Only the names in `merged` block items, so duplicates within `fromFile` both pass. For
  // example, "a=1; b=2" merged with "b=9; c=3" gives "a=1; b=2; c=3".
  const std::vector<std::string_view> kept = Items(merged);
  std::string combined(merged);
  for (const std::string_view item : Items(fromFile)) {
    const bool shadowed = std::any_of(kept.begin(), kept.end(), [&](std::string_view old) {
      return NameOf(old) == NameOf(item);
    });
    if (shadowed) continue;
    if (!combined.empty()) combined += "; ";
    combined += item;
  }
  return combined;
}

}  // namespace yj
