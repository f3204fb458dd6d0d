/*
 * Serves scripted HTTP or HTTPS answers on a loopback port for tests. An accept thread waits on
 * the listening socket and a stop pipe, and starts one thread per connection. That thread reads
 * requests one after another from a non-blocking socket, records each under the mutex and wakes
 * any waiters, asks the handler for a Reply, and writes the reply's pieces with their delays. It
 * then reads the next request or closes gently. Stopping writes one byte to the pipe that every
 * wait also polls, then joins the accept thread before the connection threads. Helpers build raw
 * HTTP/1.1 answers and write a self-signed identity to PEM files for TLS mode.
 */
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace yj::test {
namespace {

// Lowers ASCII letters only, whatever the locale; header names are compared case-insensitively
// through it.
std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Calls `visit(name, value)` for each "Name: value" line of a header block whose
// lines end with CR LF; returns true as soon as `visit` does.
template <typename Visit>
bool ForEachHeader(std::string_view headers, Visit visit) {
  while (!headers.empty()) {
    size_t end = headers.find("\r\n");
    std::string_view line = headers.substr(0, end);
    // A last line without CR LF is still visited, and then headers becomes empty, which ends the
    // loop.
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
    size_t colon = line.find(':');
    // Lines without a colon, such as an empty one, are skipped.
    if (colon == std::string_view::npos) continue;
    if (visit(TrimBlanks(line.substr(0, colon)), TrimBlanks(line.substr(colon + 1)))) return true;
  }
  return false;
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      // Any unlisted status still gets a well-formed status line, with a generic phrase.
      return "Status";
  }
}

// Server threads keep SIGPIPE blocked: a write to a vanished peer (OpenSSL
// writes with write(2)) then fails with EPIPE and leaves the process alone. The
// pending signal dies with the thread.
void BlockSigpipeOnThisThread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  // The mask applies to the calling thread only, so each server thread calls this for itself.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

enum class Wait { kReady, kStopped, kTimedOut, kFailed };

// Waits for `events` on `fd` or for the stop pipe, whichever comes first.
// A negative `timeoutMs` waits without limit.
Wait WaitFor(int fd, short events, int stopFd, int timeoutMs) {
  pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, events, 0}};
  // With a negative fd only the stop pipe is polled, which turns the wait into a sleep that a stop
  // can end, as Pause uses it.
  const nfds_t count = fd >= 0 ? 2 : 1;
  for (;;) {
    int n = poll(fds, count, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wait::kFailed;
    // The stop pipe is checked first, so a stop wins even when the socket is ready too.
    if (fds[0].revents != 0) return Wait::kStopped;
    if (n == 0) return Wait::kTimedOut;
    return Wait::kReady;  // also on POLLERR / POLLHUP: the next read or write tells
  }
}

struct SslCtxDeleter {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};

