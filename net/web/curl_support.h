// What every libcurl transfer of the program shares: the one-time set-up, the
// trust store and proxy choice, the refusal of HTTPS-to-HTTP redirects, and the
// user's words for what went wrong.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

#include "net/download/answer_head.h"
#include "net/download/network_settings.h"
#include "text/text_operations.h"

namespace yj {

// Bounds on what a server may send before its body: the head of one answer,
// and the answers of one exchange (interim 1xx answers and redirects), so that
// a hostile server cannot grow memory or keep an exchange going without end.
inline constexpr size_t kMaxAnswerHeadBytes = 256 * 1024;
inline constexpr int kMaxAnswersPerExchange = 32;

// curl_global_init, once per process, before the first handle is made.
void EnsureCurlReady();

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// Peer and host verification, always. The trusted CAs: `overrideFile` when not
// empty (a test hook), else settings.caFile / caDirectory, else the variables
// SSL_CERT_FILE and SSL_CERT_DIR as curl's tool reads them, else the system's.
void ApplyTrust(CURL* handle, const NetworkSettings& settings,
                const std::string& overrideFile = {});

// settings.proxy when given; otherwise libcurl reads http_proxy, https_proxy,
// all_proxy and no_proxy (and the upper-case forms but HTTP_PROXY) itself, and with none of
// them set connects directly.
void ApplyProxy(CURL* handle, const NetworkSettings& settings);

// Whether following `location` from the answer to `currentUrl` would leave
// HTTPS for plain HTTP.
bool IsInsecureRedirect(std::string_view currentUrl, std::string_view location);

// The reason for a failed transfer that no answer explains: certificate,
// refused, time-out, no such host, ... (`errorBuffer`: CURLOPT_ERRORBUFFER).
std::string ReasonForCurlCode(CURLcode code, CURL* handle, const char* errorBuffer);

// Whether the TCP connection (and for https the TLS handshake) was made.
bool ConnectionMade(CURL* handle, bool secure);

}  // namespace yj
