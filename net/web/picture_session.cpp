/*
 * Runs the picture transfers of one download run on a single background thread that drives a
 * libcurl multi handle. Perform queues the caller's easy handle in incoming_ under mutex_, wakes
 * the multi handle and waits on finished_. TransferLoop adds queued handles, drives them and hands
 * each result back through Finish. A share handle, with one mutex per kind of shared data, lets
 * transfers share the DNS and TLS session caches. Without a multi handle, Perform runs each
 * transfer on its caller's thread.
 */
#include "net/web/picture_session.h"

#include "net/web/curl_support.h"

namespace yj {
namespace {

// The longest the loop sleeps in curl_multi_poll with nothing to do; curl_multi_wakeup cuts the
// sleep short for a new handle or a stop.
constexpr int kPollMilliseconds = 1000;

}  // namespace

PictureSession::PictureSession(NetworkSettings settings) : settings_(std::move(settings)) {
  EnsureCurlReady();
  share_ = curl_share_init();
  if (share_ != nullptr) {
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &PictureSession::Lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &PictureSession::Unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  multi_ = curl_multi_init();
  if (multi_ == nullptr) return;
  curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
  thread_ = std::thread([this] { TransferLoop(); });
}

PictureSession::~PictureSession() {
  if (multi_ != nullptr) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // The wakeup ends a pending poll at once, so the join need not wait out the poll interval.
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);  // closes the connections kept open
  }
  if (share_ != nullptr) curl_share_cleanup(share_);
}

void PictureSession::Attach(CURL* handle) const {
  if (share_ != nullptr) curl_easy_setopt(handle, CURLOPT_SHARE, share_);
  // A new transfer to a host whose HTTP/2 connection is being set up waits for
  // it and shares it, instead of opening a second connection.
  curl_easy_setopt(handle, CURLOPT_PIPEWAIT, 1L);
}

CURLcode PictureSession::Perform(CURL* handle) {
  if (multi_ == nullptr) return curl_easy_perform(handle);
  // pending lives on this caller's stack, so the call must not return before Finish has set done.
  Pending pending;
  pending.handle = handle;
  std::unique_lock lock(mutex_);
  incoming_.push_back(&pending);
  curl_multi_wakeup(multi_);
  finished_.wait(lock, [&] { return pending.done; });
  return pending.result;
}

void PictureSession::Finish(Pending* pending, CURLcode result) {
  {
    std::lock_guard lock(mutex_);
    pending->result = result;
    pending->done = true;
  }
  finished_.notify_all();
}

void PictureSession::TransferLoop() {
  for (;;) {
    std::vector<Pending*> arrived;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      arrived.swap(incoming_);
    }
    for (Pending* pending : arrived) {
      // CURLOPT_PRIVATE lets the completion message lead back to the waiting caller's Pending.
      curl_easy_setopt(pending->handle, CURLOPT_PRIVATE, pending);
      const CURLMcode added = curl_multi_add_handle(multi_, pending->handle);
      // A handle the multi handle refuses still gets a result, so its caller does not wait without
      // end.
      if (added != CURLM_OK) Finish(pending, CURLE_OUT_OF_MEMORY);
    }
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* handle = message->easy_handle;
      const CURLcode result = message->data.result;
      Pending* pending = nullptr;
      curl_easy_getinfo(handle, CURLINFO_PRIVATE, &pending);
      // The handle leaves the multi handle before Finish wakes its caller, who may clean it up
      // once Perform returns.
      curl_multi_remove_handle(multi_, handle);
      if (pending != nullptr) Finish(pending, result);
    }
    curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
  }
}

void PictureSession::Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  // locks_ is indexed by the kind of shared data, so DNS and TLS session data lock separately.
  static_cast<PictureSession*>(user)->locks_.at(static_cast<size_t>(data)).lock();
}

void PictureSession::Unlock(CURL*, curl_lock_data data, void* user) {
  static_cast<PictureSession*>(user)->locks_.at(static_cast<size_t>(data)).unlock();
}

void PictureSession::NoteHandedOver(const std::string& server) {
  std::lock_guard lock(handedOverMutex_);
  handedOver_.insert(server);
}

bool PictureSession::WasHandedOver(const std::string& server) const {
  std::lock_guard lock(handedOverMutex_);
  return handedOver_.contains(server);
}

}  // namespace yj
