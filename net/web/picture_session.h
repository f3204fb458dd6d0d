// The libcurl side of one download run (see fetch_picture.h).
//
// Every picture transfer of the run is driven by one multi handle on the
// session's own transfer thread: its connection cache keeps connections open
// from one picture to the next (no new handshake for the next picture from the
// same host), and HTTP/2 connections carry concurrent pictures side by side
// where the server offers it. A share handle adds the TLS session cache and the
// DNS cache. Callers on any number of threads hand their easy handles over and
// wait for the result; the transfer callbacks then run on the transfer thread.
#pragma once

#include <curl/curl.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/download/network_settings.h"

namespace yj {

class PictureSession {
 public:
  explicit PictureSession(NetworkSettings settings);
  ~PictureSession();  // ends the transfer thread; no transfer may still be running
  PictureSession(const PictureSession&) = delete;
  PictureSession& operator=(const PictureSession&) = delete;

  const NetworkSettings& settings() const { return settings_; }
  // Puts an easy handle on the shared caches.
  void Attach(CURL* handle) const;
  // Runs the transfer `handle` describes to its end and returns its result.
  // Blocks the calling thread; safe to call from several threads at once.
  CURLcode Perform(CURL* handle);

  // The servers ("host:port") whose answers the socket download handed over to
  // libcurl in this run: their further pictures go to libcurl at once, instead
  // of asking each of them twice.
  void NoteHandedOver(const std::string& server);
  bool WasHandedOver(const std::string& server) const;

 private:
  struct Pending {
    CURL* handle = nullptr;
    CURLcode result = CURLE_OK;
    bool done = false;
  };

  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user);
  static void Unlock(CURL*, curl_lock_data data, void* user);
  void TransferLoop();
  void Finish(Pending* pending, CURLcode result);

  NetworkSettings settings_;
  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;

  CURLM* multi_ = nullptr;  // nullptr: each transfer runs on its caller's thread
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<Pending*> incoming_;  // handed over, not yet added to the multi handle
  bool stopping_ = false;

  mutable std::mutex handedOverMutex_;
  std::set<std::string> handedOver_;
};

}  // namespace yj
