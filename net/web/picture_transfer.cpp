#include "net/web/picture_transfer.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <system_error>

#include "net/download/failure_reason.h"
#include "net/download/image_signature.h"
#include "net/download/partial_file.h"
#include "net/download/partial_resume.h"
#include "net/download/rate_limit.h"
#include "net/download/resume_decision.h"
#include "net/download/web_address.h"
#include "net/web/cookie_engine.h"
#include "net/web/curl_support.h"
#include "net/web/picture_session.h"
#include "net/web/proxy_environment.h"
#include "net/web/proxy_failure.h"
#include "net/web/web_request.h"

namespace yj {
namespace {

constexpr long kMaxRedirects = 10;
constexpr int kMaxFreeNames = 100;

// What the head of the final answer decided.
enum class Plan {
  kUndecided,
  kBody,           // the body flows into the partial file (or memory)
  kSizeKnown,      // size-only mode: the head told the size, the body is not wanted
  kRangeComplete,  // 416 on a resume: the partial file already holds everything
  kRestart,        // the resume answer does not fit the partial file: start afresh
  kFailed,         // `failure` and `reason` say why
};

// "5.jpg" taken: "5(1).jpg", "5(2).jpg", ... in the same folder; after 100 the target itself.
std::filesystem::path FreeName(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::exists(target, error)) return target;
  for (int n = 1; n <= kMaxFreeNames; ++n) {
    std::filesystem::path candidate = target;
    candidate.replace_filename(target.stem().string() + "(" + std::to_string(n) + ")" +
                               target.extension().string());
    if (!std::filesystem::exists(candidate, error)) return candidate;
  }
  return target;
}

// One request of a transfer (a fresh one, or a resume) and what its answer did.
class Attempt {
 public:
  Attempt(PictureSession& session, const PictureRequest& request, DownloadProgress& progress,
          std::string url, std::filesystem::path partial, int64_t resumeFrom)
      : session_(session),
        request_(request),
        progress_(progress),
        url_(std::move(url)),
        partial_(std::move(partial)),
        memoryMode_(request.target.empty()),
        resumeFrom_(request.sizeOnly || memoryMode_ ? 0 : resumeFrom) {
    if (resumeFrom_ > 0) {
      if (auto origin = ReadOrigin(partial_)) recordedValidator_ = origin->validator;
    }
  }

  Plan Run();
  bool resumed() const { return resumeFrom_ > 0; }
  // Valid after Run().
  Plan plan() const { return plan_; }
  DownloadOutcome& outcome() { return outcome_; }
  int64_t resumeFrom() const { return resumeFrom_; }

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* user);
  static size_t OnBody(char* data, size_t size, size_t count, void* user);
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static int OnConnected(void* user, char*, char*, int, int);

  bool HeadEnded();  // false ends the transfer
  void DecideResume(const AnswerHead& answer);
  void DecideFresh(const AnswerHead& answer);
  void StartBody(int64_t base, int64_t total, bool afresh);
  bool TakeBody(std::string_view bytes);
  bool ReleaseHeld(bool atEnd);
  bool OpenPartial();
  void Fail(DownloadResult result, std::string reason);
  // `reason` as the proxy's when one carries this picture.
  std::string OnTheWayToProxy(const std::string& reason) const;
  void FinishAfterPerform(CURLcode code);
  void FinishBody();
  void Touch() { lastByte_ = std::chrono::steady_clock::now(); }

  PictureSession& session_;
  const PictureRequest& request_;
  DownloadProgress& progress_;
  const std::string url_;
  const std::filesystem::path partial_;
  const bool memoryMode_;
  const int64_t resumeFrom_;
  std::string recordedValidator_;
  CURL* handle_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};

  std::string head_;  // the current answer's head so far
  int answers_ = 0;   // status lines seen
  bool headEnded_ = false;
  Plan plan_ = Plan::kUndecided;
  DownloadOutcome outcome_;
  std::string validator_;

  // The body.
  int64_t base_ = 0;    // bytes of the picture before this answer's body
  int64_t total_ = -1;  // the picture's size; -1 while unknown
  int64_t received_ = 0;
  bool imageDecided_ = false;
  std::string held_;  // first bytes, kept until they show a picture
  PartialWriter writer_;
  bool localFailure_ = false;

  // No byte for the receive time-out ends the transfer.
  bool connected_ = false;  // a connection (new or reused, TLS included) carries the request
  bool stalled_ = false;
  std::chrono::steady_clock::time_point lastByte_ = std::chrono::steady_clock::now();
};

