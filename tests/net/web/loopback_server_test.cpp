// The test server itself: what it records, how it answers, and that it goes away
// promptly whatever its clients are doing.
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "gtest/gtest.h"

namespace yj::test {
namespace {

using namespace std::chrono_literals;

// A bare TCP client, so that the server is checked without any HTTP library.
class RawClient {
 public:
  explicit RawClient(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { close(fd_); }
  bool connected() const { return connected_; }
  void Send(std::string_view bytes) {
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Everything until the server closes, or until `quiet` passes without a byte.
  std::string ReadToEnd(std::chrono::milliseconds quiet = 5s) {
    std::string all;
    char buffer[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return all;
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return all;
      all.append(buffer, static_cast<size_t>(n));
    }
  }
  std::string ReadExactly(size_t count) {
    std::string all;
    char buffer[4096];
    while (all.size() < count) {
      ssize_t n = recv(fd_, buffer, std::min(sizeof buffer, count - all.size()), 0);
      if (n <= 0) break;
      all.append(buffer, static_cast<size_t>(n));
    }
    return all;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

TEST(LoopbackServerTest, RecordsTheRequestByteForByteAndSendsTheScriptedPieces) {
  LoopbackServer server([](const RecordedRequest&) {
    Reply reply;
    reply.pieces = {{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", 0ms}, {"cde", 50ms}};
    return reply;
  });
  const std::string request =
      "POST /p?q=1 HTTP/1.1\r\nHost: x\r\ncontent-length: 3\r\nX-Two:  v \r\n\r\na=1";
  RawClient client(server.port());
  ASSERT_TRUE(client.connected());
  client.Send(request);
  EXPECT_EQ(client.ReadToEnd(), "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcde");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].raw, request);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/p?q=1");
  EXPECT_EQ(requests[0].headers, "Host: x\r\ncontent-length: 3\r\nX-Two:  v \r\n");
  EXPECT_EQ(requests[0].body, "a=1");
  EXPECT_EQ(requests[0].Header("x-two"), "v");
  EXPECT_TRUE(requests[0].HasHeader("Content-Length"));
  EXPECT_FALSE(requests[0].HasHeader("Cookie"));
  EXPECT_EQ(requests[0].connection, 1);
}

TEST(LoopbackServerTest, HttpReplyCarriesStatusReasonAndLength) {
  EXPECT_EQ(Reply::Http(301, "xy", {"Location: /a"}).pieces.at(0).bytes,
            "HTTP/1.1 301 Moved Permanently\r\nLocation: /a\r\nContent-Length: 2\r\n\r\nxy");
  EXPECT_EQ(Reply::Http(200, "", {"Transfer-Encoding: chunked"}).pieces.at(0).bytes,
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
}

TEST(LoopbackServerTest, KeepAliveServesTheNextRequestOnTheSameConnection) {
  LoopbackServer server([](const RecordedRequest& request) {
    Reply reply = Reply::Http(200, request.target);
    reply.keepAlive = true;
    return reply;
  });
  RawClient client(server.port());
  client.Send("GET /one HTTP/1.1\r\n\r\n");
  EXPECT_EQ(client.ReadExactly(42), "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n/one");
  client.Send("GET /two HTTP/1.1\r\n\r\n");
  EXPECT_EQ(client.ReadExactly(42), "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n/two");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].connection, 1);
  EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST(LoopbackServerTest, ClosesWithoutAnswerAndRecordsACutOffRequest) {
  LoopbackServer server([](const RecordedRequest&) {
    Reply reply;
    reply.closeWithoutAnswer = true;
    return reply;
  });
  {
    RawClient client(server.port());
    client.Send("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.ReadToEnd(), "");
  }
  {
    RawClient client(server.port());
    client.Send("GET /half HTTP/1.1\r\nHost:");
  }
  ASSERT_TRUE(server.WaitForRequests(2, 5s));
  EXPECT_EQ(server.Requests()[1].raw, "GET /half HTTP/1.1\r\nHost:");
}

TEST(LoopbackServerTest, GoesAwayPromptlyWhileClientsHoldConnections) {
  const auto started = std::chrono::steady_clock::now();
  {
    LoopbackServer server([](const RecordedRequest& request) {
      Reply reply = Reply::Bytes("HTTP/1.1 200 OK\r\n\r\n");
      if (request.target == "/endless") reply.endless = true;
      if (request.target == "/silent") reply.silenceAfter = 60s;
      return reply;
    });
    RawClient endless(server.port());
    endless.Send("GET /endless HTTP/1.1\r\n\r\n");
    EXPECT_EQ(endless.ReadExactly(100).size(), 100u);  // then stops reading
    RawClient silent(server.port());
    silent.Send("GET /silent HTTP/1.1\r\n\r\n");
    RawClient idle(server.port());  // connected, never sends
    ASSERT_TRUE(server.WaitForRequests(2, 5s));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(LoopbackServerTest, SpeaksTlsWithAThrowAwayCertificate) {
  const auto directory = std::filesystem::path(testing::TempDir()) / "loopback_tls";
  std::filesystem::create_directories(directory);
  const TlsIdentity identity = MakeSelfSignedIdentity(directory.string());
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "secret"); },
                        identity);
  EXPECT_EQ(server.Url("/x"), "https://localhost:" + std::to_string(server.port()) + "/x");

  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  ASSERT_EQ(SSL_CTX_load_verify_locations(ctx, identity.certificatePemPath.c_str(), nullptr), 1);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  SSL* ssl = SSL_new(ctx);
  SSL_set_fd(ssl, fd);
  SSL_set_tlsext_host_name(ssl, "localhost");
  SSL_set1_host(ssl, "localhost");
  ASSERT_EQ(SSL_connect(ssl), 1);
  const std::string request = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
  ASSERT_EQ(SSL_write(ssl, request.data(), static_cast<int>(request.size())),
            static_cast<int>(request.size()));
  std::string answer;
  char buffer[1024];
  int n;
  while ((n = SSL_read(ssl, buffer, sizeof buffer)) > 0) answer.append(buffer, n);
  EXPECT_EQ(answer, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret");
  EXPECT_EQ(server.Requests().at(0).raw, request);
  SSL_free(ssl);
  close(fd);
  SSL_CTX_free(ctx);
  std::filesystem::remove(identity.certificatePemPath);
  std::filesystem::remove(identity.privateKeyPemPath);
}

}  // namespace
}  // namespace yj::test
