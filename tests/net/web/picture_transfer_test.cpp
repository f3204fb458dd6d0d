// The libcurl picture transfer against real servers on 127.0.0.1: the same
// contract as the socket download (partial file, resume, counters, result codes
// with reasons), over HTTPS.
#include "net/web/picture_transfer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "net/download/failure_reason.h"
#include "tests/net/web/picture_fixture.h"

namespace yj {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::RecordedRequest;
using test::Reply;

// Calls the libcurl transfer directly with the fixture's session and shared progress_, and plants
// partial files the way an earlier broken transfer would leave them.
class PictureTransferTest : public PictureFixture {
 protected:
  // Skips FetchPicture, so the fixture's socket_ is not passed.
  DownloadOutcome Transfer(const PictureRequest& request) {
    return CurlPictureTransfer(*session_, request, progress_);
  }
  // A partial file "1.jpg.tmp" holding `bytes`, recorded as fetched from `url`.
  std::filesystem::path MakePartial(const std::string& bytes, const std::string& url,
                                    const std::string& validator = {}) {
    // The partial belongs to 1.jpg, the default target of RequestFor, so a plain RequestFor(url)
    // finds it; its origin records the address and any validator the resume is checked against.
    const auto partial = PartialPathFor(dir_ / "1.jpg");
    WriteFile(partial, bytes);
    EXPECT_TRUE(WriteOrigin(partial, PartialOrigin{url, validator}));
    return partial;
  }
};

// `reply` on a connection that stays open for the next request.
Reply KeptAlive(Reply reply) {
  reply.keepAlive = true;
  return reply;
}

// Answers a range request as a server that keeps `picture` does.
Reply RangeAnswer(const std::string& picture, const RecordedRequest& request,
                  std::vector<std::string> extra = {}) {
  // Without Range the whole picture comes back as 200; otherwise stoul reads the start after
  // "bytes=" up to the dash, so for a 50000-byte picture and bytes=1000- the reply is 206 with
  // Content-Range bytes 1000-49999/50000 and the last 49000 bytes.
  const std::string range = request.Header("Range");
  if (range.empty()) return Reply::Http(200, picture, extra);
  const size_t from = std::stoul(range.substr(6));
  extra.push_back("Content-Range: bytes " + std::to_string(from) + "-" +
                  std::to_string(picture.size() - 1) + "/" + std::to_string(picture.size()));
  return Reply::Http(206, picture.substr(from), extra);
}

// A whole 300000-byte answer: counters end at the full size, the partial is gone, and the request
// carries no Range and names Mozilla/4.0 in its User-Agent.
TEST_F(PictureTransferTest, SavesAPictureOverHttpsWithTheCountersMet) {
  const std::string picture = PictureBytes(300000);
  LoopbackServer server(
      [&](const RecordedRequest&) {
        return Reply::Http(200, picture, {"Content-Type: image/jpeg", "ETag: \"v1\""});
      },
      identity_);
  // RequestFor gives 2 s connect and receive limits and the target 1.jpg in the scratch folder.
  const DownloadOutcome outcome = Transfer(RequestFor(server.Url("/p.jpg")));

  ASSERT_EQ(outcome.result, DownloadResult::kOk) << outcome.reason;
  EXPECT_TRUE(outcome.reason.empty());
  EXPECT_EQ(outcome.httpStatus, 200);
  EXPECT_EQ(outcome.bytes, 300000);
  EXPECT_EQ(outcome.contentType, "image/jpeg");
  EXPECT_EQ(outcome.savedAs, dir_ / "1.jpg");
  EXPECT_EQ(ReadFile(dir_ / "1.jpg"), picture);
  EXPECT_FALSE(std::filesystem::exists(PartialPathFor(dir_ / "1.jpg")));
  EXPECT_EQ(progress_.bytesTotal.load(), 300000);
  EXPECT_EQ(progress_.bytesReceived.load(), 300000);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].HasHeader("Accept-Encoding"));  // a picture is stored as sent
  EXPECT_FALSE(requests[0].HasHeader("Range"));
  EXPECT_NE(requests[0].Header("User-Agent").find("Mozilla/4.0"), std::string::npos);
}

