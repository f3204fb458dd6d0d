#include "net/web/fetch_picture.h"

#include <algorithm>

#include "net/download/web_address.h"
#include "net/socket/http_address.h"
#include "net/socket/http_download.h"
#include "net/web/picture_session.h"
#include "net/web/picture_transfer.h"
#include "net/web/proxy_environment.h"

namespace yj {
namespace {

// "http://" then a host name or IPv4 address: the form the socket download
// takes. An IPv6 literal ("http://[::1]/") it would misread, so it never gets one.
bool IsPlainHttpAddress(const std::string& address) {
  constexpr std::string_view kScheme = "http://";
  return address.starts_with(kScheme) && address.size() > kScheme.size() &&
         address[kScheme.size()] != '[';
}

// "host:port" of a plain address, or empty when the socket download cannot read it.
std::string ServerOf(const std::string& wire) {
  const std::optional<HttpAddress> address = ParseHttpAddress(wire);
  if (!address) return {};
  return address->host + ":" + std::to_string(address->port);
}

}  // namespace

std::shared_ptr<PictureSession> MakePictureSession(const NetworkSettings& settings) {
  return std::make_shared<PictureSession>(settings);
}

bool ProxyInEffect(const NetworkSettings& settings, std::string_view url) {
  return !ProxyFor(settings, url).empty();
}

DownloadOutcome FetchPicture(PictureSession& session, TcpSocket& socket,
                             const PictureRequest& request, DownloadProgress& progress,
                             KeptConnection* kept) {
  const NetworkSettings& settings = session.settings();
  PictureRequest limited = request;
  if (settings.rateLimit) {
    limited.rateLimit = settings.rateLimit.get();
    // Under a low limit shared by several jobs the low-speed floor must not end
    // the very transfers the limit slows.
    limited.lowSpeedBytes =
        std::min(limited.lowSpeedBytes, settings.rateLimit->bytesPerSecond() / 16);
  }
  const std::string wire = EncodeAddress(request.address);
  if (IsPlainHttpAddress(wire)) {
    const std::string server = ServerOf(wire);
    if (!ProxyInEffect(settings, wire) && !session.WasHandedOver(server)) {
      // The socket download's request text carries one Cookie line: the user's
      // cookies for this address join the cookie it was given.
      PictureRequest plain = limited;
      plain.address = wire;
      if (settings.cookies)
        plain.cookie = CombineCookies(request.cookie, settings.cookies->HeaderFor(wire));
      DownloadOutcome outcome = HttpDownload(socket, plain, progress, kept);
      // An address the socket download cannot read, or an answer it cannot
      // take (it wrote nothing then), goes on through libcurl.
      if (outcome.result == DownloadResult::kNeedsOtherTransfer) {
        session.NoteHandedOver(server);
      } else if (outcome.result != DownloadResult::kBadAddress) {
        return outcome;
      }
    }
  }
  return CurlPictureTransfer(session, limited, progress);
}

}  // namespace yj
