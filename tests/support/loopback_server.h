// A scriptable HTTP server on 127.0.0.1 for tests: it records every request byte
// for byte and answers with scripted bytes (split writes, delays, early close,
// silence, a never-ending body). Optionally speaks TLS with a given certificate.
//
// Each connection is served on its own thread; the handler runs on that thread
// once a whole request (headers and Content-Length body) has arrived. A request
// cut off by the client is recorded as it came, and not answered. Waits inside
// the server end as soon as the server is destroyed, and the server threads never
// raise SIGPIPE for the process.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace yj::test {

struct RecordedRequest {
  std::string raw;      // every byte received on the connection for this request
  std::string method;   // "GET"
  std::string target;   // "/path?query" as sent on the request line
  std::string headers;  // header lines after the request line, each ended by CR LF
  std::string body;     // Content-Length bytes after the blank line
  int connection = 0;   // 1-based number of the connection it arrived on, in accept order
  std::string Header(const std::string& name) const;  // value of the first such line, trimmed
  bool HasHeader(const std::string& name) const;      // some line has this name (any case)
};

struct Piece {
  std::string bytes;
  std::chrono::milliseconds delayBefore{0};
};

struct Reply {
  std::vector<Piece> pieces;                  // written in order, each with its own send()
  std::chrono::milliseconds silenceAfter{0};  // stay open and silent before closing
  bool endless = false;             // after the pieces, send filler bytes until the peer goes
  bool keepAlive = false;           // read the next request on the same connection
  bool closeWithoutAnswer = false;  // close as soon as the request is read

  static Reply Bytes(std::string bytes);  // one piece, then close
  // A complete answer: "HTTP/1.1 <status> <reason>\r\n" (the usual reason phrase, e.g.
  // "301 Moved Permanently"), the header lines, "Content-Length" unless a line gives
  // Content-Length or Transfer-Encoding, the blank line, the body.
  static Reply Http(int status, std::string body, std::vector<std::string> headerLines = {});
};

using Handler = std::function<Reply(const RecordedRequest&)>;

// `body` in the chunked transfer coding, in chunks of `chunkBytes`, with the last chunk.
std::string ChunkedBody(const std::string& body, size_t chunkBytes = 7000);

struct TlsIdentity {
  std::string certificatePemPath;
  std::string privateKeyPemPath;
};

// Makes a throw-away self-signed certificate for "localhost" and 127.0.0.1 in
// `directory`, under file names no other call (in any process) uses; the caller
// may delete the files once its servers are gone. Throws std::runtime_error on failure.
TlsIdentity MakeSelfSignedIdentity(const std::string& directory);

// Which loopback address a plain server listens on.
enum class LoopbackFamily { kIpv4, kIpv6 };

class LoopbackServer {
 public:
  explicit LoopbackServer(Handler handler);
  LoopbackServer(Handler handler, TlsIdentity tls);
  // kIpv6: listens on [::1]; throws std::runtime_error where the system has no IPv6.
  LoopbackServer(Handler handler, LoopbackFamily family);
  ~LoopbackServer();  // stops accepting, closes open connections, joins its threads
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t port() const;
  // "http://127.0.0.1:<port>" + path ("http://[::1]:<port>" on IPv6), or
  // "https://localhost:<port>" + path with TLS.
  std::string Url(const std::string& path) const;
  std::vector<RecordedRequest> Requests() const;  // in arrival order
  size_t RequestCount() const;
  // Waits until at least `count` requests have arrived; false after `timeout`.
  bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;
  size_t ConnectionCount() const;  // connections accepted so far

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace yj::test