TEST_F(PictureTransferTest, ResumesAPartialFileOverHttps) {
  const std::string picture = PictureBytes(50000);
  LoopbackServer server([&](const RecordedRequest& r) { return RangeAnswer(picture, r); },
                        identity_);
  const std::string url = server.Url("/p.jpg");
  // The first 1000 bytes are already on disk, so the transfer asks for bytes=1000-.
  MakePartial(picture.substr(0, 1000), url);
  std::vector<std::pair<int64_t, int64_t>> seen;
  // Records every (total, received) pair the transfer reports.
  progress_.onChange = [&] {
    seen.emplace_back(progress_.bytesTotal.load(), progress_.bytesReceived.load());
  };

  const DownloadOutcome outcome = Transfer(RequestFor(url));

  ASSERT_EQ(outcome.result, DownloadResult::kOk) << outcome.reason;
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("Range"), "bytes=1000-");
  EXPECT_EQ(ReadFile(dir_ / "1.jpg"), picture);
  // The first pair shows received counting the 1000 bytes already in the partial.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), std::make_pair(int64_t{50000}, int64_t{1000}));  // total before body
  EXPECT_EQ(seen.back(), std::make_pair(int64_t{50000}, int64_t{50000}));
}

// Each way a server may answer a resume request, and what becomes of the partial file.
TEST_F(PictureTransferTest, ResumeAnswersKeepOnlyBytesThatContinueTheFile) {
  const std::string picture = PictureBytes(20000);
  // A partial that belongs to no version of the picture, though it starts like one.
  const std::string stale = "\xFF\xD8\xFF\xE0" + std::string(2996, 'z');
  // stale is 3000 bytes, so its resume asks for bytes=3000-; saved is the expected final file and
  // requests the number of requests the server sees.
  struct Case {
    const char* name;
    std::string partial;
    std::string validator;
    std::function<Reply(const RecordedRequest&)> answer;
    std::string saved;
    size_t requests;
  };
  const Case cases[] = {
      {"200 starts afresh", picture.substr(0, 5000), "",
       [&](const RecordedRequest&) { return Reply::Http(200, picture); }, picture, 1},
      {"206 at the wrong offset is discarded", stale, "",
       [&](const RecordedRequest& r) {
         // Only the retry without Range gets the whole picture.
         if (!r.HasHeader("Range")) return Reply::Http(200, picture);
         return Reply::Http(206, picture.substr(0, 1000),
                            {"Content-Range: bytes 0-999/" + std::to_string(picture.size())});
       },
       picture, 2},
      {"206 of another version is discarded", stale, "\"old\"",
       [&](const RecordedRequest& r) { return RangeAnswer(picture, r, {"ETag: \"new\""}); },
       picture, 2},
      {"206 of the same version continues", picture.substr(0, 7000), "\"same\"",
       [&](const RecordedRequest& r) { return RangeAnswer(picture, r, {"ETag: \"same\""}); },
       picture, 1},
      {"416 at the partial size completes it", picture, "",
       [&](const RecordedRequest&) {
         return Reply::Http(416, "", {"Content-Range: bytes */" + std::to_string(picture.size())});
       },
       picture, 1},
      {"416 of another size starts afresh", stale, "",
       [&](const RecordedRequest& r) {
         if (!r.HasHeader("Range")) return Reply::Http(200, picture);
         return Reply::Http(416, "", {"Content-Range: bytes */100"});
       },
       picture, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.answer, identity_);
    const std::string url = server.Url("/p.jpg");
    // Each case makes its own server but shares the folder: removing the previous case's 1.jpg
    // means ReadFile sees only this case's result, and MakePartial overwrites the partial.
    std::filesystem::remove(dir_ / "1.jpg");
    MakePartial(c.partial, url, c.validator);

    const DownloadOutcome outcome = Transfer(RequestFor(url));

    EXPECT_EQ(outcome.result, DownloadResult::kOk) << outcome.reason;
    EXPECT_EQ(ReadFile(dir_ / "1.jpg"), c.saved);
    EXPECT_FALSE(std::filesystem::exists(PartialPathFor(dir_ / "1.jpg")));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), c.requests);
    // Every first request resumes from the partial's size, whatever the server then does.
    EXPECT_EQ(requests[0].Header("Range"), "bytes=" + std::to_string(c.partial.size()) + "-");
    if (c.requests == 2) {
      EXPECT_FALSE(requests[1].HasHeader("Range"));
    }
  }
}