// One accepted connection, plain or TLS, over a non-blocking socket. Every wait
// ends early when the server stops.
class Connection {
 public:
  // If SSL_new fails, ssl_ stays null; Handshake then returns false and the connection is dropped.
  Connection(int fd, SSL_CTX* ctx, int stopFd) : fd_(fd), stopFd_(stopFd) {
    if (ctx != nullptr) {
      ssl_ = SSL_new(ctx);
      if (ssl_ != nullptr) SSL_set_fd(ssl_, fd_);
    }
  }
  ~Connection() {
    if (ssl_ != nullptr) SSL_free(ssl_);
    close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Handshake() {
    if (ssl_ == nullptr) return false;
    for (;;) {
      int ret = SSL_accept(ssl_);
      if (ret == 1) return true;
      // The socket is non-blocking, so WANT_READ or WANT_WRITE waits on the socket and retries.
      // Any other error, or a stop, ends the handshake with false.
      if (!WaitForSsl(SSL_get_error(ssl_, ret))) return false;
    }
  }

  // Bytes read (> 0), 0 when the peer has closed, -1 on failure or stop.
  long Read(char* buffer, size_t capacity) {
    for (;;) {
      if (ssl_ != nullptr) {
        // Clearing the queue makes ERR_peek_error and SSL_get_error describe this call alone.
        ERR_clear_error();
        int ret = SSL_read(ssl_, buffer, static_cast<int>(capacity));
        if (ret > 0) return ret;
        int error = SSL_get_error(ssl_, ret);
        // A close notification from the peer counts as an orderly end.
        if (error == SSL_ERROR_ZERO_RETURN) return 0;
        // A syscall error with nothing queued and errno 0 is a bare end of stream, and it is also
        // read as the peer having closed.
        if (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0 && errno == 0) return 0;
        if (!WaitForSsl(error)) return -1;
      } else {
        ssize_t n = recv(fd_, buffer, capacity, 0);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        // Would block: waits, without a timeout, for data or a stop.
        if (WaitFor(fd_, POLLIN, stopFd_, -1) != Wait::kReady) return -1;
      }
    }
  }

  // Writes all of `bytes`; false when the peer is gone or the server stops.
  bool Write(std::string_view bytes) {
    if (bytes.empty()) return true;
    if (ssl_ != nullptr) {
      for (;;) {
        ERR_clear_error();
        int ret = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
        // Partial writes are not enabled, so a positive return means all the bytes went out.
        if (ret > 0) return true;
        if (!WaitForSsl(SSL_get_error(ssl_, ret))) return false;
      }
    }
    while (!bytes.empty()) {
      ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // A zero-byte send, EAGAIN or EWOULDBLOCK falls through to wait for room in the socket.
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (WaitFor(fd_, POLLOUT, stopFd_, -1) != Wait::kReady) return false;
    }
    return true;
  }

  // Sleeps; false when the server stops meanwhile.
  bool Pause(std::chrono::milliseconds delay) {
    if (delay.count() <= 0) return true;
    const auto until = std::chrono::steady_clock::now() + delay;
    for (;;) {
      // The time left is worked out again after each wake. duration_cast rounds down, so less than
      // 1 ms left counts as done.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return true;
      if (WaitFor(-1, 0, stopFd_, static_cast<int>(left.count())) == Wait::kStopped) return false;
    }
  }

  // Ends the sending side and reads what the peer still sends, so that the peer
  // sees an orderly end and not a reset, for a short while at most.
  void CloseGently() {
    if (ssl_ != nullptr) {
      ERR_clear_error();
      SSL_shutdown(ssl_);  // best effort: sends the close notification when it can
    }
    // SHUT_WR sends the end of stream but keeps the read side open to drain the peer. Closing with
    // unread data would send a reset instead.
    shutdown(fd_, SHUT_WR);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char sink[4096];
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      if (WaitFor(fd_, POLLIN, stopFd_, static_cast<int>(left.count())) != Wait::kReady) return;
      ssize_t n = recv(fd_, sink, sizeof sink, 0);
      // Ends on the peer's close or on a real error; EINTR and a wake with nothing to read loop on
      // until the 2 s deadline.
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return;
    }
  }

 private:
  bool WaitForSsl(int error) {
    if (error == SSL_ERROR_WANT_READ) return WaitFor(fd_, POLLIN, stopFd_, -1) == Wait::kReady;
    if (error == SSL_ERROR_WANT_WRITE) return WaitFor(fd_, POLLOUT, stopFd_, -1) == Wait::kReady;
    return false;
  }

  int fd_;
  int stopFd_;
  SSL* ssl_ = nullptr;
};

// Takes the first Content-Length only, and reads its digits up to the first non-digit: "12abc"
// gives 12, and a missing header gives 0, meaning no body.
size_t ContentLength(std::string_view headers) {
  size_t length = 0;
  ForEachHeader(headers, [&](std::string_view name, std::string_view value) {
    if (Lower(name) != "content-length") return false;
    length = 0;
    for (char c : value) {
      if (c < '0' || c > '9') break;
      length = length * 10 + static_cast<size_t>(c - '0');
    }
    return true;
  });
  return length;
}

