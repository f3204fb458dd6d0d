#include "net/web/picture_session.h"

#include "net/web/curl_support.h"

namespace yj {

PictureSession::PictureSession(NetworkSettings settings) : settings_(std::move(settings)) {
  EnsureCurlReady();
  share_ = curl_share_init();
  if (share_ == nullptr) return;
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &PictureSession::Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &PictureSession::Unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

PictureSession::~PictureSession() {
  // Every transfer has ended by now: whoever transfers holds the session.
  if (share_ != nullptr) curl_share_cleanup(share_);
}

void PictureSession::Attach(CURL* handle) const {
  if (share_ != nullptr) curl_easy_setopt(handle, CURLOPT_SHARE, share_);
}

void PictureSession::Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<PictureSession*>(user)->locks_.at(static_cast<size_t>(data)).lock();
}

void PictureSession::Unlock(CURL*, curl_lock_data data, void* user) {
  static_cast<PictureSession*>(user)->locks_.at(static_cast<size_t>(data)).unlock();
}

}  // namespace yj