// The partial's origin names /other.jpg, so a request for /p.jpg ignores it, asks without Range
// and saves the whole picture.
TEST_F(PictureTransferTest, APartialOfAnotherAddressIsNotResumed) {
  const std::string picture = PictureBytes(4000);
  LoopbackServer server([&](const RecordedRequest& r) { return RangeAnswer(picture, r); },
                        identity_);
  MakePartial(std::string(1000, 'x'), server.Url("/other.jpg"));

  EXPECT_EQ(Transfer(RequestFor(server.Url("/p.jpg"))).result, DownloadResult::kOk);
  EXPECT_FALSE(server.Requests().at(0).HasHeader("Range"));
  EXPECT_EQ(ReadFile(dir_ / "1.jpg"), picture);
}

TEST_F(PictureTransferTest, ABrokenTransferKeepsItsPartialForTheNextTry) {
  const std::string picture = PictureBytes(40000);
  // The truncated answer goes out once; later requests get range answers.
  bool first = true;
  LoopbackServer server(
      [&](const RecordedRequest& r) {
        if (!first) return RangeAnswer(picture, r);
        first = false;
        Reply reply = Reply::Http(200, picture);
        // Cutting 25000 bytes from the 40000-byte picture leaves 15000, which the partial keeps
        // with its origin; the retry asks for bytes=15000-.
        reply.pieces[0].bytes.resize(reply.pieces[0].bytes.size() - 25000);  // then the close
        return reply;
      },
      identity_);
  const std::string url = server.Url("/p.jpg");

  const DownloadOutcome broken = Transfer(RequestFor(url));
  EXPECT_EQ(broken.result, DownloadResult::kIncomplete);
  EXPECT_EQ(broken.reason, ReasonBrokenOff());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "1.jpg"));
  const auto partial = PartialPathFor(dir_ / "1.jpg");
  EXPECT_EQ(ReadFile(partial), picture.substr(0, 15000));
  // A missing record compares as a default PartialOrigin and fails the check.
  EXPECT_EQ(ReadOrigin(partial).value_or(PartialOrigin{}).url, url);

  EXPECT_EQ(Transfer(RequestFor(url)).result, DownloadResult::kOk);
  EXPECT_EQ(server.Requests().at(1).Header("Range"), "bytes=15000-");
  EXPECT_EQ(ReadFile(dir_ / "1.jpg"), picture);
}

