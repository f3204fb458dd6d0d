/*
 * Runs an HTTP proxy for tests that only connects to loopback. An accept thread starts one thread
 * per client. That thread reads the request head and records its first line. It then either opens
 * a CONNECT tunnel or rewrites an absolute-form request into origin form, and after that relays
 * bytes both ways. Every blocking poll also watches a stop pipe, so the destructor can end the
 * accept loop and every relay with a single byte and then join all the threads. The recorded lines
 * and the thread list share one mutex.
 */
#include "tests/support/forwarding_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace yj::test {
namespace {

// send may take only part of the bytes, so this loops until all are gone. MSG_NOSIGNAL keeps a
// closed peer from raising SIGPIPE. EINTR is retried, and any other failure or a zero-byte send
// returns false.
bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A loopback connection to "host:port" (host: localhost, 127.0.0.1 or [::1]); -1 otherwise.
int ConnectLoopback(std::string_view authority) {
  const size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) return -1;
  std::string host(authority.substr(0, colon));
  const int port = std::atoi(std::string(authority.substr(colon + 1)).c_str());
  // "[::1]:8080" loses its brackets and gives host "::1" and port 8080. rfind picks the colon
  // after the bracket, not one inside the address.
  if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  if (host == "localhost") host = "127.0.0.1";
  // Any host other than loopback is refused here, so no connection ever leaves the machine.
  if (host != "127.0.0.1" && host != "::1") return -1;
  const bool v6 = host == "::1";
  const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int result;
  if (v6) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(static_cast<uint16_t>(port));
    result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } else {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  if (result != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

struct ForwardingProxy::Impl {
  int listenFd = -1;
  // The read end is polled by every loop. The one stop byte is never read, so it keeps every
  // poller awake and each of them returns.
  int stopPipe[2] = {-1, -1};
  uint16_t port = 0;
  std::thread acceptThread;
  mutable std::mutex mutex;
  std::vector<std::thread> threads;
  std::vector<std::string> lines;

  // Copies bytes both ways until either side closes or the proxy stops.
  void Pipe(int a, int b) {
    char buffer[65536];
    for (;;) {
      // Waits without a timeout; only the stop byte, data, or a closed side wakes it.
      pollfd fds[3] = {{stopPipe[0], POLLIN, 0}, {a, POLLIN, 0}, {b, POLLIN, 0}};
      if (poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents != 0) return;
      for (int i = 1; i <= 2; ++i) {
        if (fds[i].revents == 0) continue;
        const int from = fds[i].fd;
        const int to = from == a ? b : a;
        const ssize_t n = recv(from, buffer, sizeof buffer, 0);
        // A recv of 0 means one side closed, and that ends the whole tunnel, not just one
        // direction.
        if (n <= 0 || !SendAll(to, std::string_view(buffer, static_cast<size_t>(n)))) return;
      }
    }
  }

  void Serve(int client) {
    std::string head;
    char buffer[4096];
    // Reads until the blank line that ends the head. Bytes past it, such as a body or the first
    // TLS bytes after CONNECT, stay in head.
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd fds[2] = {{stopPipe[0], POLLIN, 0}, {client, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno == EINTR) continue;
      // A stop byte counts as a failure, so the client is closed.
      const ssize_t n = fds[0].revents != 0 ? -1 : recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) {
        close(client);
        return;
      }
      head.append(buffer, static_cast<size_t>(n));
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    }
    const size_t space = line.find(' ');
    const size_t secondSpace = line.find(' ', space + 1);
    const std::string method = line.substr(0, space);
    const std::string target = line.substr(space + 1, secondSpace - space - 1);
    int upstream = -1;
    if (method == "CONNECT") {
      upstream = ConnectLoopback(target);
      if (upstream >= 0 && SendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n") &&
          head.size() > head.find("\r\n\r\n") + 4) {
        SendAll(upstream, head.substr(head.find("\r\n\r\n") + 4));
      }
    } else if (target.starts_with("http://")) {
      const size_t pathStart = target.find('/', 7);
      const std::string authority = target.substr(7, pathStart - 7);
      const std::string path = pathStart == std::string::npos ? "/" : target.substr(pathStart);
      upstream =
          ConnectLoopback(authority.find(':') == std::string::npos ? authority + ":80" : authority);
      if (upstream >= 0) {
        // Rebuilds the head from the method, the path, the rest of the request line from its
        // second space on (the version), and then the header lines and any bytes after them,
        // unchanged.
        SendAll(upstream,
                method + " " + path + line.substr(secondSpace) + head.substr(line.size()));
      }
    }
    if (upstream < 0) {
      // A refused host or a failed connect gets a 502 with Connection: close, and the client is
      // then closed.
      SendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else {
      Pipe(client, upstream);
      close(upstream);
    }
    close(client);
  }

  void AcceptLoop() {
    for (;;) {
      pollfd fds[2] = {{stopPipe[0], POLLIN, 0}, {listenFd, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents != 0) return;
      const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::lock_guard lock(mutex);
      // The list grows under the mutex. The destructor joins it only after the accept thread has
      // ended, so by then it no longer changes.
      threads.emplace_back([this, client] { Serve(client); });
    }
  }
};

ForwardingProxy::ForwardingProxy() : impl_(std::make_unique<Impl>()) {
  // The stop pipe must exist before any thread starts, since every loop polls its read end.
  if (pipe2(impl_->stopPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  impl_->listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The address keeps port 0, so the kernel picks a free port, and getsockname then reads that
  // port back.
  if (impl_->listenFd < 0 ||
      bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(impl_->listenFd, 64) != 0 ||
      getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the proxy could not listen on 127.0.0.1");
  }
  impl_->port = ntohs(address.sin_port);
  impl_->acceptThread = std::thread([this] { impl_->AcceptLoop(); });
}

ForwardingProxy::~ForwardingProxy() {
  const char byte = 1;
  // One byte wakes every poll at once, since nothing ever reads it; EINTR is retried.
  while (write(impl_->stopPipe[1], &byte, 1) < 0 && errno == EINTR) {
  }
  impl_->acceptThread.join();
  // The client threads are joined after the accept thread, so no new thread can be added
  // meanwhile.
  for (std::thread& thread : impl_->threads) thread.join();
  close(impl_->listenFd);
  for (int fd : impl_->stopPipe) close(fd);
}

uint16_t ForwardingProxy::port() const {
  return impl_->port;
}

std::string ForwardingProxy::Url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

std::vector<std::string> ForwardingProxy::RequestLines() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lines;
}

}  // namespace yj::test
