// The page request's report (final address, reason, the page as it came) and
// the network settings it honours: trusted CAs, proxies, refused redirects.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "net/download/failure_reason.h"
#include "net/socket/tcp_socket.h"
#include "net/web/http_client.h"
#include "net/web/web_request.h"
#include "tests/net/web/picture_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/scoped_variable.h"

namespace yj {
namespace {

using test::LoopbackServer;
using test::RecordedRequest;
using test::Reply;

// Swaps the process-wide HTTP settings for two-second connect and stall limits and no CA file
// around each test, so failures end quickly and trust comes only from what each request is given.
class PageRequestTest : public PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    saved_ = GetHttpSettings();
    HttpSettings quick = saved_;
    quick.caFile.clear();  // trust comes from the network settings or the environment
    quick.connectTimeoutSeconds = 2;
    quick.stallTimeoutSeconds = 2;
    SetHttpSettings(quick);
  }
  // Restoring the settings saved in SetUp also undoes per-test changes, such as the smaller
  // maxBodyBytes in FailuresSayWhy.
  void TearDown() override {
    SetHttpSettings(saved_);
    PictureFixture::TearDown();
  }

  // Copies the page into body only when a destination is given.
  WebRequestReport Request(const std::string& url, const NetworkSettings& network,
                           std::string* body = nullptr) {
    WebRequestReport report;
    std::string got = WebRequestWithReport(url, network, report);
    if (body != nullptr) *body = got;
    return report;
  }

 private:
  HttpSettings saved_;
};

// The relative Location from /start is resolved against the server, so finalAddress is the
// absolute address that answered; the lower-case charset in the header comes back as UTF-8.
TEST_F(PageRequestTest, ReportsTheFinalAddressAndThePageAsItCame) {
  const std::string utf8Page = "<meta charset=\"utf-8\">\xE6\x99\xAF\xF0\x9F\x98\x80";
  LoopbackServer server([&](const RecordedRequest& r) {
    if (r.target == "/start") return Reply::Http(302, "", {"Location: /dir/final?x=1"});
    return Reply::Http(200, utf8Page, {"Content-Type: text/html; charset=utf-8"});
  });
  std::string body;
  const WebRequestReport report = Request(server.Url("/start"), {}, &body);
  EXPECT_TRUE(report.complete);
  EXPECT_EQ(report.status, 200);
  EXPECT_TRUE(report.reason.empty());
  EXPECT_EQ(report.finalAddress, server.Url("/dir/final?x=1"));
  EXPECT_EQ(report.charset, "UTF-8");
  EXPECT_EQ(body, utf8Page);  // the emoji GBK cannot hold is still there
}

// The leading space and the fragment are dropped, and the non-ASCII path goes out percent-encoded
// as UTF-8, both in the first request and in its Referer.
TEST_F(PageRequestTest, AnAddressAsTypedGoesOutAsPercentEncodedUtf8) {
  LoopbackServer server([&](const RecordedRequest& r) {
    if (r.target.starts_with("/file/")) return Reply::Http(302, "", {"Location: /目录/页.html"});
    return Reply::Http(200, "page");
  });
  const std::string sent = server.Url("/file/%E6%96%87%E7%AB%A0.html");
  const WebRequestReport report = Request(" " + server.Url("/file/文章.html#top"), {});
  EXPECT_TRUE(report.complete) << report.reason;
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/file/%E6%96%87%E7%AB%A0.html");
  EXPECT_EQ(requests[0].Header("Referer"), sent);
  // libcurl follows the redirect itself and writes its escapes in lower case.
  const std::string final = "/%e7%9b%ae%e5%bd%95/%e9%a1%b5.html";
  // Lower-casing makes the comparison ignore the case of the escapes.
  EXPECT_EQ(LowerAscii(requests[1].target), final);
  EXPECT_EQ(LowerAscii(report.finalAddress), server.Url(final));
}

