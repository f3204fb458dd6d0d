#include "net/socket/http_download.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "net/download/answer_head.h"
#include "net/download/failure_reason.h"
#include "net/download/partial_file.h"
#include "net/download/partial_resume.h"
#include "net/download/rate_limit.h"
#include "net/download/resume_decision.h"
#include "net/download/web_address.h"
#include "net/socket/body_sink.h"
#include "net/socket/free_name.h"
#include "net/socket/http_address.h"
#include "net/socket/image_gate.h"
#include "net/socket/picture_request_text.h"
#include "net/socket/speed_floor.h"

namespace yj {
namespace {

namespace fs = std::filesystem;

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

constexpr std::string_view kBlankLine = "\r\n\r\n";
// One receive takes up to this much; the buffer is made once per call.
constexpr size_t kBulkReceiveBytes = 256 * 1024;

DownloadOutcome Failure(DownloadResult result, std::string reason, int httpStatus = 0) {
  DownloadOutcome outcome;
  outcome.result = result;
  outcome.reason = std::move(reason);
  outcome.httpStatus = httpStatus;
  return outcome;
}

// Why a receive ended without bytes: no byte in time, the peer gone, or an error.
std::string ReceiveFailureReason(long got) {
  if (got == 0) return ReasonBrokenOff();
  const int error = TcpSocket::LastError();
  if (error == ETIMEDOUT) return ReasonTimeout();
  if (error == ECONNRESET || error == EPIPE) return ReasonBrokenOff();
  return ReasonFromErrno(error);
}

std::string ConnectFailureReason() {
  const int error = TcpSocket::LastError();
  if (error == kErrorInvalidArgument) return ReasonHostNotFound();
  if (error == ETIMEDOUT) return ReasonConnectTimeout();
  return ReasonFromErrno(error);
}

// Closes the socket on every way out.
class SocketCloser {
 public:
  explicit SocketCloser(TcpSocket& socket) : socket_(socket) {}
  ~SocketCloser() { socket_.Close(); }
  SocketCloser(const SocketCloser&) = delete;
  SocketCloser& operator=(const SocketCloser&) = delete;

 private:
  TcpSocket& socket_;
};

// Everything one call works with.
struct Job {
  TcpSocket& socket;
  const PictureRequest& request;
  DownloadProgress& progress;
  HttpAddress address;
  std::string wireAddress;  // what the partial file records as its origin
  bool memoryMode = false;
  fs::path working{};  // the target, or the free name chosen beside it
  fs::path partial{};
  std::vector<char> buffer{};  // every receive of the call reads into it
  bool answerStarted = false;  // a byte of the answer has arrived
  bool peerClosed = false;     // the peer closed or reset before the answer began
  bool reusable = false;       // the connection can carry the next request
};

// ---- Answer head ---------------------------------------------------------------

struct Answer {
  AnswerHead head;
  std::string bytes;      // the head and the body bytes that came with it
  size_t bodyOffset = 0;  // where those body bytes start

  std::string_view BodyStart() const { return std::string_view(bytes).substr(bodyOffset); }
};

// Receives until the blank line that ends the head. Nothing on failure, with
// `failure` set.
std::optional<Answer> ReceiveHead(Job& job, DownloadOutcome& failure) {
  Answer answer;
  for (;;) {
    const long got = job.socket.ReceiveInto(job.buffer.data(), job.buffer.size(),
                                            job.request.receiveTimeoutSeconds);
    if (got <= 0) {
      const int error = TcpSocket::LastError();
      job.peerClosed = !job.answerStarted && (got == 0 || error == ECONNRESET || error == EPIPE);
      failure = Failure(DownloadResult::kIncomplete, ReceiveFailureReason(got));
      return std::nullopt;
    }
    job.answerStarted = true;
    // The blank line may straddle two receives: search from just before the new bytes.
    const size_t searchFrom = answer.bytes.size() < 3 ? 0 : answer.bytes.size() - 3;
    answer.bytes.append(job.buffer.data(), static_cast<size_t>(got));
    const size_t blank = answer.bytes.find(kBlankLine, searchFrom);
    if (blank != std::string::npos && blank + kBlankLine.size() <= kMaxHeaderBytes) {
      answer.head = ParseAnswerHead(std::string_view(answer.bytes).substr(0, blank));
      answer.bodyOffset = blank + kBlankLine.size();
      return answer;
    }
    if (answer.bytes.size() > kMaxHeaderBytes) {
      failure = Failure(DownloadResult::kBadAnswer, ReasonBadAnswer());
      return std::nullopt;
    }
  }
}

// What the head says about the body to come, or how the call ends.
struct BodyPlan {
  int64_t base = 0;          // partial-file bytes the body continues
  int64_t length = 0;        // body bytes announced
  int64_t total = 0;         // size of the complete resource
  bool startAfresh = false;  // the partial file is replaced by a new one

