// One try at one picture, on a download thread: with --continue a complete
// picture already on disk is kept after asking the server for its size only;
// otherwise the picture is fetched (a partial file resumed) by the transfer its
// address takes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "net/web/fetch_picture.h"
#include "text/text_operations.h"

namespace yj {

struct PictureJob {
  int32_t number = 0;   // from 1
  std::string address;  // absolute and encoded
  std::filesystem::path target;
  bool keepComplete = false;  // --continue
  int timeoutSeconds = kDefaultTransferTimeoutSeconds;
  std::chrono::milliseconds pauseBefore{0};  // --wait: spent on the download thread
};

struct PictureTry {
  DownloadOutcome outcome;
  bool kept = false;  // the file was there, complete: nothing was fetched
};

// `kept` is the slot's kept connection (see FetchPicture).
PictureTry TryPicture(PictureSession& session, TcpSocket& socket, const PictureJob& job,
                      DownloadProgress& progress, KeptConnection* kept = nullptr);

}  // namespace yj
