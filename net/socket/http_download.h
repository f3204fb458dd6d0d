// A resumable HTTP/1.1 GET over a plain TCP connection.
//
// In file mode the body goes into the partial file targetPath + ".tmp", which
// becomes the target only when complete; a partial file left by an earlier
// attempt is continued with a byte-range request. The counters are written as
// the body arrives so that another thread can follow the progress.
#pragma once

#include <atomic>
#include <cstdint>

#include "net/socket/tcp_socket.h"
#include "text/gbk_text.h"

namespace yj {

enum DownloadResult : int {
  kDownloadOk = 0,
  kDownloadNoSocket = 1,
  kDownloadBindFailed = 2,
  kDownloadConnectFailed = 3,
  kDownloadSendFailed = 4,
  kDownloadIncomplete = 5,
  kDownloadBadAnswer = 6,
  kDownloadBadAddress = 7,
};

inline constexpr int32_t kDefaultFlushThreshold = 10240;
inline constexpr size_t kMaxHeaderBytes = 64 * 1024;

// Fetches `address` ("http://host[:port]/path") through `socket`, which holds no
// socket when called and none when the call returns. An empty `targetPath`
// selects memory mode: the body goes to `data` and no file is touched.
// `receiveTimeoutSeconds` is the wait for each block (15 in the program; tests
// shorten it). Returns a DownloadResult.
int HttpDownload(TcpSocket& socket, const Text& address, const Text& targetPath,
                 std::atomic<int32_t>& bytesTotal, std::atomic<int32_t>& bytesReceived,
                 bool renameIfExists = false, int32_t flushThreshold = 0, bool sizeOnly = false,
                 const Text& cookie = {}, ByteBuffer* data = nullptr,
                 int receiveTimeoutSeconds = kDefaultSocketTimeoutSeconds);

}  // namespace yj
