// The picture download over libcurl: HTTPS, redirects, chunked bodies, HTTP/1.0
// and HTTP/2, IPv6 and proxies, under the same contract as the socket download
// (progress counters, the partial file with its origin record, resume with
// "Range: bytes=<size>-", the mended resume rules, the result codes).
#pragma once

#include "net/download/download_types.h"
#include "net/web/fetch_picture.h"

namespace yj {

DownloadOutcome CurlPictureTransfer(PictureSession& session, const PictureRequest& request,
                                    DownloadProgress& progress);

}  // namespace yj
