// The HTTP client under WebRequest: one HTTP/1.1 exchange through libcurl.
//
// What it guarantees: the agent text as User-Agent; the caller's header lines
// sent unchanged and no other header of its own besides Host, Content-Length
// and, for http addresses through a proxy, the proxy's needs (no Accept of its
// own when the lines give one, no Accept-Encoding, no "Expect: 100-continue",
// no Content-Type of its own); an optional proxy of the caller's for http
// addresses, else the program's proxy or the environment's (http_proxy,
// https_proxy, all_proxy, no_proxy, as libcurl reads them); TLS with
// certificate and host name checks for https (trusting the CAs the network
// settings, SSL_CERT_FILE or SSL_CERT_DIR name, else the system's); redirects
// followed by the client itself unless told otherwise (at most 10, http to
// https included, https to plain http refused); a
// process-wide cookie store shared safely by all threads, or none at all; the
// body read to its end; and the status line and header lines of the final
// answer, each ended by CR LF. Nothing is cached.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "net/download/network_settings.h"
#include "net/web/web_request.h"
#include "text/text_operations.h"

namespace yj {

// Limits of every exchange. The program keeps the defaults; tests shorten the
// waits, lower the body limit or trust a certificate of their own.
struct HttpSettings {
  long connectTimeoutSeconds = 60;  // to set up the connection (TLS included)
  long stallTimeoutSeconds = 60;    // no byte at all for this long ends the exchange
  long maxBodyBytes = kMaxBodyBytes;
  std::string caFile;  // PEM certificates to trust instead of the system store; empty: the system's
};

HttpSettings GetHttpSettings();
// Process-wide; takes effect for exchanges started afterwards.
void SetHttpSettings(const HttpSettings& settings);

struct HttpCall {
  std::string url;    // "http://host[:port]/path" or "https://…", path already percent-encoded
  bool post = false;  // verb POST, else GET
  bool sendBody = false;  // a body (possibly empty) follows the header block, with Content-Length
  std::string body;
  std::string userAgent;
  std::vector<std::string> headerLines;  // "Name: value" each, without CR LF
  std::optional<std::string> proxy;      // "host:port", used for http urls only; empty: none
  NetworkSettings network;               // the program's proxy and trusted CAs
  bool useCookieStore = true;            // false: no cookie is sent from or kept in the store
  bool followRedirects = true;
};

enum class HttpOutcome {
  kNotConnected,  // no connection was made (bad address, no such host, refused, time-out)
  kFailed,        // no usable answer: TLS refused, nothing or only part of a header block
                  // came, the body passed the size limit, too many redirects, or a
                  // redirect target could not be reached
  kBrokenOff,     // the header block came, the body broke off part-way (what came is kept)
  kComplete,      // header block and whole body
};

struct HttpAnswer {
  HttpOutcome outcome = HttpOutcome::kNotConnected;
  std::string body;         // empty unless kBrokenOff or kComplete
  std::string headerBlock;  // status line and header lines of the final answer, each ended by CR LF
  int status = 0;           // of the final answer; 0 when none came
  std::string reasonPhrase;
  std::string finalUrl;  // the address of the final answer, after redirects
  std::string reason;    // why the exchange failed or broke off; empty when complete
};

HttpAnswer PerformHttp(const HttpCall& call);

}  // namespace yj
