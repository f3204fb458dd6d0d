// The process-wide start and end of the socket layer.
#pragma once

namespace yj {

class WinsockSession {
 public:
  WinsockSession() = default;
  ~WinsockSession();
  WinsockSession(const WinsockSession&) = default;
  WinsockSession& operator=(const WinsockSession&) = default;

  // Prepares the process for sockets (on Linux: a write to a closed peer must not
  // raise SIGPIPE). Keeps 0 as the start result on success.
  void Start();
  int StartResult() const { return startResult_; }

 private:
  int startResult_ = 0;
};

}  // namespace yj