// Each case expects a result, a reason and no final file; /loop redirects to itself on a kept
// connection until the redirect limit, and /silent promises 9000 bytes, sends 100 and goes quiet
// for 5 s.
TEST_F(PictureTransferTest, FailuresSayWhy) {
  const std::string picture = PictureBytes(9000);
  LoopbackServer server(
      [&](const RecordedRequest& r) {
        if (r.target == "/missing") return Reply::Http(404, "no");
        if (r.target == "/page") return Reply::Http(200, "<html>", {"Content-Type: text/html"});
        if (r.target == "/loop") return KeptAlive(Reply::Http(302, "", {"Location: /loop"}));
        if (r.target == "/silent") {
          Reply reply = Reply::Bytes("HTTP/1.1 200 OK\r\nContent-Length: 9000\r\n\r\n" +
                                     picture.substr(0, 100));
          reply.silenceAfter = 5s;
          return reply;
        }
        return Reply::Http(200, picture);
      },
      identity_);
  // The server dies with this block, leaving its port refusing connections.
  uint16_t closedPort;
  {
    LoopbackServer gone([](const RecordedRequest&) { return Reply::Http(200, ""); });
    closedPort = gone.port();
  }
  struct Case {
    std::string url;
    DownloadResult result;
    std::string reason;
  };
  // The .invalid top-level domain is reserved and never resolves, giving the host-not-found
  // reason.
  const Case cases[] = {
      {server.Url("/missing"), DownloadResult::kBadAnswer, ReasonHttpStatus(404, "Not Found")},
      {server.Url("/page"), DownloadResult::kNotImage, ReasonNotImage("text/html")},
      {server.Url("/loop"), DownloadResult::kBadAnswer, ReasonTooManyRedirects()},
      {server.Url("/silent"), DownloadResult::kIncomplete, ReasonTimeout()},
      {"https://127.0.0.1:" + std::to_string(closedPort) + "/p", DownloadResult::kConnectFailed,
       ReasonFromErrno(ECONNREFUSED)},
      {"https://no.such.host.invalid/p", DownloadResult::kConnectFailed, ReasonHostNotFound()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    PictureRequest request = RequestFor(c.url);
    // One second keeps /silent short and still below its 5 s silence.
    request.receiveTimeoutSeconds = 1;
    const DownloadOutcome outcome = Transfer(request);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "1.jpg"));
    // Only a timed-out transfer may keep a partial; it is removed so the next case starts without
    // one.
    if (c.result != DownloadResult::kIncomplete) {
      EXPECT_FALSE(std::filesystem::exists(PartialPathFor(dir_ / "1.jpg")));
    }
    std::filesystem::remove(PartialPathFor(dir_ / "1.jpg"));
  }
}

// Two heads that grow without bound are refused as bad answers: one over 400 KiB, and one preceded
// by 100 interim 100 Continue responses; the final 4-byte body starts like a JPEG, so the refusal
// is not about content type.
TEST_F(PictureTransferTest, AHostileHeadIsRefusedInsteadOfHeldWithoutBound) {
  std::string padding;
  while (padding.size() < 400 * 1024) padding += "X-Pad: 0123456789abcdef\r\n";
  std::string interim;
  for (int i = 0; i < 100; ++i) interim += "HTTP/1.1 100 Continue\r\n\r\n";
  LoopbackServer server(
      [&](const RecordedRequest& r) {
        // /long ends its head after the padding with no Content-Length.
        if (r.target == "/long") return Reply::Bytes("HTTP/1.1 200 OK\r\n" + padding + "\r\n");
        return Reply::Bytes(interim +
                            "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n\xFF\xD8\xFF\xE0");
      },
      identity_);
  for (const char* path : {"/long", "/interim"}) {
    const DownloadOutcome outcome = Transfer(RequestFor(server.Url(path)));
    EXPECT_EQ(outcome.result, DownloadResult::kBadAnswer) << path;
    EXPECT_EQ(outcome.reason, ReasonBadAnswer()) << path;
  }
}

