#include "net/web/http_client.h"

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "net/download/failure_reason.h"
#include "net/web/cookie_engine.h"
#include "net/web/curl_support.h"
#include "net/web/proxy_environment.h"
#include "net/web/proxy_failure.h"

namespace yj {
namespace {

constexpr long kMaxRedirects = 10;

std::mutex settingsMutex;
HttpSettings& SettingsLocked() {
  static HttpSettings* settings = new HttpSettings;  // kept to the very end, like Process()
  return *settings;
}

// The process-wide state of libcurl: its one-time set-up and the cookie store
// that all exchanges using the store share, each kind of shared data behind a
// mutex of its own. Kept for the whole run of the program.
struct CurlProcess {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  // The user's cookie files the store has taken, each once per kind of start
  // (plain, secure): loading one again would overwrite newer values the site set.
  std::mutex jarsMutex;
  std::set<std::pair<uint64_t, bool>> loadedJars;
};

bool FirstLoad(CurlProcess& process, const NetworkSettings& network, const std::string& url) {
  if (!network.cookies || network.cookies->empty()) return false;
  std::lock_guard lock(process.jarsMutex);
  return process.loadedJars.emplace(network.cookies->id(), url.starts_with("https:")).second;
}

void LockShared(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<CurlProcess*>(user)->locks.at(static_cast<size_t>(data)).lock();
}

void UnlockShared(CURL*, curl_lock_data data, void* user) {
  static_cast<CurlProcess*>(user)->locks.at(static_cast<size_t>(data)).unlock();
}

// Made once, by the first exchange on any thread, and never destroyed: worker
// threads may still be inside an exchange while the program ends.
CurlProcess& Process() {
  static std::once_flag once;
  static CurlProcess* process = nullptr;
  std::call_once(once, [] {
    EnsureCurlReady();
    process = new CurlProcess;
    process->share = curl_share_init();
    if (process->share != nullptr) {
      curl_share_setopt(process->share, CURLSHOPT_LOCKFUNC, LockShared);
      curl_share_setopt(process->share, CURLSHOPT_UNLOCKFUNC, UnlockShared);
      curl_share_setopt(process->share, CURLSHOPT_USERDATA, process);
      curl_share_setopt(process->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
  });
  return *process;
}

// What the callbacks gather during one exchange.
struct Exchange {
  CURL* handle = nullptr;
  bool followRedirects = true;
  long maxBodyBytes = 0;
  std::string body;
  std::string headers;
  bool headersDone = false;       // the blank line of the current answer has come
  bool sawAnswer = false;         // some status line has come
  int status = 0;                 // of the current answer
  bool redirecting = false;       // the current answer is a redirect with a Location line
  bool insecureRedirect = false;  // it would lead from https to plain http
  bool tooLarge = false;
  bool headTooLarge = false;  // an answer's head, or the number of answers, passed its bound
  int answers = 0;
  bool stalled = false;
  // Stall watch: the time of the last byte that moved either way.
  std::chrono::steady_clock::duration stallLimit{};
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;
};

// Called by curl about once a second at the least, also while nothing moves.
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto& exchange = *static_cast<Exchange*>(user);
  const auto now = std::chrono::steady_clock::now();
  if (downloaded != exchange.lastDown || uploaded != exchange.lastUp) {
    exchange.lastDown = downloaded;
    exchange.lastUp = uploaded;
    exchange.lastActivity = now;
  }
  if (now - exchange.lastActivity < exchange.stallLimit) return 0;
  exchange.stalled = true;
  return 1;  // ends the transfer with CURLE_ABORTED_BY_CALLBACK
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const size_t total = size * count;
  exchange.lastActivity = std::chrono::steady_clock::now();
  std::string_view line(data, total);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new answer begins (after a redirect or an interim 1xx answer): only the
    // final answer's header block and body count.
    if (++exchange.answers > kMaxAnswersPerExchange) {
      exchange.headTooLarge = true;
      return 0;
    }
    exchange.headers.clear();
    exchange.body.clear();
    exchange.headersDone = false;
    exchange.sawAnswer = true;
    exchange.redirecting = false;
    const size_t space = line.find(' ');
    exchange.status = space == std::string_view::npos
                          ? 0
                          : std::atoi(std::string(line.substr(space + 1)).c_str());
  } else if (exchange.headersDone) {
    return total;  // trailer lines after a chunked body
  } else if (exchange.status / 100 == 3 && exchange.status != 304 &&
             EqualsIgnoringCase(line.substr(0, 9), "location:")) {
    exchange.redirecting = true;
    char* current = nullptr;
    curl_easy_getinfo(exchange.handle, CURLINFO_EFFECTIVE_URL, &current);
    if (exchange.followRedirects && current != nullptr &&
        IsInsecureRedirect(current, TrimSpaces(line.substr(9)))) {
      exchange.insecureRedirect = true;
      return 0;  // ends the exchange with CURLE_WRITE_ERROR
    }
  }
  if (line.empty()) {
    exchange.headersDone = true;
    return total;
  }
  exchange.headers.append(line);
  exchange.headers.append("\r\n");
  if (exchange.headers.size() > kMaxAnswerHeadBytes) {
    exchange.headTooLarge = true;
    return 0;
  }
  return total;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const size_t total = size * count;
  if (exchange.body.size() + total > static_cast<size_t>(exchange.maxBodyBytes)) {
    exchange.tooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  exchange.lastActivity = std::chrono::steady_clock::now();
  exchange.body.append(data, total);
  return total;
}

// A header line as curl must be given it to send it unchanged: curl drops a
// line "Name:" with nothing after the colon, but sends "Name;" as "Name:".
std::string CurlHeaderLine(const std::string& line) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return line;
  if (line.find_first_not_of(" \t", colon + 1) != std::string::npos) return line;
  return line.substr(0, colon) + ";";
}

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool NeverConnected(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return true;
    default:
      return false;
  }
}

// Whether a connection (TCP, or to the proxy) was made before the exchange ended.
bool Connected(CURL* handle) {
  curl_off_t connectTime = 0;
  return curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK &&
         connectTime > 0;
}

// Why an exchange did not complete, in the user's words; a failure on the way
// to the proxy (`proxy`: the one in use, empty for none) names the proxy.
std::string ReasonFor(HttpOutcome outcome, CURLcode code, const Exchange& exchange, CURL* handle,
                      const char* errorBuffer, const std::string& proxy) {
  if (outcome == HttpOutcome::kComplete) return {};
  const bool badTarget = code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL;
  if (!proxy.empty() &&
      ((outcome == HttpOutcome::kNotConnected && !badTarget) || code == CURLE_PROXY)) {
    return ProxyFailureReason(proxy, ReasonFor(outcome, code, exchange, handle, errorBuffer, {}));
  }
  if (exchange.insecureRedirect) return ReasonInsecureRedirect();
  if (exchange.tooLarge) return ReasonPageTooBig();
  if (exchange.headTooLarge) return ReasonBadAnswer();
  if (exchange.stalled) {
    return Connected(handle) ? ReasonTimeout() : ReasonConnectTimeout();
  }
  if (outcome == HttpOutcome::kBrokenOff) return ReasonBrokenOff();
  return ReasonForCurlCode(code, handle, errorBuffer);
}

}  // namespace

