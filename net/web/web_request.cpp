#include "net/web/web_request.h"

#include "net/download/failure_reason.h"
#include "net/download/web_address.h"
#include "net/web/address.h"
#include "net/web/bracketed_host.h"
#include "net/web/cookies.h"
#include "net/web/curl_support.h"
#include "net/web/http_client.h"
#include "text/page_charset.h"
#include "text/text_helpers.h"

namespace yj {
namespace {

constexpr size_t kHeaderBufferBytes = 5000;  // the header block plus its ending zero byte

bool IsSecureAddress(std::string_view address) {
  return LowerAscii(address.substr(0, 5)) == "https";
}

// Adds the lines the request always carries to the caller's header text; every
// test is case-sensitive and every added line is preceded by CR LF.
std::string CompleteHeaderText(std::string headers, const std::string& address,
                               const std::string* cookies) {
  if (!ContainsText(headers, "Referer:")) {
    headers += (headers.empty() ? "Referer: " : "\r\nReferer: ") + address;
  }
  if (!ContainsText(headers, "Accept:")) headers += "\r\nAccept: */*";
  if (!ContainsText(headers, "Accept-Language:")) headers += "\r\nAccept-Language: zh-cn";
  if (!ContainsText(headers, "Content-Type:")) {
    headers += "\r\nContent-Type: application/x-www-form-urlencoded";
  }
  if (cookies != nullptr && !cookies->empty()) headers += "\r\nCookie: " + *cookies;
  return headers;
}

std::string AgentFor(const std::string& headers) {
  if (!ContainsText(headers, "User-Agent:", true)) return kDefaultUserAgent;
  std::string agent = TrimSpaces(TextBetween(headers, "User-Agent:", "\r\n"));
  if (agent.empty()) agent = ValueAfterColon(headers);
  return agent;
}

// The pair of a Set-Cookie value: the text before its first ";", trimmed.
std::string CookiePair(std::string_view value) {
  const size_t semicolon = value.find(';');
  return TrimSpaces(value.substr(0, semicolon));
}

// What one call reads beside the caller's parameters.
struct Context {
  NetworkSettings network;
  WebRequestReport* report = nullptr;
};

std::string Request(const std::string& typedAddress, int method, const std::string& postText,
                    std::string* cookies, std::string* returnedCookies, std::string* extraHeaders,
                    std::string* redirectAddress, bool noRedirect, std::string* postBytes,
                    const std::optional<std::string>& proxy, std::string* responseHeaders,
                    int followUps, const Context& context) {
  // The address as typed (UTF-8, maybe without scheme) in the form a browser
  // sends; the host, port, path and Referer line are all taken from that form.
  const std::string address = EncodeAddress(typedAddress);
  if (address.empty()) {
    if (context.report != nullptr) context.report->reason = ReasonBadAddress();
    return {};
  }
  const std::string givenHeaders = extraHeaders != nullptr ? *extraHeaders : std::string();
  const bool secure = IsSecureAddress(address);
  const std::optional<BracketedHost> bracketed = BracketedHostOf(address);
  const int port = bracketed ? bracketed->port : PortFromAddress(address);
  // No connection can be made to a port outside 1 to 65535: fail as a failed
  // connect does, with every parameter as it was.
  if (port < 1 || port > 65535) {
    if (context.report != nullptr) context.report->reason = ReasonBadAddress();
    return {};
  }
  const std::string host = bracketed ? bracketed->host : HostFromAddress(address);
  const std::string path = PathFromAddress(address);

  HttpCall call;
  call.url = (secure ? "https://" : "http://") + host;
  if (port != (secure ? 443 : 80)) call.url += ":" + IntegerToText(port);
  call.url += path;
  call.post = method == 1;
  call.userAgent = AgentFor(givenHeaders);
  call.proxy = proxy;
  call.network = context.network;
  call.useCookieStore = cookies == nullptr;
  call.followRedirects = !noRedirect;
  const std::string headerText = CompleteHeaderText(givenHeaders, address, cookies);
  call.headerLines = SplitText(headerText, "\r\n");
  call.sendBody = method != 0;
  if (call.sendBody) {
    call.body = postBytes != nullptr ? *postBytes : std::string();
    if (call.body.empty()) call.body = postText;
  }

  HttpAnswer answer = PerformHttp(call);
  if (WebRequestReport* report = context.report) {
    report->complete = answer.outcome == HttpOutcome::kComplete;
    report->status = answer.status;
    report->finalAddress = EncodeAddress(answer.finalUrl);
    report->reason = answer.reason;
    if (report->reason.empty() && (answer.status < 200 || answer.status >= 300)) {
      report->reason = ReasonHttpStatus(answer.status, answer.reasonPhrase);
    }
  }
  if (answer.outcome == HttpOutcome::kNotConnected) return {};

  if (extraHeaders != nullptr) *extraHeaders = headerText;
  if (call.sendBody && postBytes != nullptr) *postBytes = call.body;

  // A header block that did not come, or would not fit the 5000-byte buffer,
  // leaves the buffer's 5000 spaces.
  std::string rawHeaders(kHeaderBufferBytes, ' ');
  if (answer.outcome != HttpOutcome::kFailed) {
    std::string block = TextFromBytes(answer.headerBlock);
    if (block.size() < kHeaderBufferBytes) rawHeaders = std::move(block);
  }
  const std::string body = std::move(answer.body);

  // The head read as fields: only a Location field is a redirect address (not
  // Content-Location), and every Set-Cookie field, in any letter case and with
  // or without attributes, gives its name=value pair.
  const AnswerHead head = ParseAnswerHead(rawHeaders);
  std::string location = redirectAddress != nullptr ? *redirectAddress : std::string();
  std::string setCookies;
  for (const HeaderField& field : head.fields) {
    if (EqualsIgnoringCase(field.name, "Location")) location = TrimSpaces(field.value);
    if (!EqualsIgnoringCase(field.name, "Set-Cookie")) continue;
    const std::string pair = CookiePair(field.value);
    if (pair.empty()) continue;
    if (!setCookies.empty()) setCookies += "; ";
    setCookies += pair;
  }
  if (cookies != nullptr) MergeCookies(*cookies, setCookies);
  if (location.empty()) location = rawHeaders;

  if (responseHeaders != nullptr) *responseHeaders = rawHeaders;
  if (returnedCookies != nullptr) *returnedCookies = setCookies;
  if (redirectAddress != nullptr) *redirectAddress = location;

  if (TextBetween(rawHeaders, "HTTP/1.1 ", " Moved") == "301") {
    const std::string next = location + path;
    if (redirectAddress != nullptr) redirectAddress->clear();
    // A server that keeps answering 301 is not asked again without end.
    if (followUps >= kMaxMovedFollowUps) {
      if (context.report != nullptr) {
        context.report->complete = false;
        context.report->reason = ReasonTooManyRedirects();
      }
      return {};
    }
    return Request(next, method, postText, cookies, returnedCookies, extraHeaders, redirectAddress,
                   noRedirect, postBytes, proxy, responseHeaders, followUps + 1, context);
  }
  if (context.report != nullptr) context.report->charset = PageCharset(body, rawHeaders);
  return DecodePage(body, rawHeaders);
}

}  // namespace

std::string WebRequest(const std::string& address, int method, const std::string& postText,
                       std::string* cookies, std::string* returnedCookies,
                       std::string* extraHeaders, std::string* redirectAddress, bool noRedirect,
                       std::string* postBytes, const std::optional<std::string>& proxy,
                       std::string* responseHeaders) {
  return Request(address, method, postText, cookies, returnedCookies, extraHeaders, redirectAddress,
                 noRedirect, postBytes, proxy, responseHeaders, 0, Context());
}

std::string WebRequestWithReport(const std::string& address, const NetworkSettings& network,
                                 WebRequestReport& report) {
  report = WebRequestReport();
  Context context;
  context.network = network;
  context.report = &report;
  return Request(address, 0, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr, std::nullopt,
                 nullptr, 0, context);
}

std::string ValueAfterColon(std::string_view text) {
  const long colon = FindText(text, ":");
  if (colon == -1) return {};
  return TrimSpaces(text.substr(static_cast<size_t>(colon)));
}

}  // namespace yj