// Four threads, each with its own DownloadProgress and file names t_i.jpg, run three transfers
// apiece through the one fixture session; all 12 must succeed.
TEST_F(PictureTransferTest, SeveralThreadsShareOneSession) {
  const std::string picture = PictureBytes(200000);
  LoopbackServer server(
      [&](const RecordedRequest&) { return KeptAlive(Reply::Http(200, picture)); }, identity_);
  constexpr int kThreads = 4;
  constexpr int kEach = 3;
  std::vector<std::thread> threads;
  std::atomic<int> saved{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      DownloadProgress progress;
      for (int i = 0; i < kEach; ++i) {
        const std::string name = std::to_string(t) + "_" + std::to_string(i) + ".jpg";
        // saved is atomic because every thread adds to it.
        if (CurlPictureTransfer(*session_, RequestFor(server.Url("/" + name), name), progress)
                .ok()) {
          ++saved;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(saved.load(), kThreads * kEach);
  // 3_2.jpg is the last file of the last thread.
  EXPECT_EQ(ReadFile(dir_ / "3_2.jpg"), picture);
  EXPECT_LE(server.ConnectionCount(), static_cast<size_t>(kThreads));  // kept connections reused
}

TEST_F(PictureTransferTest, AFullDiskIsALocalFailureNamedAsSuch) {
  const std::string picture = PictureBytes(100000);
  LoopbackServer server([&](const RecordedRequest&) { return Reply::Http(200, picture); },
                        identity_);
  // Every write to the partial fails with ENOSPC; the hook is cleared right after the transfer so
  // later writes behave normally.
  SetPartialWriteFunctionForTesting([](int, const void*, size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  const DownloadOutcome outcome = Transfer(RequestFor(server.Url("/p.jpg")));
  SetPartialWriteFunctionForTesting(nullptr);

  EXPECT_EQ(outcome.result, DownloadResult::kLocalFailure);
  EXPECT_EQ(outcome.reason, ReasonFromErrno(ENOSPC));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "1.jpg"));
  // Nothing was written: no empty partial file is left to be "resumed".
  const auto partial = PartialPathFor(dir_ / "1.jpg");
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_FALSE(std::filesystem::exists(OriginRecordPathFor(partial)));
}

// A partial without an origin record, whose bytes do not begin like a picture, is discarded: no
// Range, whole picture saved.
TEST_F(PictureTransferTest, APartialWhoseHeadIsNoPictureStartsAfresh) {
  const std::string picture = PictureBytes(40000);
  LoopbackServer server([&](const RecordedRequest& r) { return RangeAnswer(picture, r); },
                        identity_);
  const auto partial = PartialPathFor(dir_ / "1.jpg");
  WriteFile(partial, std::string(20000, 'x'));  // no record, and no picture's first bytes

  EXPECT_EQ(Transfer(RequestFor(server.Url("/p.jpg"))).result, DownloadResult::kOk);
  EXPECT_FALSE(server.Requests().at(0).HasHeader("Range"));
  EXPECT_EQ(ReadFile(dir_ / "1.jpg"), picture);
}

// A directory placed at the origin record's path, with
// SetExtendedAttributesDisabledForTesting(true) in force, makes recording the origin fail; the
// transfer then reports kLocalFailure with a reason and leaves neither partial nor final file.
TEST_F(PictureTransferTest, APartialWhoseOriginCannotBeRecordedIsNeverWritten) {
  LoopbackServer server(
      [&](const RecordedRequest&) { return Reply::Http(200, PictureBytes(5000)); }, identity_);
  const auto partial = PartialPathFor(dir_ / "1.jpg");
  SetExtendedAttributesDisabledForTesting(true);
  std::filesystem::create_directory(OriginRecordPathFor(partial));  // where the record would go
  const DownloadOutcome outcome = Transfer(RequestFor(server.Url("/p.jpg")));
  SetExtendedAttributesDisabledForTesting(false);

  EXPECT_EQ(outcome.result, DownloadResult::kLocalFailure);
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "1.jpg"));
}

// A proxy that refuses the connection and one that never answers a SOCKS handshake both fail as
// kConnectFailed with a reason naming the proxy, and the site is never asked.
TEST_F(PictureTransferTest, AProxyThatCannotBeReachedIsNamed) {
  LoopbackServer site([&](const RecordedRequest&) { return Reply::Http(200, PictureBytes(900)); });
  // Speaks HTTP, not SOCKS: it waits for a request line that never comes.
  LoopbackServer notSocks([](const RecordedRequest&) { return Reply::Http(400, ""); });
  uint16_t closedPort;
  {
    LoopbackServer gone([](const RecordedRequest&) { return Reply::Http(200, ""); });
    closedPort = gone.port();
  }
  const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort);
  const std::string socks = "socks5://127.0.0.1:" + std::to_string(notSocks.port());
  struct Case {
    std::string proxy;
    std::string reason;
  };
  const Case cases[] = {
      {refused, "代理服务器 " + refused + "：连接被拒绝"},
      {socks, "代理服务器 " + socks + "：连接超时"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proxy);
    NetworkSettings settings = trusting_;
    settings.proxy = c.proxy;
    // Each case builds its own session, since the proxy comes from the NetworkSettings the session
    // is made from.
    const std::shared_ptr<PictureSession> session = MakePictureSession(settings);
    PictureRequest request = RequestFor(site.Url("/p.jpg"));
    // The 1 s connect limit is what ends the SOCKS case.
    request.connectTimeoutSeconds = 1;
    request.receiveTimeoutSeconds = 20;  // a wait that ended by this would show
    const DownloadOutcome outcome = CurlPictureTransfer(*session, request, progress_);
    EXPECT_EQ(outcome.result, DownloadResult::kConnectFailed);
    EXPECT_EQ(outcome.reason, c.reason);
  }
  EXPECT_EQ(site.RequestCount(), 0u);
}

