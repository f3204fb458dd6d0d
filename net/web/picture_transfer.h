// The picture download over libcurl: HTTPS, redirects, chunked bodies, HTTP/1.0
// and HTTP/2, IPv6 and proxies, under the same contract as the socket download
// (progress counters, the partial file with its origin record, resume with
// "Range: bytes=<size>-", the mended resume rules, the result codes).
#pragma once

#include "net/download/download_types.h"
#include "net/web/fetch_picture.h"

namespace yj {

// Redirects are followed (at most 10; HTTPS to plain HTTP refused). A resume
// answer that does not continue the partial file (a 206 at another offset or of
// another version, a 416 of another size) removes it and the picture is fetched
// afresh within the same call. While the length is unknown (chunked, none)
// bytesTotal stays 0; a body without length is complete when it ends cleanly.
// Size-only mode asks with a plain GET and ends after the head.
DownloadOutcome CurlPictureTransfer(PictureSession& session, const PictureRequest& request,
                                    DownloadProgress& progress);

}  // namespace yj
