// The libcurl side of one download run (see fetch_picture.h): one share handle
// holding the connection cache, the DNS cache and the TLS sessions for every
// picture of the run, each kind of shared data behind a lock of its own, so
// that several threads may transfer through it at once.
#pragma once

#include <curl/curl.h>

#include <array>
#include <mutex>

#include "net/download/network_settings.h"

namespace yj {

class PictureSession {
 public:
  explicit PictureSession(NetworkSettings settings);
  ~PictureSession();
  PictureSession(const PictureSession&) = delete;
  PictureSession& operator=(const PictureSession&) = delete;

  const NetworkSettings& settings() const { return settings_; }
  // Puts an easy handle on the shared caches; nothing happens without a share.
  void Attach(CURL* handle) const;

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user);
  static void Unlock(CURL*, curl_lock_data data, void* user);

  NetworkSettings settings_;
  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

}  // namespace yj
