// Which transfer fetches a picture, and the resources one download run shares.
//
// A plain "http://host[:port]/path" address without a proxy goes through the
// socket download, whose request bytes are fixed; every other address (HTTPS,
// an IPv6 literal, anything the socket download refuses), every picture when a
// proxy is in effect, and every plain answer the socket download cannot take
// (a redirect, HTTP/1.0, chunked, no usable length) go through libcurl.
#pragma once

#include <memory>
#include <string_view>

#include "net/download/download_types.h"
#include "net/download/network_settings.h"
#include "net/socket/kept_connection.h"
#include "net/socket/tcp_socket.h"

namespace yj {

// The libcurl side of one download run: one connection cache (and HTTP/2
// multiplexing over TLS) shared by all its pictures, so consecutive pictures
// from one host pay no new handshake. Safe to use from several threads.
class PictureSession;

std::shared_ptr<PictureSession> MakePictureSession(const NetworkSettings& settings);

// Whether a request for `url` (as sent: ASCII) goes through a proxy, by
// settings.proxy or the environment's http_proxy, https_proxy, all_proxy and
// no_proxy, read as libcurl reads them.
bool ProxyInEffect(const NetworkSettings& settings, std::string_view url);

// Fetches one picture with the transfer its address takes (see above). The
// socket and the kept connection are used by the socket download only; each
// concurrent call needs its own. A server whose answer the socket download
// handed over once gets its further pictures through libcurl directly.
DownloadOutcome FetchPicture(PictureSession& session, TcpSocket& socket,
                             const PictureRequest& request, DownloadProgress& progress,
                             KeptConnection* kept = nullptr);

}  // namespace yj
