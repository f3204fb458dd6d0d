// The dispatcher: every form of picture address and answer ends in a
// byte-identical picture, through whichever transfer can take it.
#include "net/web/fetch_picture.h"

#include <cstdlib>
#include <optional>

#include "tests/net/web/picture_fixture.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/scoped_variable.h"

namespace yj {
namespace {

using test::ChunkedBody;
using test::LoopbackFamily;
using test::LoopbackServer;
using test::RecordedRequest;
using test::Reply;

class FetchPictureTest : public PictureFixture {};

TEST_F(FetchPictureTest, EveryFormOfAddressAndAnswerSavesTheSamePicture) {
  const std::string picture = PictureBytes(70000);
  LoopbackServer secure([&](const RecordedRequest&) { return Reply::Http(200, picture); },
                        identity_);
  LoopbackServer plain([&](const RecordedRequest& r) {
    if (r.target == "/to-https") return Reply::Http(302, "", {"Location: " + secure.Url("/p")});
    if (r.target == "/r1") return Reply::Http(301, "", {"Location: /r2"});
    if (r.target == "/r2") return Reply::Http(301, "", {"Location: /r3"});
    if (r.target == "/r3") return Reply::Http(301, "", {"Location: /file"});
    if (r.target == "/chunked") {
      return Reply::Bytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                          ChunkedBody(picture));
    }
    if (r.target == "/lower") {
      return Reply::Bytes("HTTP/1.1 200 OK\r\ncontent-length: " + std::to_string(picture.size()) +
                          "\r\n\r\n" + picture);
    }
    if (r.target == "/http10") return Reply::Bytes("HTTP/1.0 200 OK\r\n\r\n" + picture);
    return Reply::Http(200, picture);
  });
  std::optional<LoopbackServer> v6;
  try {
    v6.emplace([&](const RecordedRequest&) { return Reply::Http(200, picture); },
               LoopbackFamily::kIpv6);
  } catch (const std::exception&) {
    // No IPv6 on this machine: that form is left out.
  }
  std::vector<std::pair<const char*, std::string>> forms = {
      {"https", secure.Url("/p")},
      {"302 to https", plain.Url("/to-https")},
      {"301 three times", plain.Url("/r1")},
      {"chunked", plain.Url("/chunked")},
      {"lower-case content-length", plain.Url("/lower")},
      {"HTTP/1.0", plain.Url("/http10")},
      {"plain", plain.Url("/file")},
  };
  if (v6) forms.emplace_back("[::1]", v6->Url("/p"));
  int number = 0;
  for (const auto& [name, url] : forms) {
    SCOPED_TRACE(name);
    const std::string file = std::to_string(++number) + ".jpg";
    // A run remembers servers handed over to libcurl: each form gets a run of its own.
    session_ = MakePictureSession(trusting_);
    const DownloadOutcome outcome = Fetch(RequestFor(url, file));
    EXPECT_EQ(outcome.result, DownloadResult::kOk) << outcome.reason;
    EXPECT_TRUE(ReadFile(dir_ / file) == picture);
    EXPECT_EQ(progress_.bytesReceived.load(), static_cast<int64_t>(picture.size()));
    EXPECT_FALSE(std::filesystem::exists(PartialPathFor(dir_ / file)));
  }
}

TEST_F(FetchPictureTest, APlainServerGetsTheSocketDownloadsRequestBytes) {
  const std::string picture = PictureBytes(2000);
  LoopbackServer plain([&](const RecordedRequest&) { return Reply::Http(200, picture); });
  EXPECT_EQ(Fetch(RequestFor(plain.Url("/a/p.jpg"))).result, DownloadResult::kOk);
  const auto requests = plain.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].raw,
            "GET /a/p.jpg HTTP/1.1\r\n"
            "Accept: */*\r\n"
            "Accept-Language: zh-cn\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(plain.port()) +
                "\r\n"
                "Connection: Keep-Alive\r\n"
                "\r\n");  // the server records up to the blank line
}

TEST_F(FetchPictureTest, AServerHandedOverOnceGetsItsFurtherPicturesThroughLibcurlOnly) {
  const std::string picture = PictureBytes(5000);
  LoopbackServer old([&](const RecordedRequest&) {
    return Reply::Bytes("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(picture.size()) +
                        "\r\n\r\n" + picture);
  });
  for (int n = 1; n <= 3; ++n) {
    const std::string file = std::to_string(n) + ".jpg";
    EXPECT_EQ(Fetch(RequestFor(old.Url("/" + file), file)).result, DownloadResult::kOk);
    EXPECT_TRUE(ReadFile(dir_ / file) == picture);
  }
  // The socket download asked once; libcurl asked for each picture.
  EXPECT_EQ(old.RequestCount(), 4u);
}

