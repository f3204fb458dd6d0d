// A resumable HTTP/1.1 GET over a plain TCP connection.
//
// In file mode the body goes into the partial file targetPath + ".tmp", which
// becomes the target only when complete; a partial file left by an earlier
// attempt is continued with a byte-range request. The counters are written as
// the body arrives so that another thread can follow the progress.
#pragma once

#include <atomic>
#include <cstdint>

#include "net/download/download_types.h"
#include "net/socket/tcp_socket.h"
#include "text/gbk_text.h"

namespace yj {

inline constexpr size_t kMaxHeaderBytes = 64 * 1024;

// Fetches `request.address` ("http://host[:port]/path") through `socket`, which
// holds no socket when called and none when the call returns. The counters in
// `progress` are written as the body arrives, total before received.
DownloadOutcome HttpDownload(TcpSocket& socket, const PictureRequest& request,
                             DownloadProgress& progress);

}  // namespace yj