void Attempt::Fail(DownloadResult result, std::string reason) {
  plan_ = Plan::kFailed;
  outcome_.result = result;
  outcome_.reason = std::move(reason);
}

size_t Attempt::OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& attempt = *static_cast<Attempt*>(user);
  const size_t total = size * count;
  const std::string_view line(data, total);
  attempt.Touch();
  if (line.starts_with("HTTP/")) {
    // A new answer: an interim 1xx, the next one after a redirect, or the final one.
    if (++attempt.answers_ > kMaxAnswersPerExchange) {
      attempt.Fail(DownloadResult::kBadAnswer, ReasonBadAnswer());
      return 0;
    }
    attempt.head_.assign(line);
    attempt.headEnded_ = false;
    return total;
  }
  if (attempt.headEnded_) return total;  // trailer fields after a chunked body
  if (line != "\r\n" && line != "\n") {
    attempt.head_.append(line);
    if (attempt.head_.size() <= kMaxAnswerHeadBytes) return total;
    attempt.Fail(DownloadResult::kBadAnswer, ReasonBadAnswer());
    return 0;
  }
  attempt.headEnded_ = true;
  return attempt.HeadEnded() ? total : 0;
}

bool Attempt::HeadEnded() {
  const AnswerHead answer = ParseAnswerHead(head_);
  outcome_.httpStatus = answer.status;
  if (answer.status >= 100 && answer.status < 200) return true;
  const auto location = answer.Field("Location");
  if (answer.status >= 300 && answer.status < 400 && answer.status != 304 && location) {
    char* current = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &current);
    if (current != nullptr && IsInsecureRedirect(current, *location)) {
      Fail(DownloadResult::kBadAnswer, ReasonInsecureRedirect());
      return false;
    }
    return true;  // libcurl follows it
  }
  outcome_.contentType = std::string(answer.Field("Content-Type").value_or(""));
  validator_ = std::string(ValidatorOf(answer));
  if (resumeFrom_ > 0) {
    DecideResume(answer);
  } else {
    DecideFresh(answer);
  }
  return plan_ == Plan::kBody;
}

void Attempt::DecideResume(const AnswerHead& answer) {
  const ResumeDecision decision = yj::DecideResume(answer, resumeFrom_, recordedValidator_);
  switch (decision.step) {
    case ResumeStep::kAppend: {
      const int64_t total = decision.total >= 0 ? decision.total : answer.ContentRange()->last + 1;
      StartBody(resumeFrom_, total, false);
      return;
    }
    case ResumeStep::kComplete:
      plan_ = Plan::kRangeComplete;
      return;
    case ResumeStep::kStartAfresh:
      plan_ = Plan::kRestart;
      return;
    case ResumeStep::kReplace:
      // The server sent the whole picture: it replaces what the partial file held.
      StartBody(0, decision.total, true);
      return;
    case ResumeStep::kFail:
      Fail(DownloadResult::kBadAnswer, ReasonHttpStatus(answer.status, answer.reasonPhrase));
      return;
  }
}

void Attempt::DecideFresh(const AnswerHead& answer) {
  if (answer.status < 200 || answer.status >= 300) {
    Fail(DownloadResult::kBadAnswer, answer.status == 0
                                         ? ReasonBadAnswer()
                                         : ReasonHttpStatus(answer.status, answer.reasonPhrase));
    return;
  }
  int64_t total = -1;
  if (answer.status == 206) {
    // No range was asked for: a part is only usable when it is the whole picture.
    const auto parsed = answer.ContentRange();
    if (!parsed || parsed->first != 0 || parsed->total != parsed->last + 1) {
      Fail(DownloadResult::kBadAnswer, ReasonResumeMismatch());
      return;
    }
    total = parsed->total;
  } else if (!answer.Field("Transfer-Encoding")) {
    total = answer.ContentLength().value_or(-1);
  }
  if (request_.sizeOnly) {
    plan_ = Plan::kSizeKnown;
    outcome_.result = DownloadResult::kOk;
    outcome_.bytes = total < 0 ? 0 : total;
    progress_.Set(outcome_.bytes, progress_.bytesReceived.load());
    return;
  }
  StartBody(0, total, true);
}

