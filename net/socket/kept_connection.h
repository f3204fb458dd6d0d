// A connection left open after a complete answer, so that the next picture from
// the same server costs no new connect. One belongs to each download slot and
// is used by one thread at a time.
//
// The socket download asks for keep-alive in its fresh request; the connection
// is only kept after an HTTP/1.1 answer whose body was read to its announced
// end and that did not say "Connection: close". A kept connection that the
// server has closed in the meantime, has sent something unasked on, or that sat
// idle longer than the idle limit is closed instead of used.
#pragma once

#include <chrono>
#include <cstdint>

#include "net/socket/tcp_socket.h"
#include "text/text_operations.h"

namespace yj {

// Servers close idle connections after 5 to 75 seconds; staying well below the
// shortest of them keeps a reused connection from racing the server's close.
inline constexpr std::chrono::milliseconds kKeptConnectionIdleLimit{4000};

class KeptConnection {
 public:
  explicit KeptConnection(std::chrono::milliseconds idleLimit = kKeptConnectionIdleLimit)
      : idleLimit_(idleLimit) {}

  // Moves the kept connection to `into` (which holds no socket) when it leads to
  // host:port and still looks usable; otherwise closes it. True when moved.
  bool TakeFor(const std::string& host, uint16_t port, TcpSocket& into);
  // Keeps the connection `from` holds (to host:port); `from` is left empty.
  void Keep(const std::string& host, uint16_t port, TcpSocket& from);
  void Close();
  bool Holds() const { return socket_.Handle() != 0 && socket_.Handle() != -1; }

 private:
  std::chrono::milliseconds idleLimit_;
  TcpSocket socket_;
  std::string host_;
  uint16_t port_ = 0;
  std::chrono::steady_clock::time_point idleSince_{};
};

}  // namespace yj
