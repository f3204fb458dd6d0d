// A loopback listener that never answers a new connection, for tests of
// connection deadlines.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "net/socket/tcp_socket.h"

namespace yj::test {

// A listener whose accept queue is full drops further SYNs, so a connection to
// it neither succeeds nor fails: only the deadline ends the wait.
class FullAcceptQueue {
 public:
  FullAcceptQueue() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 0) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // Connect until one stays pending: the queue is full from then on.
    for (int i = 0; i < 8 && !full_; ++i) {
      TcpSocket filler;
      if (!filler.Create()) break;
      full_ = !filler.Connect("127.0.0.1", port_, 1) && TcpSocket::LastError() == ETIMEDOUT;
      fillers_.push_back(std::move(filler));
    }
  }
  ~FullAcceptQueue() {
    if (listener_ >= 0) close(listener_);
  }

  bool full() const { return full_; }
  uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  bool full_ = false;
  std::vector<TcpSocket> fillers_;
};

}  // namespace yj::test