void Attempt::StartBody(int64_t base, int64_t total, bool afresh) {
  plan_ = Plan::kBody;
  base_ = base;
  total_ = total;
  received_ = 0;
  imageDecided_ = !afresh || !request_.checkImage;
  if (memoryMode_) {
    if (request_.data != nullptr) request_.data->clear();
  } else if (!afresh) {
    if (!writer_.Open(partial_, false)) {
      localFailure_ = true;
      Fail(DownloadResult::kLocalFailure, ReasonFromErrno(writer_.error()));
      return;
    }
  } else if (imageDecided_ && !OpenPartial()) {
    return;
  }
  progress_.Set(total < 0 ? 0 : total, base);
}

// A fresh partial file, with the record of where it comes from.
bool Attempt::OpenPartial() {
  int error = 0;
  if (writer_.Open(partial_, true)) {
    // Without its record the partial file would later be resumed for any other
    // address and stitched into a wrong picture: no record, no bytes.
    if (WriteOrigin(partial_, PartialOrigin{url_, validator_})) return true;
    error = errno;
    writer_.Close();
    RemovePartial(partial_);
  } else {
    error = writer_.error();
  }
  localFailure_ = true;
  Fail(DownloadResult::kLocalFailure, ReasonFromErrno(error));
  return false;
}

size_t Attempt::OnBody(char* data, size_t size, size_t count, void* user) {
  auto& attempt = *static_cast<Attempt*>(user);
  const size_t total = size * count;
  attempt.Touch();
  if (attempt.plan_ != Plan::kBody) return 0;
  const bool taken = attempt.TakeBody(std::string_view(data, total));
  attempt.Touch();  // a pause for the rate limit is no stall
  return taken ? total : 0;
}

bool Attempt::TakeBody(std::string_view bytes) {
  received_ += static_cast<int64_t>(bytes.size());
  if (total_ >= 0 && base_ + received_ > total_) {
    Fail(DownloadResult::kIncomplete, ReasonTooLong());
    return false;
  }
  if (memoryMode_) {
    if (request_.data != nullptr) request_.data->append(bytes);
  } else if (!imageDecided_) {
    held_.append(bytes);
    if (!ReleaseHeld(false)) return false;
  } else if (!writer_.Append(bytes, request_.flushThreshold)) {
    localFailure_ = true;
    Fail(DownloadResult::kLocalFailure, ReasonFromErrno(writer_.error()));
    return false;
  }
  progress_.Set(total_ < 0 ? 0 : total_, base_ + received_);
  // The pause holds this transfer's reading back; the session's other transfers
  // share the budget, so they may wait along.
  if (request_.rateLimit != nullptr) request_.rateLimit->Take(bytes.size());
  return true;
}

// Once the first bytes show a picture, the partial file is made and gets them.
bool Attempt::ReleaseHeld(bool atEnd) {
  const ImageCheck check = CheckImageSignature(held_, atEnd);
  if (check == ImageCheck::kNeedMore) return true;
  imageDecided_ = true;
  if (check == ImageCheck::kNotImage) {
    RemovePartial(partial_);
    Fail(DownloadResult::kNotImage, ReasonNotImage(outcome_.contentType));
    return false;
  }
  if (!OpenPartial()) return false;
  const std::string held = std::move(held_);
  held_.clear();
  if (!writer_.Append(held, request_.flushThreshold)) {
    localFailure_ = true;
    Fail(DownloadResult::kLocalFailure, ReasonFromErrno(writer_.error()));
    return false;
  }
  return true;
}

