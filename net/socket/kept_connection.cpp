#include "net/socket/kept_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace yj {
namespace {

// An idle keep-alive connection has nothing to read. Readable means the server
// closed it (a read gives 0), reset it, or sent bytes nobody asked for; any of
// them makes it unfit for the next request.
bool LooksUsable(int handle) {
  pollfd entry{handle, POLLIN, 0};
  int ready;
  do {
    ready = poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 0;
}

}  // namespace

bool KeptConnection::TakeFor(const std::string& host, uint16_t port, TcpSocket& into) {
  if (!Holds()) return false;
  const bool fresh = std::chrono::steady_clock::now() - idleSince_ <= idleLimit_;
  if (host != host_ || port != port_ || !fresh || !LooksUsable(socket_.Handle())) {
    Close();
    return false;
  }
  into = std::move(socket_);
  return true;
}

void KeptConnection::Keep(const std::string& host, uint16_t port, TcpSocket& from) {
  socket_ = std::move(from);
  host_ = host;
  port_ = port;
  idleSince_ = std::chrono::steady_clock::now();
}

void KeptConnection::Close() {
  socket_.Close();
}

}  // namespace yj
