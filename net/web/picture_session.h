// The shared libcurl state of one download run (see fetch_picture.h).
#pragma once

#include "net/download/network_settings.h"

namespace yj {

class PictureSession {
 public:
  explicit PictureSession(NetworkSettings settings) : settings_(std::move(settings)) {}
  const NetworkSettings& settings() const { return settings_; }

 private:
  NetworkSettings settings_;
};

}  // namespace yj
