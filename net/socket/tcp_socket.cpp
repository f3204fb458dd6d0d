/*
 * Wraps POSIX IPv4 sockets in TcpSocket. Each operation reports success by its result and leaves a
 * failure code in a per-thread value that LastError() returns. Helpers in the unnamed namespace do
 * the shared steps: EnsureOpen guards the system calls, ResolveHost turns text into an address,
 * WaitFor polls one descriptor against a deadline, and ConnectNonBlocking carries Connect's
 * bounded wait. Handle 0 means no socket, so descriptors from socket() and accept4() pass through
 * KeepableDescriptor, which moves a 0 aside. Create comes before Bind, Connect, Listen or the UDP
 * calls, while Close and moves return the handle to 0.
 */
#include "net/socket/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <climits>

namespace yj {
namespace {

// Per thread, so a failure on one thread never overwrites the code another thread is about to read
// through LastError().
thread_local int lastError = 0;

void SetLastError(int code) {
  lastError = code;
}

// Records errno of the call that just failed.
void RecordErrno() {
  lastError = errno;
}

bool IsOpen(int handle) {
  // -1 marks a failed Create or Copy and 0 an empty object; any other value, even a negative one
  // adopted through Handle(int), counts as open.
  return handle != 0 && handle != -1;
}

// Whether the object holds a socket to act on; when not, the last error says so
// and no system call is made.
bool EnsureOpen(int handle) {
  if (IsOpen(handle)) return true;
  SetLastError(EBADF);
  return false;
}

// Handle 0 means "no socket", so a descriptor that happens to be 0 (standard
// input closed) is moved to a higher number before it is kept.
int KeepableDescriptor(int fd) {
  if (fd != 0) return fd;
  // With a minimum of 1, F_DUPFD_CLOEXEC takes the lowest free descriptor from 1 up and keeps
  // close-on-exec, as socket() and accept4() were asked for.
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
  // close() may change errno, so the dup's errno is saved and restored for the caller's
  // RecordErrno; the 0 is closed either way, so a failed dup returns -1 without a leaked
  // descriptor.
  int saved = errno;
  close(fd);
  errno = saved;
  return moved;
}

enum class Readiness { kReady, kTimedOut, kFailed };

// Waits up to `timeoutSeconds` whole seconds for `events` on `handle`. A failed
// wait leaves errno set; the caller goes on and lets the following call fail.
Readiness WaitFor(int handle, short events, int timeoutSeconds) {
  if (!IsOpen(handle)) {
    errno = EBADF;
    return Readiness::kFailed;
  }
  // A negative time-out means no wait; the upper clamp keeps the millisecond count within int for
  // poll(): INT_MAX / 1000 is 2147483 seconds.
  if (timeoutSeconds < 0) timeoutSeconds = 0;
  if (timeoutSeconds > INT_MAX / 1000) timeoutSeconds = INT_MAX / 1000;
  using Clock = std::chrono::steady_clock;
  // A steady-clock deadline, so a poll interrupted by a signal resumes with only the time left
  // instead of starting over.
  const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd entry{handle, events, 0};
    // Once the deadline has passed, poll runs with 0 and only reports the current state.
    int result = poll(&entry, 1, left > 0 ? static_cast<int>(left) : 0);
    if (result > 0) return Readiness::kReady;
    if (result == 0) return Readiness::kTimedOut;
    if (errno != EINTR) return Readiness::kFailed;
  }
}

// Dotted IPv4 text first, then a name lookup. A host that does not resolve sets
// the last error to 10022 and leaves the network alone.
bool ResolveHost(const std::string& host, in_addr& address) {
  const std::string name = TextFromBytes(host);
  // An empty name skips both attempts and fails.
  if (!name.empty() && inet_pton(AF_INET, name.c_str(), &address) == 1) return true;
  if (!name.empty()) {
    addrinfo hints{};
    // Only IPv4 answers are asked for; the loop still checks the family and takes the first
    // AF_INET entry.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0 && found != nullptr) {
      bool ok = false;
      for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
          address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
          ok = true;
          break;
        }
      }
      // The list is freed whether or not an entry was taken.
      freeaddrinfo(found);
      if (ok) return true;
    }
  }
  SetLastError(kErrorInvalidArgument);
  return false;
}