int Attempt::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& attempt = *static_cast<Attempt*>(user);
  const auto now = std::chrono::steady_clock::now();
  // The wait for a byte starts once the connection stands; connecting has its own limit.
  if (!attempt.connected_) {
    attempt.lastByte_ = now;
    return 0;
  }
  if (now - attempt.lastByte_ < std::chrono::seconds(attempt.request_.receiveTimeoutSeconds)) {
    return 0;
  }
  attempt.stalled_ = true;
  return 1;  // ends the transfer with CURLE_ABORTED_BY_CALLBACK
}

// Called before each request (a redirect makes another) goes out on its connection.
int Attempt::OnConnected(void* user, char*, char*, int, int) {
  auto& attempt = *static_cast<Attempt*>(user);
  attempt.connected_ = true;
  attempt.Touch();
  return CURL_PREREQFUNC_OK;
}

Plan Attempt::Run() {
  EasyHandle easy(curl_easy_init());
  if (!easy) {
    Fail(DownloadResult::kNoSocket, ReasonFromErrno(ENOMEM));
    return plan_;
  }
  handle_ = easy.get();
  const NetworkSettings& settings = session_.settings();
  session_.Attach(handle_);
  curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(handle_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(handle_, CURLOPT_USERAGENT, kDefaultUserAgent);
  curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT,
                   static_cast<long>(request_.connectTimeoutSeconds));
  curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(request_.lowSpeedBytes));
  curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request_.lowSpeedSeconds));
  curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &Attempt::OnProgress);
  curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(handle_, CURLOPT_PREREQFUNCTION, &Attempt::OnConnected);
  curl_easy_setopt(handle_, CURLOPT_PREREQDATA, this);
  curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &Attempt::OnHeader);
  curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &Attempt::OnBody);
  curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
  ApplyTrust(handle_, settings);
  ApplyProxy(handle_, settings);
  if (!request_.cookie.empty()) curl_easy_setopt(handle_, CURLOPT_COOKIE, request_.cookie.c_str());
  const std::string range = std::to_string(resumeFrom_) + "-";
  if (resumeFrom_ > 0) curl_easy_setopt(handle_, CURLOPT_RANGE, range.c_str());
  if (request_.rateLimit != nullptr) {
    curl_easy_setopt(handle_, CURLOPT_BUFFERSIZE,
                     static_cast<long>(RateLimitedReadBytes(request_.rateLimit->bytesPerSecond(),
                                                            CURL_MAX_WRITE_SIZE)));
  }
  LoadUserCookies(handle_, settings, url_);

  const CURLcode code = session_.Perform(handle_);
  FinishAfterPerform(code);
  handle_ = nullptr;
  return plan_;
}

void Attempt::FinishAfterPerform(CURLcode code) {
  if (plan_ == Plan::kBody && code == CURLE_OK) {
    FinishBody();
    return;
  }
  if (plan_ == Plan::kSizeKnown || plan_ == Plan::kRangeComplete || plan_ == Plan::kRestart) {
    return;
  }
  if (plan_ == Plan::kFailed) {
    if (writer_.IsOpen() && !localFailure_) writer_.Close();
    return;
  }
  // libcurl ended the transfer: before any answer, or while the body came.
  const bool bodyBegun = plan_ == Plan::kBody;
  if (bodyBegun && !memoryMode_) {
    // What arrived stays in the partial file, to be continued on the next try;
    // first bytes too few to show a picture are dropped.
    if (!imageDecided_) ReleaseHeld(false);
    if (writer_.IsOpen() && !writer_.Close() && plan_ == Plan::kBody) {
      Fail(DownloadResult::kLocalFailure, ReasonFromErrno(writer_.error()));
      return;
    }
    if (plan_ != Plan::kBody) return;
  }
  if (stalled_) {
    Fail(DownloadResult::kIncomplete, ReasonTimeout());
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    if (connected_) {
      Fail(DownloadResult::kIncomplete, ReasonTooSlow());
    } else {
      Fail(DownloadResult::kConnectFailed, OnTheWayToProxy(ReasonConnectTimeout()));
    }
  } else if (bodyBegun || code == CURLE_OK) {
    Fail(DownloadResult::kIncomplete, ReasonBrokenOff());
  } else {
    DownloadResult result = DownloadResult::kIncomplete;
    switch (code) {
      case CURLE_URL_MALFORMAT:
      case CURLE_UNSUPPORTED_PROTOCOL:
        result = DownloadResult::kBadAddress;
        break;
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
      case CURLE_COULDNT_CONNECT:
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CACERT_BADFILE:
      case CURLE_SSL_ISSUER_ERROR:
        result = DownloadResult::kConnectFailed;
        break;
      case CURLE_SEND_ERROR:
        result = DownloadResult::kSendFailed;
        break;
      case CURLE_TOO_MANY_REDIRECTS:
      case CURLE_WEIRD_SERVER_REPLY:
        result = DownloadResult::kBadAnswer;
        break;
      default:
        break;
    }
    std::string reason = ReasonForCurlCode(code, handle_, errorBuffer_);
    if (code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT ||
        code == CURLE_PROXY) {
      reason = OnTheWayToProxy(reason);
    }
    Fail(result, reason);
  }
}

