// Page requests that cannot succeed say why in words that point at the cause
// (the proxy, a server without TLS), and addresses of every kind a user pastes
// (IPv6 literals, spaces) reach their server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "net/download/failure_reason.h"
#include "net/web/http_client.h"
#include "net/web/web_request.h"
#include "tests/net/web/picture_fixture.h"

namespace yj {
namespace {

using test::LoopbackServer;
using test::RecordedRequest;
using test::Reply;

class PageFailureWordsTest : public PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    saved_ = GetHttpSettings();
    HttpSettings quick = saved_;
    quick.connectTimeoutSeconds = 1;
    // Far longer than the connect time-out: a wait that ends by it would show.
    quick.stallTimeoutSeconds = 20;
    SetHttpSettings(quick);
  }
  void TearDown() override {
    SetHttpSettings(saved_);
    PictureFixture::TearDown();
  }

  static WebRequestReport Request(const std::string& url, const NetworkSettings& network = {},
                                  std::string* body = nullptr) {
    WebRequestReport report;
    std::string got = WebRequestWithReport(url, network, report);
    if (body != nullptr) *body = got;
    return report;
  }

  static uint16_t ClosedPort() {
    LoopbackServer gone([](const RecordedRequest&) { return Reply::Http(200, ""); });
    return gone.port();
  }

 private:
  HttpSettings saved_;
};

TEST_F(PageFailureWordsTest, AProxyThatCannotBeReachedIsNamed) {
  LoopbackServer site([](const RecordedRequest&) { return Reply::Http(200, "page"); });
  // Speaks HTTP, not SOCKS: it waits for a request line that never comes.
  LoopbackServer notSocks([](const RecordedRequest&) { return Reply::Http(400, ""); });
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort());
  struct Case {
    std::string proxy;
    std::string reason;
  };
  const Case cases[] = {
      {refused, "代理服务器 " + refused + "：连接被拒绝"},
      {"http://user:secret@127.0.0.1:" + std::to_string(ClosedPort()), "：连接被拒绝"},
      {"http://no-such-proxy.invalid:3128",
       "代理服务器 http://no-such-proxy.invalid:3128：找不到主机"},
      {"socks5://127.0.0.1:" + std::to_string(notSocks.port()),
       "代理服务器 socks5://127.0.0.1:" + std::to_string(notSocks.port()) + "：连接超时"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proxy);
    NetworkSettings network;
    network.proxy = c.proxy;
    const WebRequestReport report = Request(site.Url("/a.html"), network);
    EXPECT_FALSE(report.complete);
    const std::string reason = report.reason;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(reason.find("secret"), std::string::npos) << "a password is never shown";
  }
  EXPECT_EQ(site.RequestCount(), 0u);
}

// Answers the first connection at once in plain HTTP, whatever it was sent:
// what a web server does with a TLS greeting on its HTTP port.
class PlainHttpAnswerer {
 public:
  PlainHttpAnswerer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no listening socket");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) return;  // shut down unused
      char greeting[4096];
      if (::recv(connection, greeting, sizeof greeting, 0) > 0) {
        constexpr std::string_view kAnswer =
            "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(connection, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
      }
      ::close(connection);
    });
  }
  ~PlainHttpAnswerer() {
    ::shutdown(listener_, SHUT_RDWR);  // wakes the accept of a server nobody called
    thread_.join();
    ::close(listener_);
  }
  uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

TEST_F(PageFailureWordsTest, HttpsToAServerOfPlainHttpIsToldInWords) {
  PlainHttpAnswerer plain;
  const std::string url = "https://127.0.0.1:" + std::to_string(plain.port()) + "/a.html";
  const WebRequestReport report = Request(url);
  EXPECT_FALSE(report.complete);
  EXPECT_EQ(report.reason, ReasonNoTls());
}

TEST_F(PageFailureWordsTest, CharactersThatNeedEncodingAreEncoded) {
  LoopbackServer server([](const RecordedRequest& r) { return Reply::Http(200, r.target); });
  struct Case {
    std::string path;
    std::string sent;
  };
  const Case cases[] = {
      {"/a b.html", "/a%20b.html"},
      {"/a\"b<c>{d}`.html", "/a%22b%3Cc%3E%7Bd%7D%60.html"},
      {"/q?x=1 2", "/q?x=1%202"},
      {"/already%20encoded.html", "/already%20encoded.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string body;
    const WebRequestReport report = Request(server.Url(c.path), {}, &body);
    EXPECT_TRUE(report.complete) << report.reason;
    EXPECT_EQ(body, c.sent);
  }
}

TEST_F(PageFailureWordsTest, PageAddressesAtIpv6LiteralsWorkLikeIpv4Ones) {
  std::optional<LoopbackServer> server;
  try {
    server.emplace([](const RecordedRequest& r) { return Reply::Http(200, "v6 " + r.target); },
                   test::LoopbackFamily::kIpv6);
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "no IPv6 on this machine";
  }
  const std::string port = std::to_string(server->port());
  for (const std::string& url : {"http://[::1]:" + port + "/a.html", "[::1]:" + port + "/a.html",
                                 "HTTP://[0:0:0:0:0:0:0:1]:" + port + "/a.html"}) {
    SCOPED_TRACE(url);
    std::string body;
    const WebRequestReport report = Request(url, {}, &body);
    EXPECT_TRUE(report.complete) << report.reason;
    EXPECT_EQ(body, "v6 /a.html");
  }
  EXPECT_FALSE(Request("http://[::1/a.html").complete);
}

}  // namespace
}  // namespace yj