HttpSettings GetHttpSettings() {
  std::lock_guard lock(settingsMutex);
  return SettingsLocked();
}

void SetHttpSettings(const HttpSettings& settings) {
  std::lock_guard lock(settingsMutex);
  SettingsLocked() = settings;
}

HttpAnswer PerformHttp(const HttpCall& call) {
  CurlProcess& process = Process();
  const HttpSettings settings = GetHttpSettings();
  EasyHandle easy(curl_easy_init());
  if (!easy) return {};
  CURL* handle = easy.get();

  Exchange exchange;
  exchange.handle = handle;
  exchange.followRedirects = call.followRedirects;
  exchange.maxBodyBytes = settings.maxBodyBytes;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  curl_slist* lines = nullptr;
  for (const std::string& line : call.headerLines) {
    if (line.empty()) continue;
    curl_slist* longer = curl_slist_append(lines, CurlHeaderLine(line).c_str());
    if (longer == nullptr) break;
    lines = longer;
  }
  if (curl_slist* longer = curl_slist_append(lines, "Expect:")) lines = longer;
  std::unique_ptr<curl_slist, ListDeleter> headerList(lines);

  const bool secure = call.url.starts_with("https:");
  curl_easy_setopt(handle, CURLOPT_URL, call.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // A fresh connection for every request, redirects included: a server that
  // closes after answering, without saying so, must not cost a failed retry.
  curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
  // HTTP/2 where the server offers it over TLS (some speak nothing else),
  // HTTP/1.1 otherwise.
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(handle, CURLOPT_USERAGENT, call.userAgent.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
  // The caller's proxy for http only; otherwise the program's or the environment's.
  std::string proxy;
  if (call.proxy.has_value() && !call.proxy->empty() && !secure) {
    proxy = *call.proxy;
    curl_easy_setopt(handle, CURLOPT_PROXY, call.proxy->c_str());
  } else {
    proxy = ProxyFor(call.network, call.url);
    ApplyProxy(handle, call.network);
  }
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, call.followRedirects ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
  exchange.stallLimit = std::chrono::seconds(settings.stallTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
  ApplyTrust(handle, call.network, settings.caFile);
  if (call.useCookieStore && process.share != nullptr) {
    curl_easy_setopt(handle, CURLOPT_SHARE, process.share);
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");  // the store's engine, no file read
    // The user's cookies join the store, beside what the site's answers set.
    if (FirstLoad(process, call.network, call.url)) LoadUserCookies(handle, call.network, call.url);
  }
  if (call.sendBody) {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(call.body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, call.body.data());
    if (!call.post) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "GET");
  }
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);

  const CURLcode code = curl_easy_perform(handle);

  HttpAnswer answer;
  if (code == CURLE_OK) {
    answer.outcome = HttpOutcome::kComplete;
  } else if (!exchange.sawAnswer &&
             (NeverConnected(code) ||
              ((code == CURLE_OPERATION_TIMEDOUT || exchange.stalled) && !Connected(handle)))) {
    answer.outcome = HttpOutcome::kNotConnected;
  } else if (exchange.headersDone && !exchange.tooLarge && !exchange.headTooLarge &&
             code != CURLE_TOO_MANY_REDIRECTS && !(call.followRedirects && exchange.redirecting)) {
    answer.outcome = HttpOutcome::kBrokenOff;
  } else {
    answer.outcome = HttpOutcome::kFailed;
  }
  if (answer.outcome == HttpOutcome::kComplete || answer.outcome == HttpOutcome::kBrokenOff) {
    answer.body = std::move(exchange.body);
    answer.headerBlock = std::move(exchange.headers);
  }
  if (exchange.headersDone) {
    const AnswerHead fields = ParseAnswerHead(answer.headerBlock);
    answer.status = fields.status;
    answer.reasonPhrase = fields.reasonPhrase;
  }
  char* finalUrl = nullptr;
  curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &finalUrl);
  answer.finalUrl = finalUrl != nullptr ? finalUrl : call.url;
  answer.reason = ReasonFor(answer.outcome, code, exchange, handle, errorBuffer, proxy);
  return answer;
}

}  // namespace yj