// Reads one request from `connection`, starting with the bytes in `pending`
// (left over from the request before). False when nothing arrived; a request cut
// off by the peer is returned as far as it came, with `complete` false.
bool ReadRequest(Connection& connection, std::string& pending, RecordedRequest& request,
                 bool& complete) {
  complete = false;
  char buffer[16384];
  size_t headerEnd;
  // Bytes beyond the blank line belong to the body or to the next request on the same connection,
  // and they stay in pending.
  while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos) {
    long n = connection.Read(buffer, sizeof buffer);
    if (n <= 0) {
      // Peer closed: with nothing read, there is no request. A part-read head is kept as raw, with
      // method and target empty and complete false, so Serve records it and stops.
      if (pending.empty()) return false;
      request.raw = std::move(pending);
      pending.clear();
      return true;
    }
    pending.append(buffer, static_cast<size_t>(n));
  }
  const std::string head = pending.substr(0, headerEnd + 2);  // through the last header's CR LF
  const size_t bodyLength = ContentLength(head);
  // Bytes through the blank line plus the body: with headerEnd 100 and Content-Length 5, total is
  // 109.
  const size_t total = headerEnd + 4 + bodyLength;
  while (pending.size() < total) {
    long n = connection.Read(buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
  }
  complete = pending.size() >= total;
  // Takes at most one request; whatever follows stays in pending as the start of the next one.
  const size_t taken = std::min(total, pending.size());
  request.raw = pending.substr(0, taken);
  pending.erase(0, taken);

  const size_t lineEnd = head.find("\r\n");
  const std::string_view line = std::string_view(head).substr(0, lineEnd);
  const size_t firstSpace = line.find(' ');
  // Without a second space, the target runs to the end of the line.
  const size_t secondSpace =
      firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
  request.method = std::string(line.substr(0, firstSpace));
  if (firstSpace != std::string_view::npos) {
    request.target = std::string(line.substr(firstSpace + 1, secondSpace == std::string_view::npos
                                                                 ? std::string_view::npos
                                                                 : secondSpace - firstSpace - 1));
  }
  // The header block without the request line, ending with the last header's CR LF, which lets
  // ForEachHeader split every line.
  request.headers = head.substr(lineEnd + 2);
  // The body is whatever arrived after the blank line, which may be shorter than Content-Length
  // when the request was cut off.
  if (request.raw.size() > headerEnd + 4) request.body = request.raw.substr(headerEnd + 4);
  return true;
}

}  // namespace

// Returns the first header of that name, compared case-insensitively. An absent header and an
// empty value both give "", and HasHeader tells the two apart.
std::string RecordedRequest::Header(const std::string& name) const {
  std::string found;
  const std::string wanted = Lower(name);
  ForEachHeader(headers, [&](std::string_view lineName, std::string_view value) {
    if (Lower(lineName) != wanted) return false;
    found = std::string(value);
    return true;
  });
  return found;
}

bool RecordedRequest::HasHeader(const std::string& name) const {
  const std::string wanted = Lower(name);
  return ForEachHeader(headers, [&](std::string_view lineName, std::string_view) {
    return Lower(lineName) == wanted;
  });
}

Reply Reply::Bytes(std::string bytes) {
  Reply reply;
  reply.pieces.push_back({std::move(bytes), std::chrono::milliseconds(0)});
  return reply;
}

// Adds a Content-Length for the body unless the caller gave one or a Transfer-Encoding, so a body
// from ChunkedBody passes unchanged. A 404 with "not found" gets Content-Length: 9.
Reply Reply::Http(int status, std::string body, std::vector<std::string> headerLines) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
  bool hasLength = false;
  for (const std::string& line : headerLines) {
    const std::string lower = Lower(line);
    if (lower.starts_with("content-length:") || lower.starts_with("transfer-encoding:")) {
      hasLength = true;
    }
    text += line + "\r\n";
  }
  if (!hasLength) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  text += "\r\n";
  text += body;
  // The whole answer is one piece with no delay before it.
  return Bytes(std::move(text));
}