// An ftp address, a port with trailing letters and a host with a space are each refused as a bad
// address before any connection is made.
TEST_F(PageRequestTest, AnAddressThatCannotBeReadSaysSoWithoutAConnection) {
  LoopbackServer server([&](const RecordedRequest&) { return Reply::Http(200, "page"); });
  const std::string port = std::to_string(server.port());
  const std::string addresses[] = {"ftp://127.0.0.1:" + port + "/",
                                   "http://127.0.0.1:" + port + "x/", "http://a b/"};
  for (const std::string& address : addresses) {
    const WebRequestReport report = Request(address, {});
    EXPECT_FALSE(report.complete) << address;
    EXPECT_EQ(report.reason, ReasonBadAddress()) << address;
  }
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(PageRequestTest, FailuresSayWhy) {
  LoopbackServer server([](const RecordedRequest& r) {
    if (r.target == "/big") return Reply::Http(200, std::string(5000, 'x'));
    return Reply::Http(404, "none");
  });
  uint16_t closedPort;
  {
    // The server lives only for this block, so afterwards nothing listens on its port and the
    // connection is refused.
    LoopbackServer gone([](const RecordedRequest&) { return Reply::Http(200, ""); });
    closedPort = gone.port();
  }
  EXPECT_EQ(Request(server.Url("/missing"), {}).reason, ReasonHttpStatus(404, "Not Found"));
  EXPECT_EQ(Request("http://127.0.0.1:" + std::to_string(closedPort) + "/", {}).reason,
            ReasonFromErrno(ECONNREFUSED));
  // A 1000-byte limit makes the 5000-byte /big body too big.
  HttpSettings small = GetHttpSettings();
  small.maxBodyBytes = 1000;
  SetHttpSettings(small);
  const WebRequestReport big = Request(server.Url("/big"), {});
  EXPECT_FALSE(big.complete);
  EXPECT_EQ(big.reason, ReasonPageTooBig());
}

TEST_F(PageRequestTest, AHostileHeadIsRefused) {
  // Each 25-byte header line is added until the head passes 400 KiB; the reply is refused as a bad
  // answer and no body is handed back.
  std::string padding;
  while (padding.size() < 400 * 1024) padding += "X-Pad: 0123456789abcdef\r\n";
  LoopbackServer server([&](const RecordedRequest&) {
    return Reply::Bytes("HTTP/1.1 200 OK\r\n" + padding + "Content-Length: 2\r\n\r\nok");
  });
  std::string body;
  const WebRequestReport report = Request(server.Url("/"), {}, &body);
  EXPECT_FALSE(report.complete);
  EXPECT_EQ(report.reason, ReasonBadAnswer());
  EXPECT_TRUE(body.empty());
}

// SetUp cleared caFile, so with empty settings the throw-away certificate is refused; it is
// accepted once named by NetworkSettings.caFile or by SSL_CERT_FILE, and only those two requests
// reach the server.
TEST_F(PageRequestTest, TrustsOnlyTheCertificatesItIsTold) {
  LoopbackServer secure([](const RecordedRequest&) { return Reply::Http(200, "secret"); },
                        identity_);
  const std::string url = secure.Url("/page");
  const WebRequestReport refused = Request(url, {});
  EXPECT_FALSE(refused.complete);
  EXPECT_EQ(refused.reason, ReasonCertificate());

  EXPECT_TRUE(Request(url, trusting_).complete);  // NetworkSettings.caFile

  // The optional lets the report outlive the block, which restores SSL_CERT_FILE before the check.
  std::optional<WebRequestReport> byEnvironment;
  {
    test::ScopedVariable trust("SSL_CERT_FILE", identity_.certificatePemPath);
    byEnvironment = Request(url, {});
  }
  EXPECT_TRUE(byEnvironment->complete) << byEnvironment->reason;
  EXPECT_EQ(secure.RequestCount(), 2u);
}

// The plain server must never be asked; the redirect to it fails the report and leaves the body
// empty.
TEST_F(PageRequestTest, ARedirectFromHttpsToPlainHttpIsRefused) {
  LoopbackServer plain([](const RecordedRequest&) { return Reply::Http(200, "plain"); });
  LoopbackServer secure(
      [&](const RecordedRequest&) {
        return Reply::Http(302, "", {"Location: " + plain.Url("/page")});
      },
      identity_);
  std::string body;
  const WebRequestReport report = Request(secure.Url("/page"), trusting_, &body);
  EXPECT_FALSE(report.complete);
  EXPECT_EQ(report.reason, ReasonInsecureRedirect());
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(plain.RequestCount(), 0u);
}

// Through the proxy, plain http goes as an absolute-form GET and https as a CONNECT naming only
// host and port.
TEST_F(PageRequestTest, TheProgramsProxyCarriesThePage) {
  LoopbackServer plain([](const RecordedRequest&) { return Reply::Http(200, "plain page"); });
  LoopbackServer secure([](const RecordedRequest&) { return Reply::Http(200, "secure page"); },
                        identity_);
  test::ForwardingProxy proxy;
  NetworkSettings settings = trusting_;
  settings.proxy = proxy.Url();
  std::string body;
  EXPECT_TRUE(Request(plain.Url("/a"), settings, &body).complete);
  EXPECT_EQ(body, "plain page");
  EXPECT_TRUE(Request(secure.Url("/b"), settings, &body).complete);
  EXPECT_EQ(body, "secure page");
  const auto lines = proxy.RequestLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "GET " + plain.Url("/a") + " HTTP/1.1");
  EXPECT_EQ(lines[1], "CONNECT localhost:" + std::to_string(secure.port()) + " HTTP/1.1");
}

