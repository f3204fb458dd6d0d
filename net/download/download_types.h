// What every picture transfer shares: the request, the progress counters and
// the outcome with its reason.
//
// Two transfers fetch pictures: the plain socket download (net/socket) for
// "http://host[:port]/path" addresses, and the libcurl transfer (net/web) for
// everything else. Both keep one contract, so the download worker and the
// front ends never need to know which one ran.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "text/text_operations.h"

namespace yj {

// Result codes 0 to 7 mean what they always meant; 8 to 10 were added for the
// cases a caller must tell apart.
enum class DownloadResult : int {
  kOk = 0,
  kNoSocket = 1,
  kBindFailed = 2,
  kConnectFailed = 3,  // no connection (refused, unreachable, no such host, time-out)
  kSendFailed = 4,
  kIncomplete = 5,  // the body broke off, stalled or crawled; a partial file keeps what came
  kBadAnswer = 6,   // an error status (4xx, 5xx) or an answer that is no HTTP
  kBadAddress = 7,  // the address cannot be fetched by this transfer
  // The socket download met an answer it cannot take (a redirect, HTTP/1.0,
  // chunked, no usable length) and wrote nothing: the libcurl transfer takes over.
  kNeedsOtherTransfer = 8,
  // Creating, writing or renaming a local file failed (disk full, permission):
  // asking the network again cannot help.
  kLocalFailure = 9,
  // The body is no picture (an error page answered with 200); not retried.
  kNotImage = 10,
};

// Whether another try of the same picture may succeed.
inline bool IsWorthRetrying(DownloadResult result) {
  return result == DownloadResult::kConnectFailed || result == DownloadResult::kSendFailed ||
         result == DownloadResult::kIncomplete;
}

inline constexpr int32_t kDefaultFlushThreshold = 10240;
inline constexpr int kDefaultTransferTimeoutSeconds = 15;

// Under a rate limit a transfer reads about an eighth of a second's budget at a
// time, so that the pauses stay short and the rate even.
inline size_t RateLimitedReadBytes(int64_t bytesPerSecond, size_t usual) {
  const auto eighth = static_cast<size_t>(bytesPerSecond / 8);
  return std::min(usual, std::max<size_t>(eighth, 1024));
}

// The progress of one running transfer. The transfer writes bytesTotal before
// bytesReceived, each whole; other threads read them at any time.
struct DownloadProgress {
  std::atomic<int64_t> bytesTotal{0};
  std::atomic<int64_t> bytesReceived{0};
  // Called on the transfer's thread after the counters changed (when set). It
  // must return at once: a front end only notes that there is news.
  std::function<void()> onChange;

  void Set(int64_t total, int64_t received) {
    bytesTotal.store(total, std::memory_order_relaxed);
    bytesReceived.store(received, std::memory_order_release);
    if (onChange) onChange();
  }
};

class RateLimit;

struct PictureRequest {
  // The picture's address as the harvest resolved and encoded it: the one
  // requested.
  std::string address;
  // The file to write through target + ".tmp"; empty selects memory mode (the
  // body goes to `data`, no file is touched).
  std::filesystem::path target;
  bool renameIfExists = false;  // pick a free name instead of replacing the target
  int32_t flushThreshold = kDefaultFlushThreshold;
  bool sizeOnly = false;  // ask for the size only: bytesTotal is set, no body is read
  std::string cookie;     // sent as a Cookie line when not empty
  std::string* data = nullptr;
  int connectTimeoutSeconds = kDefaultTransferTimeoutSeconds;
  int receiveTimeoutSeconds = kDefaultTransferTimeoutSeconds;  // without a byte
  // A try that averages under lowSpeedBytes per second over lowSpeedSeconds ends.
  int64_t lowSpeedBytes = 1024;
  int lowSpeedSeconds = 60;
  bool checkImage = true;  // a body that does not start like a picture is refused
  // The run's shared budget (--limit-rate); null: as fast as the bytes come.
  RateLimit* rateLimit = nullptr;
};

struct DownloadOutcome {
  DownloadResult result = DownloadResult::kConnectFailed;
  std::string reason;       // empty when saved; says why otherwise (see failure_reason.h)
  int httpStatus = 0;       // the final answer's status, 0 when none came
  int64_t bytes = 0;        // size of the saved file (or of the announced body in size-only mode)
  std::string contentType;  // the final answer's Content-Type, as sent
  std::filesystem::path savedAs;  // the file written (differs from target only with renameIfExists)

  bool ok() const { return result == DownloadResult::kOk; }
};

}  // namespace yj