TlsIdentity MakeSelfSignedIdentity(const std::string& directory) {
  // Names of their own, so that test processes running side by side never share files.
  static std::atomic<int> made{0};
  const int number = ++made;
  const std::string stem =
      directory + "/loopback_" + std::to_string(getpid()) + "_" + std::to_string(number);
  TlsIdentity identity{stem + "_cert.pem", stem + "_key.pem"};
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  bool ok = key != nullptr && certificate != nullptr;
  if (ok) {
    X509_set_version(certificate, 2);
    // A fresh serial each time, so that two identities never look alike.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate),
                     static_cast<long>(std::time(nullptr) % 1000000) * 1000 + number % 1000);
    // Valid from one hour before now until seven days after.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7L * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // CA:TRUE with keyCertSign lets the certificate act as its own trust root. The alternative
    // names cover both the localhost address that Url gives and 127.0.0.1.
    const std::pair<int, const char*> extensions[] = {
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
        {NID_ext_key_usage, "serverAuth"},
        {NID_subject_key_identifier, "hash"},
        {NID_authority_key_identifier, "keyid:always"},
        {NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
    };
    for (const auto& [nid, value] : extensions) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      ok = ok && extension != nullptr && X509_add_ext(certificate, extension, -1) == 1;
      // Freed on every pass, whether or not it was added.
      X509_EXTENSION_free(extension);
    }
    ok = ok && X509_sign(certificate, key, EVP_sha256()) > 0;
  }
  if (ok) {
    FILE* file = std::fopen(identity.certificatePemPath.c_str(), "wb");
    ok = file != nullptr && PEM_write_X509(file, certificate) == 1;
    // fclose is checked as well, since a failed final flush would leave an incomplete PEM file.
    if (file != nullptr) ok = std::fclose(file) == 0 && ok;
  }
  if (ok) {
    FILE* file = std::fopen(identity.privateKeyPemPath.c_str(), "wb");
    ok = file != nullptr &&
         PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (file != nullptr) ok = std::fclose(file) == 0 && ok;
  }
  X509_free(certificate);
  EVP_PKEY_free(key);
  if (!ok) throw std::runtime_error("could not make a self-signed certificate in " + directory);
  return identity;
}

struct LoopbackServer::Impl {
  Handler handler;
  std::unique_ptr<SSL_CTX, SslCtxDeleter> tls;
  int listenFd = -1;
  int stopPipe[2] = {-1, -1};
  uint16_t port = 0;
  bool ipv6 = false;
  std::thread acceptThread;

  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  std::vector<RecordedRequest> requests;
  std::vector<std::thread> connectionThreads;
  // Counts accepted connections; each thread's number is its 1-based place in that count, and it
  // is stored in every request it reads.
  size_t connections = 0;

  void Start() {
    if (pipe2(stopPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    // The listening socket is non-blocking, so an accept after a wake never hangs if that
    // connection has already gone.
    listenFd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0) throw std::runtime_error("socket failed");
    sockaddr_storage address{};
    socklen_t length;
    if (ipv6) {
      auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
      v6.sin6_family = AF_INET6;
      v6.sin6_addr = in6addr_loopback;
      length = sizeof v6;
    } else {
      auto& v4 = reinterpret_cast<sockaddr_in&>(address);
      v4.sin_family = AF_INET;
      v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof v4;
    }
    auto* any = reinterpret_cast<sockaddr*>(&address);
    // No port is set, so the kernel picks one, and getsockname reads it back.
    if (bind(listenFd, any, length) != 0 || listen(listenFd, 64) != 0 ||
        getsockname(listenFd, any, &length) != 0) {
      throw std::runtime_error(ipv6 ? "could not listen on [::1]"
                                    : "could not listen on 127.0.0.1");
    }
    port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                      : reinterpret_cast<sockaddr_in&>(address).sin_port);
    acceptThread = std::thread([this] { AcceptLoop(); });
  }

  // Starts; a failed start releases what it took before the error goes on.
  void StartOrCleanUp() {
    try {
      Start();
    } catch (...) {
      // Stop copes with a partial start: it writes and closes only descriptors that exist, and
      // joins the thread only if it is joinable.
      Stop();
      throw;
    }
  }

  void Stop() {
    if (stopPipe[1] >= 0) {
      const char byte = 1;
      while (write(stopPipe[1], &byte, 1) < 0 && errno == EINTR) {
      }
    }
    if (acceptThread.joinable()) acceptThread.join();
    // The accept thread has ended, so the list of connection threads no longer grows.
    for (std::thread& thread : connectionThreads) thread.join();
    connectionThreads.clear();
    if (listenFd >= 0) close(listenFd);
    for (int fd : stopPipe) {
      if (fd >= 0) close(fd);
    }
  }