// A real server that speaks nothing but HTTP/2 (nghttpd, Debian's nghttp2-server)
// serves the page over TLS with the throw-away certificate.
class Http2OnlyServer {
 public:
  // nghttpd says "listen" on its verbose output once its socket is listening;
  // a thread reads that output to its end, so the server never blocks on it.
  Http2OnlyServer(const std::filesystem::path& root, const test::TlsIdentity& identity) {
    // Picked before the fork so the child can pass it to nghttpd and port() can report it.
    port_ = FreePort();
    int output[2];
    // Without a pipe there is no child or reader and ready_ is never set, so Ready waits out its
    // limit and returns false.
    if (::pipe2(output, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    // The child writes stdout into the pipe; the read end closes on exec, and exit code 127
    // follows a failed exec.
    if (pid_ == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      ::execlp("nghttpd", "nghttpd", "-v", "-d", root.c_str(), std::to_string(port_).c_str(),
               identity.privateKeyPemPath.c_str(), identity.certificatePemPath.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(output[1]);
    // After the close above only the child holds the write end, so the reader sees end of file
    // once nghttpd exits.
    reader_ = std::thread([this, fd = output[0]] { ReadOutput(fd); });
  }
  // The child is stopped and reaped first, because the reader returns only once the pipe ends.
  ~Http2OnlyServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();  // the output ends with the server
  }
  // Waits until the server listens; false when it ended or `limit` passed first.
  bool Ready(std::chrono::milliseconds limit) {
    // False both when the limit passes and when the output ended without the signal.
    return listening_.wait_for(limit) == std::future_status::ready && listening_.get();
  }
  uint16_t port() const { return port_; }

 private:
  // Port 0 lets the kernel choose; 0 is returned when creating or binding the socket fails.
  static uint16_t FreePort() {
    TcpSocket socket;
    std::string address;
    uint16_t port = 0;
    if (socket.Create() && socket.Bind(0, "127.0.0.1")) socket.LocalAddress(address, port);
    return port;
  }
  // Reads until end of file or an error other than EINTR; text accumulates so a word split across
  // blocks is still found, and after the signal the output is drained unstored so nghttpd never
  // blocks on a full pipe.
  void ReadOutput(int fd) {
    std::string seen;
    bool told = false;
    char block[4096];
    ssize_t got;
    while ((got = ::read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR)) {
      if (got <= 0 || told) continue;
      seen.append(block, static_cast<size_t>(got));
      if (seen.find("listen") != std::string::npos) {
        told = true;
        ready_.set_value(true);
      }
    }
    ::close(fd);
    // The promise is set exactly once: true in the loop, or false here.
    if (!told) ready_.set_value(false);
  }

  pid_t pid_ = -1;
  uint16_t port_ = 0;
  std::promise<bool> ready_;
  // ready_ is declared first, so it already exists when this is initialised.
  std::future<bool> listening_ = ready_.get_future();
  std::thread reader_;
};

// Skipped unless nghttpd is on PATH.
TEST_F(PageRequestTest, AServerThatSpeaksOnlyHttp2ServesThePage) {
  if (std::system("command -v nghttpd >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "nghttpd (nghttp2-server) is not installed";
  }
  const std::filesystem::path root = dir_ / "h2root";
  std::filesystem::create_directories(root / "a");
  const std::string page = "<meta charset=\"utf-8\"><title>两江四湖</title>";
  test::WriteFile(root / "a/page.html", page);
  Http2OnlyServer server(root, identity_);
  // Requests sent before nghttpd listens would be refused.
  ASSERT_TRUE(server.Ready(std::chrono::seconds(5)));
  std::string body;
  const WebRequestReport report = Request(
      "https://localhost:" + std::to_string(server.port()) + "/a/page.html", trusting_, &body);
  EXPECT_TRUE(report.complete) << report.reason;
  EXPECT_EQ(report.status, 200);
  EXPECT_EQ(body, page);
}

}  // namespace
}  // namespace yj
