#include "net/web/fetch_picture.h"

#include "net/socket/http_download.h"
#include "net/web/picture_session.h"

namespace yj {

std::shared_ptr<PictureSession> MakePictureSession(const NetworkSettings& settings) {
  return std::make_shared<PictureSession>(settings);
}

DownloadOutcome FetchPicture(PictureSession&, TcpSocket& socket, const PictureRequest& request,
                             DownloadProgress& progress) {
  return HttpDownload(socket, request, progress);
}

}  // namespace yj