std::string Attempt::OnTheWayToProxy(const std::string& reason) const {
  return ProxyFailureReason(ProxyFor(session_.settings(), url_), reason);
}

void Attempt::FinishBody() {
  if (!memoryMode_ && !imageDecided_ && !ReleaseHeld(true)) return;
  const int64_t size = base_ + received_;
  if (total_ >= 0 && size != total_) {
    if (writer_.IsOpen()) writer_.Close();
    Fail(DownloadResult::kIncomplete, ReasonBrokenOff());
    return;
  }
  // A body without a usable length is complete when it ended cleanly.
  progress_.Set(size, size);
  outcome_.bytes = size;
  if (!memoryMode_) {
    if (!writer_.Close()) {
      Fail(DownloadResult::kLocalFailure, ReasonFromErrno(writer_.error()));
      return;
    }
    if (!PromoteToTarget(partial_, outcome_.savedAs)) {
      Fail(DownloadResult::kLocalFailure, ReasonFromErrno(errno));
      return;
    }
  }
  outcome_.result = DownloadResult::kOk;
}

}  // namespace

DownloadOutcome CurlPictureTransfer(PictureSession& session, const PictureRequest& request,
                                    DownloadProgress& progress) {
  EnsureCurlReady();
  const std::string url = EncodeAddress(request.address);
  if (url.empty()) {
    DownloadOutcome outcome;
    outcome.result = DownloadResult::kBadAddress;
    outcome.reason = ReasonBadAddress();
    return outcome;
  }
  const bool memoryMode = request.target.empty();
  std::filesystem::path target = request.target;
  if (!memoryMode && request.renameIfExists && !request.sizeOnly) target = FreeName(target);
  const std::filesystem::path partial =
      memoryMode ? std::filesystem::path() : PartialPathFor(target);
  const int64_t resumeFrom =
      memoryMode || request.sizeOnly ? 0 : ResumablePictureSize(partial, url, request.checkImage);

  Attempt first(session, request, progress, url, partial, resumeFrom);
  first.outcome().savedAs = target;
  const Plan plan = first.Run();
  if (plan == Plan::kRangeComplete) {
    DownloadOutcome& outcome = first.outcome();
    progress.Set(resumeFrom, resumeFrom);
    outcome.bytes = resumeFrom;
    if (PromoteToTarget(partial, target)) {
      outcome.result = DownloadResult::kOk;
      outcome.reason.clear();
    } else {
      outcome.result = DownloadResult::kLocalFailure;
      outcome.reason = ReasonFromErrno(errno);
    }
    return outcome;
  }
  const auto ended = [&](const DownloadOutcome& outcome) {
    if (!memoryMode && outcome.result == DownloadResult::kLocalFailure) RemoveEmptyPartial(partial);
    return outcome;
  };
  if (plan != Plan::kRestart) return ended(first.outcome());

  // The partial file does not belong to what the server now sends.
  RemovePartial(partial);
  Attempt again(session, request, progress, url, partial, 0);
  again.outcome().savedAs = target;
  again.Run();
  return ended(again.outcome());
}

}  // namespace yj