  // Where the body ends; before `total` when a range answer sends less than the rest.
  int64_t End() const { return base + length; }
};

enum class Verdict { kTransfer, kDone, kRestartFresh };

// The answer to a range request, judged as every transfer judges it: the body
// continues the partial file, completes it, replaces it, or the picture starts
// afresh. Only a body with a length can be taken here; any other goes to libcurl.
Verdict JudgeResume(Job& job, const AnswerHead& head, int64_t offset, BodyPlan& plan,
                    DownloadOutcome& outcome) {
  const std::optional<int64_t> length = head.ContentLength();
  const bool framed = length && !head.Field("Transfer-Encoding");
  const bool success = head.status >= 200 && head.status < 300;
  if (success && !framed) {
    // libcurl reads this answer and judges it the same way; nothing is touched here.
    outcome = Failure(DownloadResult::kNeedsOtherTransfer, ReasonNoLength(), head.status);
    return Verdict::kDone;
  }
  const std::optional<PartialOrigin> origin = ReadOrigin(job.partial);
  const ResumeDecision decision = DecideResume(head, offset, origin ? origin->validator : "");
  // A range answer whose size is not the body's length does not fit either.
  const std::optional<AnswerHead::Range> range = head.ContentRange();
  const bool fits =
      decision.step != ResumeStep::kAppend || range->last - range->first + 1 == *length;
  switch (fits ? decision.step : ResumeStep::kStartAfresh) {
    case ResumeStep::kFail:
      outcome = Failure(DownloadResult::kBadAnswer,
                        ReasonHttpStatus(head.status, head.reasonPhrase), head.status);
      return Verdict::kDone;
    case ResumeStep::kStartAfresh:
      if (!job.request.sizeOnly) return Verdict::kRestartFresh;
      // Asking for the size only never touches the partial file.
      outcome = Failure(DownloadResult::kBadAnswer, ReasonResumeMismatch(), head.status);
      return Verdict::kDone;
    case ResumeStep::kComplete:
      plan.base = offset;
      plan.total = offset;
      plan.length = 0;
      return Verdict::kTransfer;
    case ResumeStep::kReplace:
      plan.base = 0;
      plan.total = *length;
      plan.length = *length;
      plan.startAfresh = true;
      return Verdict::kTransfer;
    case ResumeStep::kAppend:
      plan.base = offset;
      plan.total = decision.total >= 0 ? decision.total : range->last + 1;
      plan.length = *length;
      return Verdict::kTransfer;
  }
  return Verdict::kDone;
}

// Decides from the head alone; `outcome` holds the ending for kDone.
Verdict Judge(Job& job, const AnswerHead& head, int64_t offset, BodyPlan& plan,
              DownloadOutcome& outcome) {
  const int status = head.status;
  const auto knownWrongPartial = [&] {
    if (!job.request.sizeOnly) RemovePartial(job.partial);
    outcome = Failure(DownloadResult::kBadAnswer, ReasonResumeMismatch(), status);
    return Verdict::kDone;
  };
  if (status == 0) {
    outcome = Failure(DownloadResult::kBadAnswer, ReasonBadAnswer());
    return Verdict::kDone;
  }
  // Redirects, interim answers and HTTP versions other than 1.1 are the libcurl
  // transfer's to follow; this one has written nothing yet.
  if (head.versionMajor != 1 || head.versionMinor != 1 || status < 200 ||
      (status >= 300 && status < 400)) {
    outcome = Failure(DownloadResult::kNeedsOtherTransfer,
                      ReasonHttpStatus(status, head.reasonPhrase), status);
    return Verdict::kDone;
  }
  if (offset > 0) return JudgeResume(job, head, offset, plan, outcome);
  if (status >= 300) {
    outcome =
        Failure(DownloadResult::kBadAnswer, ReasonHttpStatus(status, head.reasonPhrase), status);
    return Verdict::kDone;
  }
  // A 2xx answer is only taken with a length, so that its end is known and the
  // file is never taken for complete when it is not.
  const std::optional<int64_t> length = head.ContentLength();
  if (!length || head.Field("Transfer-Encoding")) {
    outcome = Failure(DownloadResult::kNeedsOtherTransfer, ReasonNoLength(), status);
    return Verdict::kDone;
  }
  plan.length = *length;
  if (status != 206) {
    // The whole resource, also when a range was asked for: the partial bytes go.
    plan.base = 0;
    plan.total = *length;
    plan.startAfresh = true;
    return Verdict::kTransfer;
  }
  // No range was asked for: a part is only usable when it is the start.
  const std::optional<AnswerHead::Range> range = head.ContentRange();
  if (!range || range->first != 0 || range->last - range->first + 1 != *length) {
    return knownWrongPartial();
  }
  plan.base = 0;
  plan.total = range->total >= 0 ? range->total : range->last + 1;
  plan.startAfresh = true;
  return Verdict::kTransfer;
}

// ---- Body ----------------------------------------------------------------------------

// Receives and stores the body the plan announces; the ending as the outcome.
DownloadOutcome TransferBody(Job& job, const Answer& answer, const BodyPlan& plan) {
  const int status = answer.head.status;
  std::string contentType(answer.head.Field("Content-Type").value_or(""));
  auto ending = [&](DownloadResult result, std::string reason) {
    DownloadOutcome outcome = Failure(result, std::move(reason), status);
    outcome.contentType = contentType;
    return outcome;
  };
  BodySink sink({job.memoryMode,
                 job.request.data,
                 job.partial,
                 {job.wireAddress, std::string(ValidatorOf(answer.head))},
                 plan.startAfresh,
                 job.request.flushThreshold});
  ImageGate gate(job.request.checkImage, plan.base, job.partial);
  SpeedFloor floor(job.request.lowSpeedBytes, job.request.lowSpeedSeconds);
  const auto localFailure = [&] {
    sink.Close();
    if (!job.memoryMode) RemoveEmptyPartial(job.partial);
    return ending(DownloadResult::kLocalFailure, ReasonFromErrno(sink.error()));
  };
  // Pausing after each receive holds the reading back, and the sender with it.
  const auto keepRate = [&](size_t bytes) {
    if (job.request.rateLimit != nullptr) job.request.rateLimit->Take(bytes);
  };
  const auto notImage = [&] {
    sink.Close();
    RemovePartial(job.partial);
    return ending(DownloadResult::kNotImage, ReasonNotImage(contentType));
  };

  // A 416 that completes the partial file has no body of its own to take.
  const bool bodyCounts = status != 416;
  int64_t received = plan.base;
  std::string release;
  // Passes `bytes` through the picture check into the sink; false when the call ends.
  std::optional<DownloadOutcome> stop;
  auto take = [&](std::string_view bytes) {
    const bool atEnd = received == plan.End();
    const ImageCheck check = gate.Pass(bytes, atEnd, release);
    if (check == ImageCheck::kNotImage) {
      stop = notImage();
      return false;
    }
    if (check == ImageCheck::kNeedMore) return true;
    if (!sink.Write(release.empty() ? bytes : std::string_view(release))) {
      stop = localFailure();
      return false;
    }
    return true;
  };
  auto tooLong = [&](std::string_view bytes) {
    // Memory mode hands back what arrived; a partial file this long is wrong.
    if (job.memoryMode && job.request.data != nullptr) {
      if (!sink.Started()) sink.Start();
      job.request.data->append(bytes);
    }
    sink.Close();
    if (!job.memoryMode) RemovePartial(job.partial);
    return ending(DownloadResult::kIncomplete, ReasonTooLong());
  };

  std::string_view chunk = bodyCounts ? answer.BodyStart() : std::string_view();
  if (static_cast<int64_t>(chunk.size()) > plan.End() - received) return tooLong(chunk);
  received += static_cast<int64_t>(chunk.size());
  if (!chunk.empty() || received == plan.End()) {
    if (!take(chunk)) return *stop;
  }
  job.progress.Set(plan.total, received);
  keepRate(chunk.size());

  while (received < plan.End()) {
    const long got = job.socket.ReceiveInto(job.buffer.data(), job.buffer.size(),
                                            job.request.receiveTimeoutSeconds);
    if (got <= 0) {
      if (!sink.Close()) return localFailure();
      return ending(DownloadResult::kIncomplete, ReceiveFailureReason(got));
    }
    chunk = std::string_view(job.buffer.data(), static_cast<size_t>(got));
    if (static_cast<int64_t>(chunk.size()) > plan.End() - received) return tooLong(chunk);
    received += got;
    if (!take(chunk)) return *stop;
    job.progress.Set(plan.total, received);
    keepRate(chunk.size());
    if (!floor.Count(chunk.size())) {
      if (!sink.Close()) return localFailure();
      return ending(DownloadResult::kIncomplete, ReasonTooSlow());
    }
  }

  if (!sink.Started() && !sink.Start()) return localFailure();
  if (!sink.Close()) return localFailure();
  // A range answer that stopped short of the end: the next try asks for the rest.
  if (received < plan.total) return ending(DownloadResult::kIncomplete, ReasonBrokenOff());
  DownloadOutcome outcome = ending(DownloadResult::kOk, {});
  outcome.bytes = plan.total;
  if (!job.memoryMode) {
    if (!PromoteToTarget(job.partial, job.working)) {
      return ending(DownloadResult::kLocalFailure, ReasonFromErrno(errno));
    }
    outcome.savedAs = job.working;
  }
  return outcome;
}

// ---- One exchange ----------------------------------------------------------------------

// Whether the answer ends the connection after itself ("Connection: close",
// any letter case, possibly among other tokens).
bool SaysClose(const AnswerHead& head) {
  const std::optional<std::string_view> value = head.Field("Connection");
  if (!value) return false;
  std::string lower(*value);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("close") != std::string::npos;
}

// Sends the request for the bytes from `offset` on and handles the answer.
Verdict Exchange(Job& job, int64_t offset, DownloadOutcome& outcome) {
  const std::string request = offset > 0
                                  ? ResumeRequestText(job.address, job.request.cookie, offset)
                                  : FreshRequestText(job.address, job.request.cookie);
  if (!job.socket.Send(request)) {
    job.peerClosed = true;
    outcome = Failure(DownloadResult::kSendFailed, ReasonFromErrno(TcpSocket::LastError()));
    return Verdict::kDone;
  }
  std::optional<Answer> answer = ReceiveHead(job, outcome);
  if (!answer) return Verdict::kDone;
  BodyPlan plan;
  const Verdict verdict = Judge(job, answer->head, offset, plan, outcome);
  if (verdict != Verdict::kTransfer) return verdict;
  if (job.request.sizeOnly) {
    job.progress.bytesTotal.store(plan.total);
    if (job.progress.onChange) job.progress.onChange();
    outcome = Failure(DownloadResult::kOk, {}, answer->head.status);
    outcome.bytes = plan.total;
    outcome.contentType = std::string(answer->head.Field("Content-Type").value_or(""));
    return Verdict::kDone;
  }
  outcome = TransferBody(job, *answer, plan);
  // Only the fresh request asks for keep-alive; the resume request says close.
  job.reusable = outcome.ok() && offset == 0 && !SaysClose(answer->head);
  return Verdict::kDone;
}

bool Connect(Job& job, DownloadOutcome& failure) {
  if (!job.socket.Create()) {
    failure = Failure(DownloadResult::kNoSocket, ReasonFromErrno(TcpSocket::LastError()));
    return false;
  }
  if (!job.socket.Bind(0)) {
    failure = Failure(DownloadResult::kBindFailed, ReasonFromErrno(TcpSocket::LastError()));
    return false;
  }
  if (!job.socket.Connect(job.address.host, job.address.port, job.request.connectTimeoutSeconds)) {
    failure = Failure(DownloadResult::kConnectFailed, ConnectFailureReason());
    return false;
  }
  return true;
}

// Sends the request for the bytes from `offset` on over the job's connection:
// the kept one when it still serves, else a new one. A kept connection that the
// server closed before answering is replaced once; that costs no try.
Verdict ExchangeOnConnection(Job& job, KeptConnection* kept, int64_t offset,
                             DownloadOutcome& outcome) {
  const bool reused =
      kept != nullptr && kept->TakeFor(job.address.host, job.address.port, job.socket);
  if (!reused && !Connect(job, outcome)) return Verdict::kDone;
  const Verdict verdict = Exchange(job, offset, outcome);
  if (!reused || !job.peerClosed) return verdict;
  job.socket.Close();
  job.peerClosed = false;
  if (!Connect(job, outcome)) return Verdict::kDone;
  return Exchange(job, offset, outcome);
}

}  // namespace

DownloadOutcome HttpDownload(TcpSocket& socket, const PictureRequest& request,
                             DownloadProgress& progress, KeptConnection* kept) {
  // An ASCII address goes out byte for byte (and one with blanks or control
  // characters is refused below); one with characters beyond ASCII, as typed or
  // as a page gives it, is first put into the form a request sends.
  const std::string wire =
      IsAscii(request.address) ? request.address : EncodeAddress(request.address);
  std::optional<HttpAddress> address = ParseHttpAddress(wire);
  if (!address) return Failure(DownloadResult::kBadAddress, ReasonBadAddress());

  Job job{socket, request, progress, std::move(*address), wire};
  SocketCloser closer(socket);
  DownloadOutcome outcome;

  // Memory mode touches no file, not even a partial file to resume.
  job.memoryMode = request.target.empty();
  job.working = request.target;
  std::error_code ignored;
  if (!job.memoryMode && request.renameIfExists && fs::exists(job.working, ignored)) {
    job.working = ChooseFreeName(job.working, job.address.lastSegment);
  }
  job.partial = PartialPathFor(job.working);
  job.buffer.resize(
      request.rateLimit == nullptr
          ? kBulkReceiveBytes
          : RateLimitedReadBytes(request.rateLimit->bytesPerSecond(), kBulkReceiveBytes));

  const int64_t offset =
      job.memoryMode ? 0 : ResumablePictureSize(job.partial, job.wireAddress, request.checkImage);
  if (ExchangeOnConnection(job, kept, offset, outcome) == Verdict::kRestartFresh) {
    // The partial file belongs to an older version of the picture. The range
    // answer's body cannot be used (it continues the new version from the
    // middle), so the whole new version costs one more request, on a new
    // connection: the resume request asked the server to close this one.
    RemovePartial(job.partial);
    socket.Close();
    if (Connect(job, outcome)) Exchange(job, 0, outcome);
  }
  if (kept != nullptr && job.reusable) kept->Keep(job.address.host, job.address.port, socket);
  return outcome;
}

}  // namespace yj