sockaddr_in MakeAddress(in_addr address, uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  // The port is stored in network byte order, e.g. 80 as the bytes 0x00 0x50.
  result.sin_port = htons(port);
  result.sin_addr = address;
  return result;
}

// connect() on a non-blocking socket, then a wait of up to `timeoutSeconds` for
// its end; SO_ERROR tells how it ended.
bool ConnectNonBlocking(int handle, const sockaddr_in& where, int timeoutSeconds) {
  // An immediate 0 needs no wait.
  if (connect(handle, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0) return true;
  // EINTR leaves the connection going on in the background, like EINPROGRESS.
  if (errno != EINPROGRESS && errno != EINTR && errno != EWOULDBLOCK && errno != EAGAIN) {
    RecordErrno();
    return false;
  }
  // Marks the wait in progress; each failing outcome below replaces it, while a success leaves it
  // in place.
  SetLastError(kErrorWouldBlock);
  const Readiness ready = WaitFor(handle, POLLOUT, timeoutSeconds);
  if (ready == Readiness::kTimedOut) {
    SetLastError(ETIMEDOUT);
    return false;
  }
  if (ready == Readiness::kFailed) {
    RecordErrno();
    return false;
  }
  // Writable only means the attempt has ended; SO_ERROR holds 0 for a made connection or the errno
  // of a failed one, e.g. ECONNREFUSED.
  int pending = 0;
  socklen_t length = sizeof pending;
  if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) {
    RecordErrno();
    return false;
  }
  if (pending != 0) {
    SetLastError(pending);
    return false;
  }
  return true;
}

void DescribeAddress(const sockaddr_in& from, std::string& address, uint16_t& port) {
  char dotted[INET_ADDRSTRLEN] = {};
  // An unconvertible address yields an empty string.
  if (inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted) == nullptr) dotted[0] = '\0';
  address = dotted;
  port = ntohs(from.sin_port);
}

// getsockname or getpeername into a dotted address and a port.
template <typename Query>
bool QueryAddress(int handle, Query query, std::string& address, uint16_t& port) {
  sockaddr_in found{};
  socklen_t length = sizeof found;
  if (EnsureOpen(handle)) {
    if (query(handle, reinterpret_cast<sockaddr*>(&found), &length) != 0) {
      RecordErrno();
    } else if (found.sin_family == AF_INET) {
      DescribeAddress(found, address, port);
      return true;
    } else {
      // A non-IPv4 address, e.g. on a descriptor adopted through Handle(int), is reported as
      // EAFNOSUPPORT.
      SetLastError(EAFNOSUPPORT);
    }
  }
  // Each failure path clears the outputs to "" and 0, so the caller never reads stale values.
  address.clear();
  port = 0;
  return false;
}

}  // namespace

TcpSocket::~TcpSocket() {
  Close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : handle_(other.handle_) {
  // The source is left empty, so its destructor closes nothing.
  other.handle_ = 0;
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
  // A self-move does nothing; otherwise the held socket is closed before the new one is taken.
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = 0;
  }
  return *this;
}

TcpSocket TcpSocket::Copy() const {
  TcpSocket copy;
  // An empty or failed object passes on its marker (0 or -1) without a system call.
  if (!IsOpen(handle_)) {
    copy.handle_ = handle_;
    return copy;
  }
  // A new descriptor number for the same open socket, at 1 or above so it never reads as "no
  // socket".
  int duplicate = fcntl(handle_, F_DUPFD_CLOEXEC, 1);
  if (duplicate < 0) {
    RecordErrno();
    // A failed duplicate gives a copy marked -1, as a failed Create does.
    copy.handle_ = -1;
  } else {
    copy.handle_ = duplicate;
  }
  return copy;
}

