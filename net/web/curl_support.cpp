/*
 * Shared libcurl support for transfers. It runs the one-time global init and sets TLS trust and
 * proxy options on an easy handle before the transfer runs. After the transfer it checks
 * redirects, turns result codes into reason texts and tells whether a connection was made.
 */
#include "net/web/curl_support.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "net/download/failure_reason.h"
#include "net/download/web_address.h"

namespace yj {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

void EnsureCurlReady() {
  static std::once_flag once;
  // call_once runs the global init once per process, even when several threads arrive together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ApplyTrust(CURL* handle, const NetworkSettings& settings, const std::string& overrideFile) {
  // Verification is always on; VERIFYHOST 2 requires the certificate name to match the host.
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string file = overrideFile;
  std::string directory;
  // An override file replaces both settings, and the directory then stays empty.
  if (file.empty()) {
    file = settings.caFile;
    directory = settings.caDirectory;
  }
  // The environment is read only when neither setting is given.
  if (file.empty() && directory.empty()) {
    file = EnvironmentValue("SSL_CERT_FILE");
    directory = EnvironmentValue("SSL_CERT_DIR");
  }
  if (!file.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, file.c_str());
  if (!directory.empty()) curl_easy_setopt(handle, CURLOPT_CAPATH, directory.c_str());
}

void ApplyProxy(CURL* handle, const NetworkSettings& settings) {
  if (!settings.proxy.empty()) curl_easy_setopt(handle, CURLOPT_PROXY, settings.proxy.c_str());
}

bool IsInsecureRedirect(std::string_view currentUrl, std::string_view location) {
  if (!StartsWithNoCase(currentUrl, "https:")) return false;
  // The location is resolved against the current address before its scheme is read.
  const std::string target = ResolveAddress(currentUrl, location);
  return StartsWithNoCase(target, "http:");
}

std::string ReasonForCurlCode(CURLcode code, CURL* handle, const char* errorBuffer) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ReasonHostNotFound();
    case CURLE_COULDNT_CONNECT: {
      long osError = 0;
      curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &osError);
      // The system's errno for the failed connect, or ECONNREFUSED when libcurl reports none.
      return ReasonFromErrno(osError != 0 ? static_cast<int>(osError) : ECONNREFUSED);
    }
    case CURLE_OPERATION_TIMEDOUT:
      return ReasonConnectTimeout();
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return ReasonCertificate();
    case CURLE_SSL_CONNECT_ERROR:
      // OpenSSL's words for a first answer that is no TLS record: the server
      // speaks plain HTTP on this port.
      if (errorBuffer != nullptr && std::strstr(errorBuffer, "wrong version number") != nullptr) {
        return ReasonNoTls();
      }
      return ReasonTlsHandshake();
    case CURLE_TOO_MANY_REDIRECTS:
      return ReasonTooManyRedirects();
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ReasonBadAddress();
    case CURLE_WEIRD_SERVER_REPLY:
      return ReasonBadAnswer();
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2_STREAM:
      return ReasonBrokenOff();
    default:
      break;
  }
  // The rest (TLS handshake failures, proxy refusals, ...) in libcurl's own words.
  const std::string words =
      errorBuffer != nullptr && errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
  return words;
}

bool ConnectionMade(CURL* handle, bool secure) {
  curl_off_t connected = 0;
  curl_off_t handshaken = 0;
  curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
  curl_easy_getinfo(handle, CURLINFO_APPCONNECT_TIME_T, &handshaken);
  // Both times stay 0 until their step happens: a plain transfer needs a TCP connection, and a
  // secure one also a finished TLS handshake.
  return connected > 0 && (!secure || handshaken > 0);
}

}  // namespace yj
