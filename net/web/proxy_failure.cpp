#include "net/web/proxy_failure.h"

#include <curl/curl.h>

#include <memory>

namespace yj {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// The proxy read as libcurl reads it ("http" when no scheme is given); no
// spaces or other bytes that cannot stand in an address.
Url ParseProxy(std::string_view proxy) {
  Url url(curl_url());
  if (!url) return url;
  const std::string text(proxy);
  // The SOCKS schemes are no protocols of libcurl's URL parser: allowed here.
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(),
                   CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    url.reset();
  }
  return url;
}

std::string Part(const Url& url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url.get(), part, &value, 0) != CURLUE_OK || value == nullptr) return {};
  std::string text = value;
  curl_free(value);
  return text;
}

}  // namespace

std::string ProxyDisplayName(std::string_view proxy) {
  const Url url = ParseProxy(proxy);
  if (!url) {
    // Whatever it is, what stands before an "@" may be a password.
    const size_t at = proxy.rfind('@');
    return std::string(at == std::string_view::npos ? proxy : proxy.substr(at + 1));
  }
  std::string name = Part(url, CURLUPART_SCHEME) + "://" + Part(url, CURLUPART_HOST);
  const std::string port = Part(url, CURLUPART_PORT);
  if (!port.empty()) name += ":" + port;
  return name;
}

std::string ProxyFailureReason(std::string_view proxy, const std::string& reason) {
  if (proxy.empty()) return reason;
  return "代理服务器 " + ProxyDisplayName(proxy) + "：" + reason;
}

std::optional<std::string> ProxyAddressProblem(std::string_view proxy) {
  const Url url = ParseProxy(proxy);
  if (!url || Part(url, CURLUPART_HOST).empty()) return "不是代理地址：" + std::string(proxy);
  const std::string scheme = Part(url, CURLUPART_SCHEME);
  for (const char* known : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"}) {
    if (scheme == known) return std::nullopt;
  }
  return "不支持的代理类型：" + scheme;
}

}  // namespace yj
