// A scriptable HTTP server on 127.0.0.1 for tests: it records every request byte
// for byte and answers with scripted bytes (split writes, delays, early close,
// silence, a never-ending body). Optionally speaks TLS with a given certificate.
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
  std::string Header(const std::string& name) const;  // value of the first such line, trimmed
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
  // A complete answer: "HTTP/1.1 <status>\r\n", the headers, Content-Length, blank line, body.
  static Reply Http(int status, std::string body, std::vector<std::string> headerLines = {});
};

using Handler = std::function<Reply(const RecordedRequest&)>;

struct TlsIdentity {
  std::string certificatePemPath;
  std::string privateKeyPemPath;
};

// Makes a throw-away self-signed certificate for "localhost" and 127.0.0.1 in `directory`.
TlsIdentity MakeSelfSignedIdentity(const std::string& directory);

class LoopbackServer {
 public:
  explicit LoopbackServer(Handler handler);
  LoopbackServer(Handler handler, TlsIdentity tls);
  ~LoopbackServer();  // stops accepting, closes open connections, joins its threads
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t port() const;
  // "http://127.0.0.1:<port>" + path, or "https://localhost:<port>" + path with TLS.
  std::string Url(const std::string& path) const;
  std::vector<RecordedRequest> Requests() const;  // in arrival order
  size_t RequestCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace yj::test
