// A resumable HTTP/1.1 GET over a plain TCP connection.
//
// In file mode the body goes into the partial file target + ".tmp", which
// becomes the target only when complete; a partial file left by an earlier try
// of the same address is continued with a byte-range request. The counters are
// written as the body arrives so that another thread can follow the progress.
//
// Only an answer whose end is known is taken: HTTP/1.1, a 2xx status and a
// usable Content-Length. Redirects, HTTP/1.0, chunked bodies and bodies without
// a length end with kNeedsOtherTransfer before anything is written, for the
// libcurl transfer to take over.
#pragma once

#include <cstddef>

#include "net/download/download_types.h"
#include "net/socket/kept_connection.h"
#include "net/socket/tcp_socket.h"

namespace yj {

inline constexpr size_t kMaxHeaderBytes = 64 * 1024;

// Fetches `request.address` ("http://host[:port]/path") through `socket`, which
// holds no socket when called and none when the call returns. The counters in
// `progress` are written as the body arrives, total before received.
//
// A try that breaks off, stalls or crawls keeps its partial file (kIncomplete);
// the partial file is deleted only when it is known wrong (longer than
// announced, a range answer that does not fit it, another picture's, no
// picture). Local file failures end at once with kLocalFailure.
//
// With `kept`, a connection it holds to the same server is used instead of a
// new one (a kept connection the server closed before answering is replaced by
// a new one once, silently), and the call's own connection is handed to it
// when it can carry the next request (see kept_connection.h).
DownloadOutcome HttpDownload(TcpSocket& socket, const PictureRequest& request,
                             DownloadProgress& progress, KeptConnection* kept = nullptr);

}  // namespace yj
