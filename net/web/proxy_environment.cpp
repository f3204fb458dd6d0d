/*
 * Works out, without connecting, which proxy libcurl would use for a URL. ProxyFor reads the
 * scheme and host through libcurl's URL parser, then asks NoProxyCovers whether no_proxy exempts
 * the host. NoProxyCovers splits the list and hands each entry to EntryCovers, which matches names
 * by dot-bounded suffix and addresses by bit prefix. Only after that are settings and the proxy
 * variables tried in turn.
 */
#include "net/web/proxy_environment.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "text/text_operations.h"

namespace yj {
namespace {

// An unset variable and one set to an empty value both give "", so callers treat them alike.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Scheme and host of `url` as libcurl reads them ("http" when none is given).
bool SchemeAndHost(std::string_view url, std::string& scheme, std::string& host) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed) return false;
  const std::string text(url);
  if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(),
                   CURLU_GUESS_SCHEME | CURLU_ALLOW_SPACE) != CURLUE_OK) {
    return false;
  }
  char* part = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK) return false;
  scheme = LowerAscii(part);
  curl_free(part);
  if (curl_url_get(parsed.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK) return false;
  host = LowerAscii(part);
  curl_free(part);
  // Brackets come off an IPv6 host, so "[::1]" becomes "::1", which AddressBytes can then read.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return true;
}

// An IPv4 or IPv6 address as bytes; empty when `text` is no address.
std::string AddressBytes(const std::string& text) {
  unsigned char bytes[16];
  if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return std::string(bytes, bytes + 4);
  if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) return std::string(bytes, bytes + 16);
  return {};
}

bool SamePrefix(const std::string& a, const std::string& b, size_t bits) {
  if (a.size() != b.size() || bits > a.size() * 8) return false;
  for (size_t i = 0; i < bits; ++i) {
    const int shift = 7 - static_cast<int>(i % 8);
    if (((a[i / 8] >> shift) & 1) != ((b[i / 8] >> shift) & 1)) return false;
  }
  return true;
}

bool EntryCovers(std::string entry, const std::string& host) {
  const std::string hostAddress = AddressBytes(host);
  if (!hostAddress.empty()) {
    size_t bits = hostAddress.size() * 8;
    if (const size_t slash = entry.find('/'); slash != std::string::npos) {
      bits = static_cast<size_t>(std::atoi(entry.c_str() + slash + 1));
      entry.resize(slash);
    }
    const std::string entryAddress = AddressBytes(entry);
    return !entryAddress.empty() && SamePrefix(hostAddress, entryAddress, bits);
  }
  // A name entry covers the host itself or any subdomain. "example.com" or ".example.com" covers
  // "a.example.com" but not "badexample.com", since the byte before the suffix must be a dot.
  // Trailing dots are ignored on both sides.
  if (!entry.empty() && entry.front() == '.') entry.erase(0, 1);
  std::string name = host;
  if (!name.empty() && name.back() == '.') name.pop_back();
  if (!entry.empty() && entry.back() == '.') entry.pop_back();
  if (entry.empty()) return false;
  if (name == entry) return true;
  return name.size() > entry.size() && name.ends_with(entry) &&
         name[name.size() - entry.size() - 1] == '.';
}

}  // namespace

bool NoProxyCovers(std::string_view noProxy, std::string_view host) {
  const std::string wanted = LowerAscii(host);
  size_t at = 0;
  while (at < noProxy.size()) {
    // Entries split at commas or spaces; "a, b" yields an empty entry between them, which is
    // skipped.
    size_t end = noProxy.find_first_of(", ", at);
    if (end == std::string_view::npos) end = noProxy.size();
    const std::string entry = LowerAscii(noProxy.substr(at, end - at));
    at = end + 1;
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (EntryCovers(entry, wanted)) return true;
  }
  return false;
}

std::string ProxyFor(const NetworkSettings& settings, std::string_view url) {
  std::string scheme;
  std::string host;
  if (!SchemeAndHost(url, scheme, host)) return {};
  std::string noProxy = Environment("no_proxy");
  if (noProxy.empty()) noProxy = Environment("NO_PROXY");
  if (NoProxyCovers(noProxy, host)) return {};
  // settings.proxy outranks every environment variable, but a host named in no_proxy still goes
  // direct.
  if (!settings.proxy.empty()) return settings.proxy;

  // "HTTP_PROXY" may be set by a web server for a CGI program: curl never reads it.
  std::string proxy = Environment((scheme + "_proxy").c_str());
  if (proxy.empty() && scheme != "http") {
    std::string upper = scheme + "_PROXY";
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    proxy = Environment(upper.c_str());
  }
  if (proxy.empty()) proxy = Environment("all_proxy");
  if (proxy.empty()) proxy = Environment("ALL_PROXY");
  return proxy;
}

}  // namespace yj