bool TcpSocket::Create(bool udp) {
  // SOCK_CLOEXEC keeps the descriptor out of programs started with exec.
  int fd = socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  if (fd >= 0) fd = KeepableDescriptor(fd);
  if (fd < 0) {
    RecordErrno();
    handle_ = -1;
    return false;
  }
  handle_ = fd;
  return true;
}

bool TcpSocket::Bind(uint16_t port, const std::string& address) {
  in_addr local{};
  local.s_addr = htonl(INADDR_ANY);
  if (!address.empty()) {
    const std::string dotted = TextFromBytes(address);
    if (inet_pton(AF_INET, dotted.c_str(), &local) != 1) {
      SetLastError(kErrorInvalidArgument);
      return false;
    }
  }
  if (!EnsureOpen(handle_)) return false;
  sockaddr_in where = MakeAddress(local, port);
  if (bind(handle_, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
    RecordErrno();
    return false;
  }
  return true;
}

bool TcpSocket::Connect(const std::string& host, uint16_t port, int timeoutSeconds) {
  in_addr remote{};
  if (!ResolveHost(host, remote)) return false;
  if (!EnsureOpen(handle_)) return false;
  // A blocking connect() would wait for the system's own time-out (minutes when
  // the peer drops SYNs), so the connection is always made non-blocking and
  // waited for here.
  const int flags = fcntl(handle_, F_GETFL);
  if (flags < 0) {
    RecordErrno();
    return false;
  }
  // Only a socket that was blocking is switched and then switched back; one that is already
  // non-blocking keeps its flags.
  const bool wasBlocking = (flags & O_NONBLOCK) == 0;
  if (wasBlocking && fcntl(handle_, F_SETFL, flags | O_NONBLOCK) != 0) {
    RecordErrno();
    return false;
  }
  const bool connected = ConnectNonBlocking(handle_, MakeAddress(remote, port), timeoutSeconds);
  if (wasBlocking) {
    const int saved = lastError;
    fcntl(handle_, F_SETFL, flags);
    lastError = saved;
  }
  return connected;
}

void TcpSocket::Close() {
  // A -1 from a failed Create stays -1; an open handle is closed and reset to 0, so a second Close
  // or the destructor does nothing.
  if (!IsOpen(handle_)) return;
  close(handle_);
  handle_ = 0;
}

bool TcpSocket::Send(std::string_view bytes, int timeoutSeconds) {
  // A wait that fails still goes on to send(), whose own error then decides; a time-out returns
  // false.
  Readiness ready = WaitFor(handle_, POLLOUT, timeoutSeconds);
  if (ready == Readiness::kTimedOut) return false;
  if (ready == Readiness::kFailed) RecordErrno();
  size_t sent = 0;
  // send may take only part of the data, so the loop sends the rest until all is out, e.g. 10000
  // bytes taken as 8192 and then 1808.
  while (sent < bytes.size()) {
    if (!EnsureOpen(handle_)) return false;
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of SIGPIPE.
    ssize_t taken = send(handle_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (taken < 0 && errno == EINTR) continue;
    if (taken <= 0) {
      if (taken < 0) RecordErrno();
      return false;
    }
    sent += static_cast<size_t>(taken);
  }
  return true;
}

bool TcpSocket::Receive(std::string& bytes, int timeoutSeconds) {
  bytes.clear();
  if (!EnsureOpen(handle_)) return false;
  // The string is sized to a full block for recv to fill and then cut to the count; 0 (peer
  // closed) and -1 both leave it empty and return false.
  bytes.resize(kReceiveBlockBytes);
  const long got = ReceiveInto(bytes.data(), kReceiveBlockBytes, timeoutSeconds);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return got > 0;
}

long TcpSocket::ReceiveInto(char* into, size_t capacity, int timeoutSeconds) {
  if (!EnsureOpen(handle_)) return -1;
  // Bytes already waiting are taken without a wait; only an empty socket is
  // waited for.
  ssize_t got;
  do {
    got = recv(handle_, into, capacity, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  // A failed wait, as opposed to a time-out, falls through to a second recv whose error is then
  // recorded.
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    if (WaitFor(handle_, POLLIN, timeoutSeconds) == Readiness::kTimedOut) {
      SetLastError(ETIMEDOUT);
      return -1;
    }
    do {
      got = recv(handle_, into, capacity, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
  }
  if (got < 0) {
    RecordErrno();
    return -1;
  }
  return static_cast<long>(got);
}

bool TcpSocket::Listen() {
  if (!EnsureOpen(handle_)) return false;
  // Up to 5 connections may wait for Accept.
  if (listen(handle_, 5) != 0) {
    RecordErrno();
    return false;
  }
  return true;
}

int TcpSocket::Handle(int newHandle) {
  if (newHandle == handle_) return handle_;  // adopting what is held already
  // Any other value closes the held socket first; from then on the new descriptor is owned and
  // closed by this object.
  Close();
  handle_ = newHandle;
  return handle_;
}

bool TcpSocket::Accept(TcpSocket& into) {
  if (!EnsureOpen(handle_)) return false;
  int fd;
  do {
    // The peer's address is not fetched here; PeerAddress can read it from the accepted socket.
    fd = accept4(handle_, nullptr, nullptr, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) fd = KeepableDescriptor(fd);
  if (fd < 0) {
    RecordErrno();
    return false;
  }
  // Handle closes whatever socket `into` held before.
  into.Handle(fd);
  return true;
}

long TcpSocket::SendTo(std::string_view bytes, const std::string& host, uint16_t port) {
  in_addr remote{};
  // An unresolved host returns 0 with last error 10022, a closed handle -1; otherwise the result
  // is the byte count sendto reports, or -1.
  if (!ResolveHost(host, remote)) return 0;
  if (!EnsureOpen(handle_)) return -1;
  sockaddr_in where = MakeAddress(remote, port);
  ssize_t sent;
  do {
    sent = sendto(handle_, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                  reinterpret_cast<const sockaddr*>(&where), sizeof where);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    RecordErrno();
    return -1;
  }
  return static_cast<long>(sent);
}

std::string TcpSocket::ReceiveFrom(std::string& fromAddress, uint16_t& fromPort,
                                   int timeoutSeconds) {
  Readiness ready = WaitFor(handle_, POLLIN, timeoutSeconds);
  if (ready == Readiness::kTimedOut) return {};
  // One datagram of up to 8191 bytes; recvfrom cuts a longer one.
  std::string bytes(kReceiveBlockBytes, '\0');
  sockaddr_in from{};
  socklen_t length = sizeof from;
  ssize_t got = -1;
  // A closed handle leaves got at -1, so the outputs are cleared below and an empty string is
  // returned.
  if (EnsureOpen(handle_)) {
    do {
      got = recvfrom(handle_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     &length);
    } while (got < 0 && errno == EINTR);
    if (got < 0) RecordErrno();
  }
  if (got < 0) {
    fromAddress.clear();
    fromPort = 0;
    return {};
  }
  DescribeAddress(from, fromAddress, fromPort);
  bytes.resize(static_cast<size_t>(got));
  return bytes;
}

bool TcpSocket::LocalAddress(std::string& address, uint16_t& port) const {
  // The local end, e.g. the port the system chose for a Connect made without Bind.
  return QueryAddress(handle_, getsockname, address, port);
}

bool TcpSocket::PeerAddress(std::string& address, uint16_t& port) const {
  return QueryAddress(handle_, getpeername, address, port);
}

bool TcpSocket::EnableBroadcast() {
  if (!EnsureOpen(handle_)) return false;
  int on = 1;
  // Needed before SendTo to a broadcast address, which the system otherwise refuses.
  if (setsockopt(handle_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    RecordErrno();
    return false;
  }
  return true;
}

int TcpSocket::LastError() {
  // Reads only the calling thread's code.
  return lastError;
}

}  // namespace yj