// sizeOnly reports the 12345-byte size in bytes and bytesTotal; memory mode, with an empty target
// name, replaces data's old contents with the picture; neither writes a final or partial file.
TEST_F(PictureTransferTest, SizeOnlyAndMemoryModeTouchNoFile) {
  const std::string picture = PictureBytes(12345);
  LoopbackServer server([&](const RecordedRequest&) { return Reply::Http(200, picture); },
                        identity_);
  PictureRequest sizeOnly = RequestFor(server.Url("/p.jpg"));
  sizeOnly.sizeOnly = true;
  const DownloadOutcome sized = Transfer(sizeOnly);
  EXPECT_EQ(sized.result, DownloadResult::kOk);
  EXPECT_EQ(sized.bytes, 12345);
  EXPECT_EQ(progress_.bytesTotal.load(), 12345);

  std::string data = "old";
  PictureRequest memory = RequestFor(server.Url("/p.jpg"), "");
  memory.data = &data;
  EXPECT_EQ(Transfer(memory).result, DownloadResult::kOk);
  EXPECT_EQ(data, picture);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "1.jpg"));
  EXPECT_FALSE(std::filesystem::exists(PartialPathFor(dir_ / "1.jpg")));
}

// Two transfers in a row on the fixture session reuse the one kept-alive connection.
TEST_F(PictureTransferTest, ConsecutivePicturesShareOneConnection) {
  const std::string picture = PictureBytes(5000);
  LoopbackServer server(
      [&](const RecordedRequest&) { return KeptAlive(Reply::Http(200, picture)); }, identity_);
  EXPECT_EQ(Transfer(RequestFor(server.Url("/1.jpg"), "1.jpg")).result, DownloadResult::kOk);
  EXPECT_EQ(Transfer(RequestFor(server.Url("/2.jpg"), "2.jpg")).result, DownloadResult::kOk);
  EXPECT_EQ(server.RequestCount(), 2u);
  // The second request arriving on the first connection keeps the count at one.
  EXPECT_EQ(server.ConnectionCount(), 1u);
  EXPECT_EQ(ReadFile(dir_ / "2.jpg"), picture);
}

TEST_F(PictureTransferTest, AnUntrustedCertificateIsRefused) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, PictureBytes(10)); },
                        identity_);
  // With empty NetworkSettings the throw-away certificate is not trusted, the handshake fails and
  // no request reaches the server.
  auto distrusting = MakePictureSession(NetworkSettings{});  // the system's CAs only
  const DownloadOutcome outcome =
      CurlPictureTransfer(*distrusting, RequestFor(server.Url("/p.jpg")), progress_);
  EXPECT_EQ(outcome.result, DownloadResult::kConnectFailed);
  EXPECT_EQ(outcome.reason, ReasonCertificate());
  EXPECT_EQ(server.RequestCount(), 0u);
}

// The https server redirects to the plain one; the transfer fails as kBadAnswer before plain is
// asked.
TEST_F(PictureTransferTest, ARedirectFromHttpsToPlainHttpIsRefused) {
  LoopbackServer plain([](const RecordedRequest&) { return Reply::Http(200, PictureBytes(10)); });
  LoopbackServer secure(
      [&](const RecordedRequest&) {
        return Reply::Http(302, "", {"Location: " + plain.Url("/p.jpg")});
      },
      identity_);
  const DownloadOutcome outcome = Transfer(RequestFor(secure.Url("/p.jpg")));
  EXPECT_EQ(outcome.result, DownloadResult::kBadAnswer);
  EXPECT_EQ(outcome.reason, ReasonInsecureRedirect());
  EXPECT_EQ(plain.RequestCount(), 0u);
}

}  // namespace
}  // namespace yj
