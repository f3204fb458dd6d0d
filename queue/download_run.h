// The queue's own bookkeeping of one download run: the transfer session the
// run's pictures share.
#pragma once

#include <memory>

#include "net/web/fetch_picture.h"

namespace yj {

class DownloadRun {
 public:
  explicit DownloadRun(std::shared_ptr<PictureSession> session) : session_(std::move(session)) {}
  PictureSession& session() const { return *session_; }

 private:
  std::shared_ptr<PictureSession> session_;
};

}  // namespace yj
