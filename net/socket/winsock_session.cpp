#include "net/socket/winsock_session.h"

#include <cerrno>
#include <csignal>

namespace yj {

WinsockSession::~WinsockSession() = default;

// Every socket write already passes MSG_NOSIGNAL; SIGPIPE is ignored as well so
// that no other write to a vanished peer can end the process. A disposition the
// program has chosen itself is left alone.
void WinsockSession::Start() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0) {
    startResult_ = errno;
    return;
  }
  if (current.sa_handler == SIG_DFL && !(current.sa_flags & SA_SIGINFO)) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGPIPE, &ignore, nullptr) != 0) {
      startResult_ = errno;
      return;
    }
  }
  startResult_ = 0;
}

}  // namespace yj
