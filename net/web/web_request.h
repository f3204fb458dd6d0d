// One HTTP or HTTPS request, returning the body of the final answer.
//
// The body comes back as UTF-8, decoded once by the character set the answer or
// the page declares (DecodePage: byte-order mark, Content-Type, meta element;
// without a declaration UTF-8 when "utf-8" starts within its first 499 bytes or
// stands in the header block, else GBK). A 301 answer is followed by a request
// of our own to the Location value plus this request's path, at most
// kMaxMovedFollowUps times.
#pragma once

#include <optional>
#include <string>

#include "net/download/network_settings.h"

#include "text/text_operations.h"

namespace yj {

inline constexpr const char* kDefaultUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; ZQ4MX; .NET CLR 2.0.50727; .NET CLR "
    "3.0.04506.648; .NET CLR 3.5.21022)";
inline constexpr int kMaxMovedFollowUps = 10;
inline constexpr long kMaxBodyBytes = 64L * 1024 * 1024;

// Pointer parameters are in/out or out variables of the caller; nullptr leaves
// them out. A non-null `cookies` (even pointing at an empty text) switches the
// HTTP layer's own cookie store off for this request and receives the merged
// cookies afterwards. A present, non-empty `proxy` ("host:port") carries the
// requests for http addresses; other requests take the program's proxy or the
// environment's (http_proxy, https_proxy, all_proxy, no_proxy), else go direct.
//
// Failures give an empty buffer. When no connection could be made (no such host,
// refused, a port outside 1 to 65535, time-out) no parameter has changed; when
// the answer failed later (TLS refused, no or oversized header block, a body
// beyond kMaxBodyBytes) the header text is 5000 spaces.
std::string WebRequest(const std::string& address, int method = 0, const std::string& postText = {},
                       std::string* cookies = nullptr, std::string* returnedCookies = nullptr,
                       std::string* extraHeaders = nullptr, std::string* redirectAddress = nullptr,
                       bool noRedirect = false, std::string* postBytes = nullptr,
                       const std::optional<std::string>& proxy = std::nullopt,
                       std::string* responseHeaders = nullptr);

// What a request learnt besides its body, for a caller that tells the user why
// it failed and reads relative addresses against the final one.
struct WebRequestReport {
  bool complete = false;     // an answer with its whole body came
  int status = 0;            // of the final answer; 0 when none came
  std::string finalAddress;  // after redirects (and 301 follow-ups)
  std::string reason;        // why no complete 2xx answer came; empty otherwise
  std::string charset;       // the body was decoded from ("UTF-8", "GB18030", ...)
};

// The default GET of WebRequest under the program's network settings, with a report.
std::string WebRequestWithReport(const std::string& address, const NetworkSettings& network,
                                 WebRequestReport& report);

// The text after the first ":", trimmed of ASCII and ideographic spaces; empty without ":".
std::string ValueAfterColon(std::string_view text);

}  // namespace yj
