// Consecutive pictures from one server over the connection the slot keeps.
#include "net/socket/kept_connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "net/socket/http_download.h"
#include "tests/support/article_site.h"
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_server.h"

namespace yj {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::LoopbackServer;
using test::RecordedRequest;
using test::Reply;

// Two different bodies, so a picture saved under the wrong name fails the content checks.
const std::string kFirst = test::JpegBytes(70000, 1);
const std::string kSecond = test::JpegBytes(50000, 2);

// What the server does with each request, by its number (1-based) and the
// connection it came on.
using Script = std::function<Reply(int request, const RecordedRequest&)>;

// Picture 1 gets kFirst and any other number gets kSecond. keepAlive is set after Reply::Http, and
// extra header lines are passed through unchanged.
Reply Picture(int request, bool keepAlive, std::vector<std::string> extra = {}) {
  Reply reply = Reply::Http(200, request == 1 ? kFirst : kSecond, std::move(extra));
  reply.keepAlive = keepAlive;
  return reply;
}

class KeptConnectionTest : public ::testing::Test {
 protected:
  // The directory name joins the process id and the test name so concurrent runs don't share
  // files. remove_all first clears anything left by an earlier run.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("yj_kept_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Fetches picture n into n.jpg through `kept`.
  DownloadOutcome Fetch(LoopbackServer& server, int n, KeptConnection& kept) {
    PictureRequest request;
    request.address = server.Url("/" + std::to_string(n) + ".jpg");
    request.target = dir_ / (std::to_string(n) + ".jpg");
    // Five-second limits bound how long a broken case can hang the suite.
    request.connectTimeoutSeconds = 5;
    request.receiveTimeoutSeconds = 5;
    DownloadProgress progress;
    // The fixture's one socket_ is passed to every call, and the connection that outlives a call
    // is held by `kept`.
    return HttpDownload(socket_, request, progress, &kept);
  }

  fs::path dir_;
  TcpSocket socket_;
};

struct Case {
  const char* name;
  Script script;
  // With one connection, both pictures used the kept connection. With two, a new one was opened
  // for the second.
  size_t connections;  // accepted by the server for both pictures
  size_t requests;     // requests it read
};

TEST_F(KeptConnectionTest, NextPictureRidesTheKeptConnectionOrANewOneWhenItIsGone) {
  const Case cases[] = {
      {"kept and reused", [](int n, const RecordedRequest&) { return Picture(n, true); }, 1, 2},
      {"closed by the server after its answer",
       [](int n, const RecordedRequest&) { return Picture(n, false); }, 2, 2},
      {"answer said Connection: close",
       [](int n, const RecordedRequest&) { return Picture(n, true, {"Connection: close"}); }, 2, 2},
      {"closed when the next request came",
       [](int n, const RecordedRequest& request) {
         if (request.connection == 1 && n == 2) {
           Reply gone;
           gone.closeWithoutAnswer = true;
           return gone;
         }
         return Picture(n, true);
       },
       2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server and counter are made for each case, so counts never leak from one case into the
    // next.
    int count = 0;
    LoopbackServer server([&](const RecordedRequest& request) {
      ++count;
      // The replayed request is the second picture's, whatever its number.
      const int picture = request.target == "/1.jpg" ? 1 : 2;
      return c.script(count == 3 ? 2 : picture, request);
    });
    KeptConnection kept;
    // Clearing the directory between cases keeps files from an earlier case from passing this
    // case's content checks.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const DownloadOutcome first = Fetch(server, 1, kept);
    ASSERT_EQ(first.result, DownloadResult::kOk) << first.reason;
    // In the last case the server drops the kept connection without an answer. The download then
    // has to resend the second request on a fresh connection, which gives 2 connections and 3
    // requests.
    const DownloadOutcome second = Fetch(server, 2, kept);
    ASSERT_EQ(second.result, DownloadResult::kOk) << second.reason;
    EXPECT_EQ(test::ReadFile(dir_ / "1.jpg"), kFirst);
    EXPECT_EQ(test::ReadFile(dir_ / "2.jpg"), kSecond);
    EXPECT_EQ(server.ConnectionCount(), c.connections);
    EXPECT_EQ(server.RequestCount(), c.requests);
    EXPECT_EQ(socket_.Handle(), 0);  // the call's socket is always handed back empty
  }
}

// The second answer is cut 20000 bytes short and the server then closes. Because answer bytes had
// already arrived, the download must end as kIncomplete on the one connection, leave the partial
// .tmp file and keep nothing.
TEST_F(KeptConnectionTest, BreakOffAfterAnswerBytesKeepsThePartialFileAsAlways) {
  LoopbackServer server([](const RecordedRequest& request) {
    if (request.target == "/1.jpg") return Picture(1, true);
    Reply cut = Picture(2, false);
    // Shortening the first piece leaves 2.jpg.tmp at kSecond.size() - 20000 bytes, as checked
    // below.
    cut.pieces[0].bytes.resize(cut.pieces[0].bytes.size() - 20000);
    return cut;
  });
  KeptConnection kept;
  ASSERT_TRUE(Fetch(server, 1, kept).ok());
  const DownloadOutcome second = Fetch(server, 2, kept);
  EXPECT_EQ(second.result, DownloadResult::kIncomplete);
  EXPECT_EQ(server.ConnectionCount(), 1u);  // no silent second request
  EXPECT_EQ(fs::file_size(dir_ / "2.jpg.tmp"), kSecond.size() - 20000);
  EXPECT_FALSE(kept.Holds());
}

TEST_F(KeptConnectionTest, IdleTooLongOrAnotherServerMeansANewConnection) {
  auto keepAll = [](const RecordedRequest& request) {
    return Picture(request.target == "/1.jpg" ? 1 : 2, true);
  };
  LoopbackServer first(keepAll);
  LoopbackServer other(keepAll);

  // With an idle limit of 0 ms the held connection is already too old when the second fetch
  // starts, so `first` sees 2 connections.
  KeptConnection stale(0ms);
  ASSERT_TRUE(Fetch(first, 1, stale).ok());
  ASSERT_TRUE(Fetch(first, 2, stale).ok());
  EXPECT_EQ(first.ConnectionCount(), 2u);

  KeptConnection kept;
  ASSERT_TRUE(Fetch(other, 1, kept).ok());
  // `first` goes from 2 to 3 connections because the connection kept to `other` cannot serve a
  // different port.
  ASSERT_TRUE(Fetch(first, 2, kept).ok());  // another port: the kept one is closed
  EXPECT_EQ(other.ConnectionCount(), 1u);
  EXPECT_EQ(first.ConnectionCount(), 3u);
}

}  // namespace
}  // namespace yj
