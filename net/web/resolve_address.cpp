#include "net/web/resolve_address.h"

#include <curl/curl.h>

#include <memory>

#include "net/download/picture_address.h"

namespace yj {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

}  // namespace

std::string ResolveAddress(std::string_view base, std::string_view reference) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return {};
  // A browser sends what lies outside ASCII as percent-encoded UTF-8; the page's
  // bytes are GBK, so they are encoded here, where it is still known.
  const std::string baseText = EncodeAddressForWire(std::string(base));
  const std::string referenceText = EncodeAddressForWire(std::string(reference));
  // Spaces are taken as they stand (a page may hold them); the transfer encodes them.
  constexpr unsigned int kFlags = CURLU_ALLOW_SPACE;
  if (curl_url_set(url.get(), CURLUPART_URL, baseText.c_str(), kFlags) != CURLUE_OK) return {};
  if (curl_url_set(url.get(), CURLUPART_URL, referenceText.c_str(), kFlags) != CURLUE_OK) {
    return {};
  }
  char* resolved = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK) return {};
  std::string result(resolved);
  curl_free(resolved);
  return result;
}

}  // namespace yj