  void AcceptLoop() {
    BlockSigpipeOnThisThread();
    for (;;) {
      Wait wait = WaitFor(listenFd, POLLIN, stopPipe[0], -1);
      if (wait == Wait::kStopped || wait == Wait::kFailed) return;
      // Accepted sockets are non-blocking, as Connection's waits need; a failed accept is skipped.
      int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) continue;
      int one = 1;
      // TCP_NODELAY sends each paced piece at once instead of holding small writes back.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(mutex);
      const int number = static_cast<int>(++connections);
      connectionThreads.emplace_back([this, fd, number] { Serve(fd, number); });
    }
  }

  void Serve(int fd, int number) {
    BlockSigpipeOnThisThread();
    Connection connection(fd, tls.get(), stopPipe[0]);
    // A failed handshake drops the connection without recording anything.
    if (tls != nullptr && !connection.Handshake()) return;
    std::string pending;
    for (;;) {
      RecordedRequest request;
      bool complete = false;
      if (!ReadRequest(connection, pending, request, complete)) return;
      request.connection = number;
      {
        std::lock_guard lock(mutex);
        // Requests are recorded before the handler runs, cut-off ones too, so tests also see
        // requests that were never answered.
        requests.push_back(request);
      }
      arrived.notify_all();
      if (!complete) return;
      // Without a handler, every request gets an empty 200.
      const Reply reply = handler ? handler(request) : Reply::Http(200, "");
      // Drops the connection without writing a single byte.
      if (reply.closeWithoutAnswer) return;
      for (const Piece& piece : reply.pieces) {
        if (!connection.Pause(piece.delayBefore) || !connection.Write(piece.bytes)) return;
      }
      // Sends filler until the peer goes or the server stops, so the client never sees the answer
      // end.
      if (reply.endless) {
        const std::string filler(16384, 'x');
        while (connection.Write(filler)) {
        }
        return;
      }
      if (!connection.Pause(reply.silenceAfter)) return;
      // Without keep-alive the connection closes gently; otherwise the loop reads the next
      // request, starting with what is left in pending.
      if (!reply.keepAlive) {
        connection.CloseGently();
        return;
      }
    }
  }
};

LoopbackServer::LoopbackServer(Handler handler) : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->StartOrCleanUp();
}

LoopbackServer::LoopbackServer(Handler handler, TlsIdentity tls) : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (ctx == nullptr) throw std::runtime_error("SSL_CTX_new failed");
  impl_->tls.reset(ctx);
  // A peer that closes without a close notification then reads as an end of stream, not as an
  // error.
  SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // Lets SSL_write be retried after WANT_WRITE without OpenSSL rejecting the call because the
  // buffer has moved.
  SSL_CTX_set_mode(ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (SSL_CTX_use_certificate_chain_file(ctx, tls.certificatePemPath.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, tls.privateKeyPemPath.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx) != 1) {
    throw std::runtime_error("could not load the TLS identity " + tls.certificatePemPath);
  }
  impl_->StartOrCleanUp();
}

LoopbackServer::LoopbackServer(Handler handler, LoopbackFamily family)
    : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->ipv6 = family == LoopbackFamily::kIpv6;
  impl_->StartOrCleanUp();
}

LoopbackServer::~LoopbackServer() {
  impl_->Stop();
}

uint16_t LoopbackServer::port() const {
  return impl_->port;
}

std::string LoopbackServer::Url(const std::string& path) const {
  // TLS addresses use localhost, the name the self-signed certificate carries; plain ones use the
  // literal loopback address of their family.
  if (impl_->tls != nullptr) return "https://localhost:" + std::to_string(impl_->port) + path;
  if (impl_->ipv6) return "http://[::1]:" + std::to_string(impl_->port) + path;
  return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

size_t LoopbackServer::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

bool LoopbackServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  // Waits until at least count requests, cut-off ones included, have been recorded; false when the
  // timeout passes first.
  return impl_->arrived.wait_for(lock, timeout, [&] { return impl_->requests.size() >= count; });
}

size_t LoopbackServer::ConnectionCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connections;
}

// Each chunk is its size in hex, CR LF, its bytes and CR LF, and a zero-size chunk ends the body.
// "hello" with chunkBytes 2 gives 2 "he", 2 "ll", 1 "o", then 0; an empty body gives only the
// final chunk.
std::string ChunkedBody(const std::string& body, size_t chunkBytes) {
  std::string text;
  for (size_t at = 0; at < body.size(); at += chunkBytes) {
    const std::string piece = body.substr(at, chunkBytes);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    text += size + piece + "\r\n";
  }
  return text + "0\r\n\r\n";
}

}  // namespace yj::test