TEST_F(FetchPictureTest, AnErrorStatusFailsAtOnceWithoutASecondTransfer) {
  LoopbackServer plain([](const RecordedRequest&) { return Reply::Http(404, "gone"); });
  const DownloadOutcome outcome = Fetch(RequestFor(plain.Url("/p.jpg")));
  EXPECT_EQ(outcome.result, DownloadResult::kBadAnswer);
  EXPECT_EQ(plain.RequestCount(), 1u);
}

TEST_F(FetchPictureTest, AddressesOutsideAsciiGoOutAsPercentEncodedUtf8) {
  const std::string picture = PictureBytes(3000);
  LoopbackServer secure([&](const RecordedRequest&) { return Reply::Http(200, picture); },
                        identity_);
  const std::pair<const char*, const char*> cases[] = {
      {"/图片.jpg", "/%E5%9B%BE%E7%89%87.jpg"},
      {"/p/😀.jpg", "/p/%F0%9F%98%80.jpg"},
  };
  for (const auto& [path, sent] : cases) {
    EXPECT_EQ(Fetch(RequestFor(secure.Url(path))).result, DownloadResult::kOk) << path;
    EXPECT_EQ(secure.Requests().back().target, sent);
    EXPECT_EQ(ReadFile(dir_ / "1.jpg"), picture);
    std::filesystem::remove(dir_ / "1.jpg");
  }
}

TEST_F(FetchPictureTest, AProxyCarriesPlainAndSecurePictures) {
  const std::string picture = PictureBytes(40000);
  LoopbackServer secure([&](const RecordedRequest&) { return Reply::Http(200, picture); },
                        identity_);
  LoopbackServer plain([&](const RecordedRequest&) { return Reply::Http(200, picture); });
  test::ForwardingProxy proxy;
  NetworkSettings settings = trusting_;
  settings.proxy = proxy.Url();
  auto session = MakePictureSession(settings);
  test::ScopedVariable noExemption("no_proxy", std::nullopt);
  test::ScopedVariable noExemptionUpper("NO_PROXY", std::nullopt);
  ASSERT_TRUE(ProxyInEffect(settings, plain.Url("/p.jpg")));

  EXPECT_EQ(
      FetchPicture(*session, socket_, RequestFor(plain.Url("/p.jpg"), "1.jpg"), progress_).result,
      DownloadResult::kOk);
  EXPECT_EQ(
      FetchPicture(*session, socket_, RequestFor(secure.Url("/p.jpg"), "2.jpg"), progress_).result,
      DownloadResult::kOk);
  EXPECT_EQ(ReadFile(dir_ / "1.jpg"), picture);
  EXPECT_EQ(ReadFile(dir_ / "2.jpg"), picture);
  const auto lines = proxy.RequestLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "GET " + plain.Url("/p.jpg") + " HTTP/1.1");
  EXPECT_EQ(lines[1], "CONNECT localhost:" + std::to_string(secure.port()) + " HTTP/1.1");
}

TEST_F(FetchPictureTest, TheEnvironmentsProxyVariablesApply) {
  const std::string picture = PictureBytes(1000);
  LoopbackServer plain([&](const RecordedRequest&) { return Reply::Http(200, picture); });
  test::ForwardingProxy proxy;
  test::ScopedVariable noExemption("no_proxy", std::nullopt);
  test::ScopedVariable noExemptionUpper("NO_PROXY", std::nullopt);
  {
    test::ScopedVariable variable("http_proxy", proxy.Url());
    EXPECT_TRUE(ProxyInEffect(trusting_, plain.Url("/p.jpg")));
    EXPECT_EQ(Fetch(RequestFor(plain.Url("/p.jpg"))).result, DownloadResult::kOk);
    EXPECT_EQ(proxy.RequestLines().size(), 1u);
    {
      test::ScopedVariable exempt("no_proxy", "localhost,127.0.0.1");
      EXPECT_FALSE(ProxyInEffect(trusting_, plain.Url("/p.jpg")));
      EXPECT_EQ(Fetch(RequestFor(plain.Url("/p.jpg"), "2.jpg")).result, DownloadResult::kOk);
      EXPECT_EQ(proxy.RequestLines().size(), 1u);  // went direct
    }
  }
  EXPECT_FALSE(ProxyInEffect(trusting_, plain.Url("/p.jpg")));
}

}  // namespace
}  // namespace yj
