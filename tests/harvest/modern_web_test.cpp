// A whole article from today's web: the page over HTTPS from a CA the user
// trusts, pictures over HTTPS, behind redirects, chunked, with a lower-case
// length, as HTTP/1.0 and on an IPv6 literal. Every picture is saved byte for
// byte and only the real failure (a 404) is counted.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/harvest/harvest_fixture.h"
#include "tests/support/loopback_server.h"

namespace yj::test {
namespace {

// Builds an answer byte for byte; fields must each end in CRLF. For example, ("HTTP/1.0 200 OK",
// "A: b\r\n", "x") gives "HTTP/1.0 200 OK\r\nA: b\r\n\r\nx".
std::string RawAnswer(const std::string& statusLine, const std::string& fields,
                      const std::string& body) {
  return statusLine + "\r\n" + fields + "\r\n" + body;
}

class ModernWebTest : public HarvestFixture {};

TEST_F(ModernWebTest, EveryFormOfPictureIsSavedAndOnlyTheMissingOneFails) {
  const TlsIdentity identity = MakeSelfSignedIdentity(directory_.string());
  std::map<std::string, std::string> pictures;  // path -> bytes, served by both servers
  std::map<std::string, Reply> plainReplies;
  std::map<std::string, Reply> tlsReplies;
  std::string page;

  LoopbackServer tls(
      [&](const RecordedRequest& request) {
        if (request.target == kArticlePath) {
          return Reply::Http(200, page, {"Content-Type: text/html; charset=utf-8"});
        }
        auto found = pictures.find(request.target);
        if (found == pictures.end()) return Reply::Http(404, "missing");
        return Reply::Http(200, found->second, {"Content-Type: image/jpeg"});
      },
      identity);
  LoopbackServer plain([&](const RecordedRequest& request) {
    auto found = plainReplies.find(request.target);
    return found != plainReplies.end() ? found->second : Reply::Http(404, "<html>gone</html>");
  });
  std::unique_ptr<LoopbackServer> ipv6;
  // A machine without IPv6 loopback makes the constructor throw, and the whole test is skipped
  // rather than failed.
  try {
    ipv6 = std::make_unique<LoopbackServer>(
        [&](const RecordedRequest&) {
          return Reply::Http(200, pictures.at("/v6.jpg"), {"Content-Type: image/jpeg"});
        },
        LoopbackFamily::kIpv6);
  } catch (const std::exception&) {
    GTEST_SKIP() << "no IPv6 loopback on this machine";
  }

  for (const char* name : {"/tls.jpg", "/redirected.jpg", "/chain.jpg", "/chunked.jpg",
                           "/lower.jpg", "/old.jpg", "/v6.jpg"}) {
    // In C++17 the right side is evaluated before pictures[name] inserts, so the first picture
    // gets arguments (20000, 0), the second (27919, 1), and so on, each picture different.
    pictures[name] =
        JpegBytes(20000 + pictures.size() * 7919, static_cast<unsigned>(pictures.size()));
  }
  // The plain server redirects to the TLS server, so this picture must cross from http to https
  // with the CA file still in force.
  plainReplies["/302.jpg"] = Reply::Http(302, "", {"Location: " + tls.Url("/redirected.jpg")});
  // Three 301 hops, a to b to c to chain, all on the plain server.
  plainReplies["/a.jpg"] = Reply::Http(301, "", {"Location: " + plain.Url("/b.jpg")});
  plainReplies["/b.jpg"] = Reply::Http(301, "", {"Location: " + plain.Url("/c.jpg")});
  plainReplies["/c.jpg"] = Reply::Http(301, "", {"Location: " + plain.Url("/chain.jpg")});
  plainReplies["/chain.jpg"] = Reply::Http(200, pictures["/chain.jpg"]);
  // The chunked answer has no Content-Length, so the body length comes only from the chunk sizes.
  plainReplies["/chunked.jpg"] = Reply::Bytes(RawAnswer(
      "HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", ChunkedBody(pictures["/chunked.jpg"])));
  plainReplies["/lower.jpg"] = Reply::Bytes(
      RawAnswer("HTTP/1.1 200 OK",
                "content-length: " + std::to_string(pictures["/lower.jpg"].size()) + "\r\n",
                pictures["/lower.jpg"]));
  // This HTTP/1.0 answer has neither a length nor chunked coding.
  plainReplies["/old.jpg"] = Reply::Bytes(
      RawAnswer("HTTP/1.0 200 OK", "Content-Type: image/jpeg\r\n", pictures["/old.jpg"]));

  // The order of this list fixes the file numbers: files 1 to 7 match expected[] and the 404
  // becomes picture 8, which must not be saved.
  const std::vector<std::pair<std::string, std::string>> photos = {
      {tls.Url("/tls.jpg"), "https"},
      {plain.Url("/302.jpg"), "302 to https"},
      {plain.Url("/a.jpg"), "301 301 301"},
      {plain.Url("/chunked.jpg"), "chunked"},
      {plain.Url("/lower.jpg"), "lower-case length"},
      {plain.Url("/old.jpg"), "HTTP/1.0"},
      {ipv6->Url("/v6.jpg"), "IPv6"},
      {plain.Url("/missing.jpg"), "404"},
  };
  std::vector<ArticlePhoto> listed;
  for (const auto& [url, caption] : photos) listed.push_back({url, caption});
  page = ArticlePageUtf8("今日之网", "作者", "音乐", listed);
  state_->network.caFile = identity.certificatePemPath;

  const RecordingView seen = Run(tls.Url(kArticlePath));

  EXPECT_EQ(seen.statusTexts.back(), "下载完成，共8个图片，失败1个");
  const fs::path folder = ArticleDirectory("今日之网");
  const char* expected[] = {"/tls.jpg",   "/redirected.jpg", "/chain.jpg", "/chunked.jpg",
                            "/lower.jpg", "/old.jpg",        "/v6.jpg"};
  for (size_t i = 0; i < std::size(expected); ++i) {
    const fs::path file = folder / (std::to_string(i + 1) + ".jpg");
    // Compared whole, without printing picture bytes when they differ.
    EXPECT_TRUE(ReadFile(file) == pictures[expected[i]]) << photos[i].second;
  }
  EXPECT_FALSE(fs::exists(folder / "8.jpg"));
  ASSERT_EQ(state_->article.pictures.size(), 8u);
  EXPECT_EQ(state_->article.pictures[7].state, PictureState::kFailed);
  // The reason of the failed picture must start with "HTTP 404".
  EXPECT_EQ(state_->article.pictures[7].reason.rfind("HTTP 404", 0), 0u);
}

// No caFile is set here, so the self-signed page is not trusted and the last failure must contain
// 证书.
TEST_F(ModernWebTest, AnUntrustedPageSaysWhy) {
  const TlsIdentity identity = MakeSelfSignedIdentity(directory_.string());
  LoopbackServer tls([](const RecordedRequest&) { return Reply::Http(200, "<title>x</title>\r"); },
                     identity);
  const RecordingView seen = Run(tls.Url(kArticlePath));
  ASSERT_FALSE(seen.failures.empty());
  EXPECT_NE(seen.failures.back().find("证书"), std::string::npos);
}

}  // namespace
}  // namespace yj::test
