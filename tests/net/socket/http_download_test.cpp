/*
 * Runs HttpDownload end to end against loopback servers. One server captures the raw request
 * bytes, a scripted LoopbackServer answers in timed pieces, and a step server sends each piece
 * only when the test releases it. Each test gets a fresh temporary folder, a socket the download
 * must close before returning, and progress counters preset to 7777, so any write to them shows.
 * The cases cover the request bytes, refused addresses, early failures, resuming from the .tmp
 * partial file and its origin record, incomplete and slow transfers, numbered free names, memory
 * and size-only modes, progress ordering, local file failures and the check that a body is a
 * picture.
 */
#include "net/socket/http_download.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <semaphore>
#include <set>
#include <thread>
#include <vector>

#include "net/download/failure_reason.h"
#include "net/download/partial_file.h"
#include "tests/net/socket/full_accept_queue.h"
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_server.h"

namespace yj {
namespace {

using test::ReadFile;
using test::WriteFile;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::LoopbackServer;
using test::Piece;
using test::RecordedRequest;
using test::Reply;

// Fills size bytes with a pattern that shifts every 251 bytes and depends on seed, so two
// resources, or a body joined at the wrong offset, differ in content; with seed 1, byte 0 is 7 and
// byte 1 is 31 + 7 = 38.
std::string Pattern(size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 31 + seed * 7 + i / 251) & 0xFF);
  return bytes;
}

// Builds the status line and each header line ended by CR LF, then the empty line that ends the
// head; for example Header(200, "OK", {"Content-Length: 3"}) gives "HTTP/1.1 200
// OK\r\nContent-Length: 3\r\n\r\n".
std::string Header(int status, const std::string& reason, std::vector<std::string> lines) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "\r\n";
}

// Wraps raw pieces in a Reply; the callers put the head into the first piece themselves, built
// with Header.
Reply PiecesThenClose(std::vector<Piece> pieces) {
  Reply reply;
  reply.pieces = std::move(pieces);
  return reply;
}

// Accepts one connection on 127.0.0.1, sends `answer` once the request's blank
// line has arrived, and keeps every byte the client sends until it closes. Used
// where the request must be seen to its last byte.
class RawCapture {
 public:
  // Port 0 lets the system pick one. Bound() is false when `port` was not free.
  explicit RawCapture(std::string answer, uint16_t port = 0) : answer_(std::move(answer)) {
    // On any failure the constructor returns with port_ still 0, so Bound() is false and no
    // serving thread starts.
    if (!listener_.Create() || !listener_.Bind(port, "127.0.0.1") || !listener_.Listen()) return;
    std::string address;
    // The bound port is read back, which matters when 0 let the system choose it.
    listener_.LocalAddress(address, port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawCapture() {
    // Joining here keeps the capture alive until Serve has finished reading.
    if (thread_.joinable()) thread_.join();
  }

  bool Bound() const { return port_ != 0; }
  uint16_t port() const { return port_; }
  // Everything the client sent; waits until it has closed the connection.
  const std::string& Bytes() {
    // Joining first makes bytes_ complete and keeps this read from racing the serving thread.
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }

 private:
  void Serve() {
    pollfd entry{listener_.Handle(), POLLIN, 0};
    // Gives up after ten seconds without a connection, so a download that never connects cannot
    // hang the test.
    if (poll(&entry, 1, 10000) != 1) return;
    TcpSocket connection;
    if (!listener_.Accept(connection)) return;
    std::string block;
    bool answered = false;
    // Reads until Receive fails. The answer goes out once, as soon as the blank line that ends the
    // request head has arrived, and any later bytes are still recorded.
    while (connection.Receive(block, 10)) {
      bytes_ += block;
      if (!answered && bytes_.find("\r\n\r\n") != std::string::npos) {
        connection.Send(answer_);
        answered = true;
      }
    }
  }

  std::string answer_;
  TcpSocket listener_;
  uint16_t port_ = 0;
  std::string bytes_;
  std::thread thread_;
};

class HttpDownloadTest : public ::testing::Test {
 protected:
  // Counters start at a value no download writes, so "untouched" is visible.
  static constexpr int64_t kUntouched = 7777;

  void SetUp() override {
    char pattern[] = "/tmp/yj-download-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // Both counters start at kUntouched, so ExpectCountersUntouched can tell a download that never
    // wrote them.
    total = kUntouched;
    received = kUntouched;
  }
  void TearDown() override {
    // The hooks are reset even when a test fails midway, so disabled attributes or a failing write
    // function never reach the next test.
    SetExtendedAttributesDisabledForTesting(false);
    SetPartialWriteFunctionForTesting(nullptr);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // Per-test settings that RequestFor turns into a PictureRequest; the defaults are a plain fresh
  // download into a file with a two-second wait.
  struct Options {
    bool renameIfExists = false;
    // 0 picks the download's default threshold; the threshold test shows that a negative value
    // writes each later block at once, like 1.
    int32_t flushThreshold = 0;
    bool sizeOnly = false;
    std::string cookie;
    // When set, the body goes into this string instead of a file, and the target may then be
    // empty.
    std::string* data = nullptr;
    int timeoutSeconds = 2;
    bool checkImage = false;  // most bodies here are patterns, not pictures
    // Together with lowSpeedSeconds this forms the low-speed limit used by the crawling test,
    // where too few bytes in the window end the try as too slow.
    int64_t lowSpeedBytes = 0;
    int lowSpeedSeconds = 0;
  };

  // Copies each option into the request; the single timeout value feeds both the receive and the
  // connect deadline.
  static PictureRequest RequestFor(const std::string& address, const std::string& target,
                                   const Options& options) {
    PictureRequest request;
    request.address = address;
    request.target = target;
    request.renameIfExists = options.renameIfExists;
    request.flushThreshold = options.flushThreshold;
    request.sizeOnly = options.sizeOnly;
    request.cookie = options.cookie;
    request.data = options.data;
    request.receiveTimeoutSeconds = options.timeoutSeconds;
    request.connectTimeoutSeconds = options.timeoutSeconds;
    request.checkImage = options.checkImage;
    request.lowSpeedBytes = options.lowSpeedBytes;
    request.lowSpeedSeconds = options.lowSpeedSeconds;
    return request;
  }

  DownloadResult Download(const std::string& address, const std::string& target,
                          const Options& options) {
    const DownloadOutcome outcome =
        HttpDownload(socket, RequestFor(address, target, options), progress);
    // Every download made through this helper also checks that the socket is closed, seen as a
    // handle of 0.
    EXPECT_EQ(socket.Handle(), 0) << "the socket is closed before the call returns";
    return outcome.result;
  }
  DownloadResult Download(const std::string& address, const std::string& target) {
    return Download(address, target, {});
  }

  std::string PathIn(const std::string& name) const { return (dir / name).string(); }
  bool Exists(const std::string& name) const { return fs::exists(dir / name); }
  std::string Contents(const std::string& name) const { return ReadFile(dir / name); }

  void ExpectCountersUntouched() const {
    EXPECT_EQ(total.load(), kUntouched);
    EXPECT_EQ(received.load(), kUntouched);
  }

  fs::path dir;
  TcpSocket socket;
  DownloadProgress progress;
  // These references alias the progress counters, so a test that assigns total or received writes
  // straight into progress.
  std::atomic<int64_t>& total = progress.bytesTotal;
  std::atomic<int64_t>& received = progress.bytesReceived;
};

// ---- Requests ----------------------------------------------------------------

constexpr const char* kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";

// A fresh request asks for keep-alive and sends Accept-Language. A resume from the 1000-byte
// partial file instead sends a browser user agent, Range: bytes=1000-, the no-cache fields and
// Connection: close. A cookie comes last in both.
TEST_F(HttpDownloadTest, FreshAndResumeRequestsAreSentByteForByte) {
  struct Case {
    const char* name;
    bool partialFile;
    const char* cookie;
    const char* expected;  // "{host}" stands for 127.0.0.1:<port>
  };
  const Case cases[] = {
      {"fresh", false, "",
       "GET /pics/5.jpg HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nHost: {host}\r\n"
       "Connection: Keep-Alive\r\n\r\n"},
      {"fresh with cookie", false, "a=1; b=2",
       "GET /pics/5.jpg HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nHost: {host}\r\n"
       "Connection: Keep-Alive\r\nCookie: a=1; b=2\r\n\r\n"},
      {"resume", true, "",
       "GET /pics/5.jpg HTTP/1.1\r\nHost: {host}\r\nAccept: */*\r\n"
       "User-Agent: Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\nRange: bytes=1000-\r\n"
       "Pragma: no-cache\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n"},
      {"resume with cookie", true, "a=1",
       "GET /pics/5.jpg HTTP/1.1\r\nHost: {host}\r\nAccept: */*\r\n"
       "User-Agent: Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\nRange: bytes=1000-\r\n"
       "Pragma: no-cache\r\nCache-Control: no-cache\r\nConnection: close\r\nCookie: a=1\r\n"
       "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The partial file of an earlier row is removed, so only rows that write one resume.
    fs::remove(dir / "5.jpg.tmp");
    if (c.partialFile) WriteFile(dir / "5.jpg.tmp", Pattern(1000));
    // The 404 ends each download as a bad answer right after the request, which is all this test
    // needs.
    RawCapture server(kNotFound);
    ASSERT_TRUE(server.Bound());
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    Options options;
    options.cookie = c.cookie;
    EXPECT_EQ(Download("http://" + host + "/pics/5.jpg", PathIn("5.jpg"), options),
              DownloadResult::kBadAnswer);
    std::string expected = c.expected;
    // 6 is the length of "{host}".
    expected.replace(expected.find("{host}"), 6, host);
    EXPECT_EQ(server.Bytes(), expected);
  }
}

TEST_F(HttpDownloadTest, HostValueAndRequestLineFollowTheAddress) {
  struct Case {
    const char* name;
    std::string portText;  // "{port}" stands for the server's port
    const char* path;
    bool wholeAddressInRequestLine;  // the host value no longer matches the address
    // Set only where the path goes out percent-encoded.
    const char* wirePath = nullptr;  // the path as sent, when it differs
  };
  const Case cases[] = {
      {"plain port", "{port}", "/a/b.jpg", false},
      {"empty path", "{port}", "/", false},
      {"UTF-8 goes percent-encoded", "{port}", "/\xE5\x9B\xBE\xE7\x89\x87.jpg?x=1", false,
       "/%E5%9B%BE%E7%89%87.jpg?x=1"},
      {"an emoji goes percent-encoded", "{port}", "/p/😀.jpg", false, "/p/%F0%9F%98%80.jpg"},
      {"leading zeros", "0{port}", "/a/b.jpg", true},
      {"port beyond 65535", "{port+65536}", "/a/b.jpg", true},
      {"second colon", "{port}:99", "/a/b.jpg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawCapture server(kNotFound);
    ASSERT_TRUE(server.Bound());
    std::string portText = c.portText;
    if (portText == "{port+65536}") {
      // The real port plus 65536: a number above 65535 that no port can have.
      portText = std::to_string(server.port() + 65536);
    } else {
      portText.replace(portText.find("{port}"), 6, std::to_string(server.port()));
    }
    const std::string address = "http://127.0.0.1:" + portText + c.path;
    EXPECT_EQ(Download(address, PathIn("x.jpg")), DownloadResult::kBadAnswer);
    const std::string hostValue = "127.0.0.1:" + std::to_string(server.port());
    // "GET /" followed by either the whole address or the path, where the + 1 skips the path's own
    // leading slash.
    const std::string requestLine =
        "GET /" +
        (c.wholeAddressInRequestLine ? address
                                     : std::string((c.wirePath ? c.wirePath : c.path) + 1)) +
        " HTTP/1.1\r\n";
    const std::string& sent = server.Bytes();
    EXPECT_EQ(sent.substr(0, requestLine.size()), requestLine);
    // Host is searched between CR LF pairs, so only a complete header line matches.
    EXPECT_NE(sent.find("\r\nHost: " + hostValue + "\r\n"), std::string::npos) << sent;
  }
}

TEST_F(HttpDownloadTest, AddressWithoutPortGoesToPort80WithTheHostUnchanged) {
  RawCapture server(kNotFound, 80);
  // Port 80 may be taken or need privileges; the test skips when it cannot bind.
  if (!server.Bound()) GTEST_SKIP() << "port 80 is not available here";
  EXPECT_EQ(Download("http://127.0.0.1/p/q.jpg", PathIn("q.jpg")), DownloadResult::kBadAnswer);
  const std::string expected =
      "GET /p/q.jpg HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nHost: 127.0.0.1\r\n";
  EXPECT_EQ(server.Bytes().substr(0, expected.size()), expected);
}

TEST_F(HttpDownloadTest, MalformedAddressIsRefusedBeforeAnyConnection) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "x"); });
  const std::string port = std::to_string(server.port());
  // Each address lacks the http scheme, a port, a host or a path, or holds a space, tab, DEL or CR
  // LF, and each must be refused before any socket is opened.
  const std::string addresses[] = {
      "",
      "127.0.0.1:" + port + "/x.jpg",
      "https://127.0.0.1:" + port + "/x.jpg",
      "http://127.0.0.1:" + port,
      "http://127.0.0.1:/x.jpg",
      "http://127.0.0.1:abc/x.jpg",
      "http://:" + port + "/x.jpg",
      "http:///x.jpg",
      "http://127.0.0.1:" + port + "/a b.jpg",
      "http://127.0.0.1:" + port + "/a\tb.jpg",
      "http://127.0.0.1:" + port + "/a.jpg\r\nX-Injected: 1",
      "http://127.0.0.1:" + port + "/a\x7F.jpg",
  };
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    EXPECT_EQ(Download(address, PathIn("x.jpg")), DownloadResult::kBadAddress);
  }
  // No connection reached the server, neither counter was written, and the folder is still empty.
  EXPECT_EQ(server.ConnectionCount(), 0u);
  ExpectCountersUntouched();
  EXPECT_TRUE(fs::is_empty(dir));
}

// ---- Early failures --------------------------------------------------------------

TEST_F(HttpDownloadTest, FailuresBeforeTheAnswerLeaveCountersAndFilesAlone) {
  uint16_t closedPort = 0;
  {
    LoopbackServer gone(nullptr);
    closedPort = gone.port();
  }
  // This partial file must survive every failure below untouched.
  WriteFile(dir / "5.jpg.tmp", "partial");
  const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort) + "/5.jpg";
  const DownloadOutcome refused =
      HttpDownload(socket, RequestFor(closed, PathIn("5.jpg"), {}), progress);
  EXPECT_EQ(refused.result, DownloadResult::kConnectFailed);
  EXPECT_EQ(refused.reason, ReasonFromErrno(ECONNREFUSED));
  const DownloadOutcome unknown = HttpDownload(
      socket, RequestFor("http://no-such-host.invalid/5.jpg", PathIn("5.jpg"), {}), progress);
  EXPECT_EQ(unknown.result, DownloadResult::kConnectFailed);
  EXPECT_EQ(unknown.reason, ReasonHostNotFound());

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit none = saved;
  none.rlim_cur = 0;
  // An open-file limit of 0 leaves no room for a socket, which gives kNoSocket.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  const DownloadResult noSocket =
      HttpDownload(socket, RequestFor(closed, PathIn("5.jpg"), {}), progress).result;
  // The saved limit is restored before the result is checked, so a failing check cannot leave the
  // process unable to open files.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(noSocket, DownloadResult::kNoSocket);

  ExpectCountersUntouched();
  EXPECT_EQ(Contents("5.jpg.tmp"), "partial");
  EXPECT_FALSE(Exists("5.jpg"));
}

TEST_F(HttpDownloadTest, AnswersWithoutAnAnnouncedBodyWriteNothing) {
  struct Case {
    std::string answer;
    DownloadResult result;
    int status;
  };
  // Error statuses and answers that are not HTTP are bad answers. HTTP/1.0, redirects, and a 200
  // without a usable Content-Length or with chunked encoding go to the other transfer. In every
  // case no counter is written and no file is made.
  const Case cases[] = {
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", DownloadResult::kBadAnswer,
       404},
      {"HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n", DownloadResult::kBadAnswer, 503},
      {"HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */5\r\n\r\n",  // fresh
       DownloadResult::kBadAnswer, 416},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 15\r\n\r\nHTTP/1.1 200 OK",
       DownloadResult::kBadAnswer, 404},
      {"\r\n\r\n", DownloadResult::kBadAnswer, 0},
      {"SSH-2.0-OpenSSH\r\n\r\n", DownloadResult::kBadAnswer, 0},
      // The libcurl transfer takes these over.
      {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", DownloadResult::kNeedsOtherTransfer,
       200},
      {"HTTP/1.1 301 Moved Permanently\r\nLocation: /y\r\nContent-Length: 0\r\n\r\n",
       DownloadResult::kNeedsOtherTransfer, 301},
      {"HTTP/1.1 200 OK\r\n\r\nbody without a length", DownloadResult::kNeedsOtherTransfer, 200},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       DownloadResult::kNeedsOtherTransfer, 200},
      {"HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nhello", DownloadResult::kNeedsOtherTransfer,
       200},
      {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello", DownloadResult::kNeedsOtherTransfer,
       200},
      {"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n\r\nhello", DownloadResult::kNeedsOtherTransfer,
       200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // c is captured by reference, which holds because the server lives only within this iteration.
    LoopbackServer server([&](const RecordedRequest&) { return Reply::Bytes(c.answer); });
    const DownloadOutcome outcome =
        HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), {}), progress);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.httpStatus, c.status);
    // Every refusal comes with a reason text.
    EXPECT_FALSE(outcome.reason.empty());
    ExpectCountersUntouched();
    EXPECT_TRUE(fs::is_empty(dir));
  }
}

TEST_F(HttpDownloadTest, ErrorStatusNamesTheStatusInItsReason) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(404, "gone"); });
  const DownloadOutcome outcome =
      HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), {}), progress);
  EXPECT_EQ(outcome.result, DownloadResult::kBadAnswer);
  // The reason names status 404 with the phrase Not Found; the body text "gone" is not part of it.
  EXPECT_EQ(outcome.reason, ReasonHttpStatus(404, "Not Found"));
}

TEST_F(HttpDownloadTest, AnswerHandedToTheOtherTransferLeavesThePartialFileAlone) {
  // A resume answered by a redirect, an HTTP/1.0 206 or a chunked 206 goes to the other transfer,
  // and the 1000-byte partial file is kept for it.
  const std::string answers[] = {
      "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n",
      "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 1000-1499/1500\r\n"
      "Content-Length: 500\r\n\r\n" +
          std::string(500, 'b'),
      "HTTP/1.1 206 Partial Content\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    WriteFile(dir / "5.jpg.tmp", std::string(1000, 'p'));
    LoopbackServer server([&](const RecordedRequest&) { return Reply::Bytes(answer); });
    EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kNeedsOtherTransfer);
    EXPECT_EQ(Contents("5.jpg.tmp"), std::string(1000, 'p'));
    EXPECT_FALSE(Exists("5.jpg"));
  }
}

// ---- Complete answers ---------------------------------------------------------------

TEST_F(HttpDownloadTest, BodyInTheFirstBlockBecomesTheTargetFile) {
  const std::string body = Pattern(300);
  LoopbackServer server([&](const RecordedRequest&) { return Reply::Http(200, body); });
  // The second name checks that a UTF-8 target path is written as given.
  const std::string chinese = "图片";  // target paths are file-system paths: UTF-8
  for (const std::string& name : {std::string("5.jpg"), chinese + ".jpg"}) {
    SCOPED_TRACE(name);
    // Reset for each name, since the first iteration writes both counters.
    total = kUntouched;
    received = kUntouched;
    EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn(name)), DownloadResult::kOk);
    EXPECT_EQ(total.load(), 300);
    EXPECT_EQ(received.load(), 300);
    EXPECT_EQ(Contents(name), body);
    EXPECT_FALSE(Exists(name + ".tmp"));
  }
}

TEST_F(HttpDownloadTest, ZeroLengthAnswerGivesAnEmptyTargetFile) {
  // A 200 with an empty body still ends in kOk, with an empty target file and both counters at 0.
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, ""); });
  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kOk);
  EXPECT_EQ(total.load(), 0);
  EXPECT_EQ(received.load(), 0);
  ASSERT_TRUE(Exists("5.jpg"));
  EXPECT_EQ(fs::file_size(dir / "5.jpg"), 0u);
}

TEST_F(HttpDownloadTest, BodyOverManyBlocksArrivesWhole) {
  const std::string body = Pattern(200000);
  LoopbackServer server([&](const RecordedRequest&) { return Reply::Http(200, body); });
  EXPECT_EQ(Download(server.Url("/big.jpg"), PathIn("big.jpg")), DownloadResult::kOk);
  EXPECT_EQ(total.load(), 200000);
  EXPECT_EQ(received.load(), 200000);
  // EXPECT_TRUE on the comparison keeps a mismatch from printing 200000 bytes twice.
  EXPECT_TRUE(Contents("big.jpg") == body);
}

TEST_F(HttpDownloadTest, HeaderSplitOverSeveralBlocksIsGathered) {
  // The head is cut inside the status line, inside a field name, between the two bytes of the
  // final CR LF, and just after it. Each piece is sent after a 40 ms pause, so the head reaches
  // the client in several reads.
  const std::vector<std::vector<std::string>> splits = {
      {"HTT", "P/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789"},
      {"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 10\r\n", "\r\n01234", "56789"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r", "\n0123456789"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", "0123456789"},
  };
  for (const auto& split : splits) {
    SCOPED_TRACE(split[0]);
    LoopbackServer server([&](const RecordedRequest&) {
      std::vector<Piece> pieces;
      for (const std::string& bytes : split) pieces.push_back({bytes, 40ms});
      return PiecesThenClose(pieces);
    });
    EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kOk);
    EXPECT_EQ(Contents("5.jpg"), "0123456789");
    EXPECT_EQ(total.load(), 10);
    EXPECT_EQ(received.load(), 10);
  }
}

TEST_F(HttpDownloadTest, HeaderLongerThanTheLimitGivesSix) {
  // The filler line alone is longer than kMaxHeaderBytes, so the head cannot end within the limit;
  // the answer must be refused before anything is counted or written.
  const std::string filler = "X-Filler: " + std::string(kMaxHeaderBytes, 'f') + "\r\n";
  LoopbackServer server([&](const RecordedRequest&) {
    return PiecesThenClose(
        {{"HTTP/1.1 200 OK\r\n" + filler, 0ms}, {"Content-Length: 2\r\n\r\nok", 0ms}});
  });
  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kBadAnswer);
  ExpectCountersUntouched();
  EXPECT_TRUE(fs::is_empty(dir));
}

// ---- Resuming ----------------------------------------------------------------------

TEST_F(HttpDownloadTest, PartialFileIsContinuedFromItsSize) {
  const std::string resource = Pattern(1500, 3);
  WriteFile(dir / "5.jpg.tmp", resource.substr(0, 1000));
  LoopbackServer server([&](const RecordedRequest& request) {
    // Any other Range, or none, gets a 400, so a wrong resume offset makes the download fail.
    if (request.Header("Range") != "bytes=1000-") return Reply::Http(400, "");
    return Reply::Http(206, resource.substr(1000), {"Content-Range: bytes 1000-1499/1500"});
  });
  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kOk);
  // The total is the whole resource, and received counts the partial bytes plus the new ones: 1000
  // + 500 = 1500.
  EXPECT_EQ(total.load(), 1500);
  EXPECT_EQ(received.load(), 1500);
  EXPECT_EQ(Contents("5.jpg"), resource);
  EXPECT_FALSE(Exists("5.jpg.tmp"));
}

TEST_F(HttpDownloadTest, WholeResourceAnswerToAResumeStartsAfresh) {
  const std::string resource = Pattern(1500, 4);
  WriteFile(dir / "5.jpg.tmp", std::string(1000, 'z'));
  // A 200 to a resume request replaces the 1000 bytes of z, so the target holds only the new
  // resource.
  LoopbackServer server([&](const RecordedRequest&) { return Reply::Http(200, resource); });
  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kOk);
  EXPECT_EQ(total.load(), 1500);
  EXPECT_EQ(received.load(), 1500);
  EXPECT_EQ(Contents("5.jpg"), resource);
}

TEST_F(HttpDownloadTest, PartialContentFromAnotherOffsetDiscardsThePartialFile) {
  // Ranges starting at 0 or 999 instead of 1000, a 206 without Content-Range, and one in the
  // unsatisfied-range form are all refused, and the partial file is deleted.
  const char* ranges[] = {"Content-Range: bytes 0-1499/1500", "Content-Range: bytes 999-1499/1500",
                          "X-No-Range: 1", "Content-Range: bytes */1500"};
  for (const char* range : ranges) {
    SCOPED_TRACE(range);
    WriteFile(dir / "5.jpg.tmp", std::string(1000, 'z'));
    LoopbackServer server(
        [&](const RecordedRequest&) { return Reply::Http(206, std::string(500, 'b'), {range}); });
    EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kBadAnswer);
    ExpectCountersUntouched();
    EXPECT_FALSE(Exists("5.jpg.tmp"));
    EXPECT_FALSE(Exists("5.jpg"));
  }
}

TEST_F(HttpDownloadTest, RangeNotSatisfiableCompletesAWholePartialFileOnly) {
  struct Case {
    const char* range;
    bool complete;
  };
  // A 416 completes only when its total equals the 1000 held bytes. Lower-case field names, a
  // missing space and a missing bytes unit are all accepted, while totals of 2000 or 999, or no
  // range at all, fail.
  const Case cases[] = {
      {"Content-Range: bytes */1000", true}, {"Content-Range: */1000", true},
      {"content-range:bytes */1000", true},  {"Content-Range: bytes */2000", false},
      {"Content-Range: bytes */999", false}, {"X-Nothing: 1", false},
  };
  const std::string held = Pattern(1000, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    // The target from a completing row is removed, so the next row starts without it.
    fs::remove(dir / "5.jpg");
    WriteFile(dir / "5.jpg.tmp", held);
    total = kUntouched;
    received = kUntouched;
    LoopbackServer server([&](const RecordedRequest&) {
      return Reply::Http(416, "<html>not satisfiable</html>", {c.range});
    });
    const DownloadResult result = Download(server.Url("/5.jpg"), PathIn("5.jpg"));
    // In both outcomes the partial file is gone, either promoted or discarded.
    EXPECT_FALSE(Exists("5.jpg.tmp"));
    if (c.complete) {
      EXPECT_EQ(result, DownloadResult::kOk);
      EXPECT_EQ(total.load(), 1000);
      EXPECT_EQ(received.load(), 1000);
      EXPECT_EQ(Contents("5.jpg"), held) << "the 416 body is never written";
    } else {
      EXPECT_EQ(result, DownloadResult::kBadAnswer);
      ExpectCountersUntouched();
      EXPECT_FALSE(Exists("5.jpg"));
    }
  }
}

// ---- Incomplete answers -------------------------------------------------------------

TEST_F(HttpDownloadTest, BodyLongerThanAnnouncedStopsAndDiscardsThePartialFile) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
  };
  const std::string big(30000, 'b');
  // In the first row 10 bytes are announced but 15 come in one block. In the second, 20000 are
  // announced but 5 + 30000 arrive over two blocks.
  const Case cases[] = {
      {"in the first block",
       {{Header(200, "OK", {"Content-Length: 10"}) + "0123456789extra", 0ms}}},
      {"in a later block",
       {{Header(200, "OK", {"Content-Length: 20000"}) + "start", 0ms}, {big, 30ms}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server([&](const RecordedRequest&) { return PiecesThenClose(c.pieces); });
    // received is zeroed because the check below compares it with total, which the download sets
    // from Content-Length.
    received = 0;
    const DownloadOutcome outcome =
        HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), {}), progress);
    EXPECT_EQ(outcome.result, DownloadResult::kIncomplete);
    EXPECT_EQ(outcome.reason, ReasonTooLong());
    EXPECT_LE(received.load(), total.load()) << "never more received than the total";
    // An answer that runs too long discards everything, so the folder ends empty.
    EXPECT_TRUE(fs::is_empty(dir));
  }
}

TEST_F(HttpDownloadTest, ConnectionBrokenMidBodyKeepsThePartialFileForTheNextTry) {
  // The first try gets 30000 of 100000 bytes before the server closes. The second try sends Range
  // bytes=30000- and completes, and the older target copy survives until then.
  WriteFile(dir / "5.jpg", "older copy");
  const std::string resource = Pattern(100000, 9);
  LoopbackServer server([&](const RecordedRequest& request) {
    // Only the second try sends a Range header, since the first finds no partial file.
    if (request.HasHeader("Range")) {
      return Reply::Http(206, resource.substr(30000), {"Content-Range: bytes 30000-99999/100000"});
    }
    return PiecesThenClose(
        {{Header(200, "OK", {"Content-Length: 100000"}) + resource.substr(0, 30000), 0ms}});
  });
  const DownloadOutcome broken =
      HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), {}), progress);
  EXPECT_EQ(broken.result, DownloadResult::kIncomplete);
  EXPECT_EQ(broken.reason, ReasonBrokenOff());
  EXPECT_EQ(total.load(), 100000);
  EXPECT_EQ(received.load(), 30000);
  EXPECT_EQ(Contents("5.jpg.tmp"), resource.substr(0, 30000));
  EXPECT_EQ(Contents("5.jpg"), "older copy") << "replaced only by a complete copy";

  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kOk);
  ASSERT_EQ(server.RequestCount(), 2u);
  // The second request resumes at the partial file's size.
  EXPECT_EQ(server.Requests()[1].Header("Range"), "bytes=30000-");
  EXPECT_TRUE(Contents("5.jpg") == resource);
  EXPECT_FALSE(Exists("5.jpg.tmp"));
}

TEST_F(HttpDownloadTest, ServerSilentLongerThanTheTimeOutEndsTheTryAndKeepsWhatCame) {
  // The rest of the body comes after 2.5 seconds, too late for a 1-second wait.
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    const char* kept;  // the partial file afterwards; nullptr: none
  };
  // In the first row ten bytes arrive before the pause and are kept. In the second the only piece
  // waits past the deadline, so nothing arrives and no partial file is left.
  const Case cases[] = {
      {"silent mid-body",
       {{Header(200, "OK", {"Content-Length: 20"}) + "0123456789", 0ms}, {"0123456789", 2500ms}},
       "0123456789"},
      {"silent from the start",
       {{Header(200, "OK", {"Content-Length: 20"}) + "01234567890123456789", 2500ms}},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "5.jpg", "older copy");
    // Removed so that a partial file from the earlier row cannot be resumed.
    fs::remove(dir / "5.jpg.tmp");
    LoopbackServer server([&](const RecordedRequest&) { return PiecesThenClose(c.pieces); });
    Options options;
    // Used for both deadlines, so the receive wait is one second.
    options.timeoutSeconds = 1;
    const DownloadOutcome outcome =
        HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), options), progress);
    EXPECT_EQ(outcome.result, DownloadResult::kIncomplete);
    EXPECT_EQ(outcome.reason, ReasonTimeout());
    if (c.kept != nullptr) {
      EXPECT_EQ(Contents("5.jpg.tmp"), c.kept);
    } else {
      EXPECT_FALSE(Exists("5.jpg.tmp"));
    }
    EXPECT_EQ(Contents("5.jpg"), "older copy");
  }
}

TEST_F(HttpDownloadTest, TryThatCrawlsEndsAsTooSlowAndKeepsWhatCame) {
  LoopbackServer server([](const RecordedRequest&) {
    Reply reply;
    reply.pieces.push_back({Header(200, "OK", {"Content-Length: 100000"}), 0ms});
    // Forty pieces of ten bytes, one every 50 ms, give about 200 bytes per second against a limit
    // of 1000 bytes in 1 second.
    for (int i = 0; i < 40; ++i) reply.pieces.push_back({std::string(10, 'c'), 50ms});
    return reply;
  });
  Options options;
  options.lowSpeedBytes = 1000;
  options.lowSpeedSeconds = 1;
  const auto started = std::chrono::steady_clock::now();
  const DownloadOutcome outcome =
      HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), options), progress);
  // Ending before 1.9 s shows the try stops at the end of the one-second window, before all 40
  // pieces (2 s) have come.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1900ms) << "ended within the window";
  EXPECT_EQ(outcome.result, DownloadResult::kIncomplete);
  EXPECT_EQ(outcome.reason, ReasonTooSlow());
  // The bytes that did come stay in the partial file.
  EXPECT_GT(fs::file_size(dir / "5.jpg.tmp"), 0u);
}

TEST_F(HttpDownloadTest, ExistingTargetIsReplacedByACompleteCopy) {
  WriteFile(dir / "5.jpg", "older copy");
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "new picture"); });
  // Without renameIfExists the old target is overwritten and no numbered name is made.
  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kOk);
  EXPECT_EQ(Contents("5.jpg"), "new picture");
  EXPECT_FALSE(Exists("5(1).jpg"));
}

// ---- Free names ----------------------------------------------------------------------

TEST_F(HttpDownloadTest, ExistingTargetGetsTheNextFreeNumberedName) {
  struct Case {
    const char* name;
    std::vector<std::string> existing;
    const char* addressPath;
    const char* target;
    const char* produced;
  };
  // The number goes before the last dot of the file name, or at the end when the name has no dot.
  // The address's own file name plays no part, and a dot in a folder name is never taken for the
  // extension.
  const Case cases[] = {
      {"first free", {"5.jpg"}, "/img/5.jpg", "5.jpg", "5(1).jpg"},
      {"second free", {"5.jpg", "5(1).jpg"}, "/img/5.jpg", "5.jpg", "5(2).jpg"},
      {"address names another file", {"5.jpg", "5(1).jpg"}, "/img/abc.png", "5.jpg", "5(2).jpg"},
      {"target is free", {"6.jpg"}, "/img/5.jpg", "5.jpg", "5.jpg"},
      {"dot in the folder name", {"a.b/5.jpg"}, "/img/5.jpg", "a.b/5.jpg", "a.b/5(1).jpg"},
      {"name without a dot", {"5", "5(1)"}, "/img/5", "5", "5(2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from an empty folder with the a.b subfolder ready.
    fs::remove_all(dir);
    fs::create_directories(dir / "a.b");
    for (const std::string& name : c.existing) WriteFile(dir / name, "kept " + name);
    LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "fresh"); });
    Options options;
    options.renameIfExists = true;
    EXPECT_EQ(Download(server.Url(c.addressPath), PathIn(c.target), options), DownloadResult::kOk);
    EXPECT_EQ(Contents(c.produced), "fresh");
    // Every file that existed keeps its own contents.
    for (const std::string& name : c.existing) EXPECT_EQ(Contents(name), "kept " + name);
  }
}

// ---- Memory mode and size only ------------------------------------------------------------

// Runs a test body in a scratch current directory, so that files a call might
// make there are seen and cleaned up.
class ScopedCurrentDirectory {
 public:
  // The current directory is saved here and restored in the destructor, even when an assertion
  // ends the test body early.
  explicit ScopedCurrentDirectory(const fs::path& path) : saved_(fs::current_path()) {
    fs::current_path(path);
  }
  ~ScopedCurrentDirectory() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

TEST_F(HttpDownloadTest, MemoryModeReturnsTheBodyAndTouchesNoFile) {
  ScopedCurrentDirectory inDir(dir);
  // .tmp is what the partial suffix gives for an empty target, so memory mode must leave this file
  // alone.
  WriteFile(dir / ".tmp", "not a partial file of ours");
  const std::string body = Pattern(50000, 6);
  LoopbackServer server([&](const RecordedRequest&) { return Reply::Http(200, body); });
  // The old contents must be replaced, not appended to.
  std::string data = "old";
  Options options;
  options.data = &data;
  // An empty target is allowed because data is set.
  EXPECT_EQ(Download(server.Url("/5.jpg"), "", options), DownloadResult::kOk);
  EXPECT_TRUE(data == body);
  EXPECT_EQ(total.load(), 50000);
  EXPECT_EQ(received.load(), 50000);
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_FALSE(server.Requests()[0].HasHeader("Range")) << "memory mode never resumes";
  EXPECT_EQ(Contents(".tmp"), "not a partial file of ours");
  // The folder still holds just that one file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(HttpDownloadTest, MemoryModeKeepsWhatArrivedWhenTheTransferStops) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::string kept;
  };
  // The first row breaks off after 11 of 100 bytes. The second sends 10 bytes against 5 announced,
  // and the late piece 300 ms on is not taken.
  const Case cases[] = {
      {"broken off",
       {{Header(200, "OK", {"Content-Length: 100"}) + "first", 0ms}, {"second", 30ms}},
       "firstsecond"},
      {"longer than announced",
       {{Header(200, "OK", {"Content-Length: 5"}) + "firstextra", 0ms}, {"late", 300ms}},
       "firstextra"},
  };  // neither is a whole body, though memory mode hands back what came
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server([&](const RecordedRequest&) { return PiecesThenClose(c.pieces); });
    std::string data = "old";
    Options options;
    options.data = &data;
    // Both rows are incomplete, yet the string holds every byte that was taken, in place of "old".
    EXPECT_EQ(Download(server.Url("/5.jpg"), "", options), DownloadResult::kIncomplete);
    EXPECT_EQ(data, c.kept);
  }
}

TEST_F(HttpDownloadTest, SizeOnlyWritesOnlyTheTotal) {
  struct Case {
    const char* name;
    bool partialFile;
    std::string answer;
    int32_t expectedTotal;
  };
  // For a fresh answer the total is the Content-Length, 4321. For a resume it is the full length
  // after the slash in Content-Range, 1500, not the 500 of Content-Length.
  const Case cases[] = {
      {"fresh", false, Header(200, "OK", {"Content-Length: 4321"}) + "abc", 4321},
      {"resume", true,
       Header(206, "Partial Content",
              {"Content-Length: 500", "Content-Range: bytes 1000-1499/1500"}),
       1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "5.jpg.tmp");
    if (c.partialFile) WriteFile(dir / "5.jpg.tmp", std::string(1000, 'p'));
    total = kUntouched;
    received = kUntouched;
    LoopbackServer server([&](const RecordedRequest&) { return Reply::Bytes(c.answer); });
    std::string data = "untouched";
    Options options;
    options.sizeOnly = true;
    options.data = &data;
    EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg"), options), DownloadResult::kOk);
    EXPECT_EQ(total.load(), c.expectedTotal);
    // received stays untouched, the data string is not written, no target appears, and an existing
    // partial file keeps its 1000 bytes.
    EXPECT_EQ(received.load(), kUntouched);
    EXPECT_EQ(data, "untouched");
    EXPECT_FALSE(Exists("5.jpg"));
    EXPECT_EQ(Exists("5.jpg.tmp"), c.partialFile);
    if (c.partialFile) {
      EXPECT_EQ(fs::file_size(dir / "5.jpg.tmp"), 1000u);
    }
  }
}

// ---- Progress ---------------------------------------------------------------------------

TEST_F(HttpDownloadTest, CountersReadFromAnotherThreadNeverShowMoreReceivedThanTotal) {
  const std::string resource = Pattern(12000, 7);
  // The partial file holds 2000 bytes. The server sends the next 1000 with the head and the rest
  // in 1000-byte pieces 20 ms apart, up to 12000.
  WriteFile(dir / "5.jpg.tmp", resource.substr(0, 2000));
  LoopbackServer server([&](const RecordedRequest&) {
    Reply reply;
    reply.pieces.push_back(
        {Header(206, "Partial Content",
                {"Content-Length: 10000", "Content-Range: bytes 2000-11999/12000"}) +
             resource.substr(2000, 1000),
         0ms});
    // Pieces start at 3000, since bytes 2000 to 2999 went out with the head.
    for (size_t at = 3000; at < resource.size(); at += 1000) {
      reply.pieces.push_back({resource.substr(at, 1000), 20ms});
    }
    return reply;
  });
  total = 0;
  received = 0;
  std::atomic<bool> done{false};
  // Written only by the watcher and read after the join, so it needs no lock.
  std::vector<std::pair<int64_t, int64_t>> samples;  // (received, total)
  // Samples both counters about every millisecond while this thread runs the download.
  std::thread watcher([&] {
    while (!done.load()) {
      // Read received first: the total is written before it, so a new received
      // value comes with the new total.
      const int64_t r = received.load();
      const int64_t t = total.load();
      samples.emplace_back(r, t);
      std::this_thread::sleep_for(1ms);
    }
  });
  const DownloadResult result = Download(server.Url("/5.jpg"), PathIn("5.jpg"));
  // Set only after the download has returned, so the watcher samples the whole transfer.
  done = true;
  watcher.join();

  EXPECT_EQ(result, DownloadResult::kOk);
  EXPECT_EQ(Contents("5.jpg"), resource);
  std::set<int64_t> receivedValues;
  int64_t previous = 0;
  for (const auto& [r, t] : samples) {
    EXPECT_LE(r, t);
    EXPECT_GE(r, previous) << "received only grows";
    previous = r;
    // Only samples taken once the final total was set are collected, to show that received took
    // several values during the body.
    if (t == 12000) receivedValues.insert(r);
  }
  EXPECT_GE(receivedValues.size(), 2u) << "progress was seen while the body arrived";
  for (int64_t r : receivedValues) {
    // Any nonzero received value is at least 3000, the 2000 partial bytes plus the first 1000-byte
    // block, so the counter never shows the new bytes alone.
    if (r != 0) {
      EXPECT_GE(r, 3000) << "the first write counts the partial bytes";
    }
  }
  EXPECT_EQ(total.load(), 12000);
  EXPECT_EQ(received.load(), 12000);
}

// Answers one connection in steps: each piece is sent only when the test
// releases it, so the test can look at the client between two pieces.
class StepServer {
 public:
  explicit StepServer(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {
    EXPECT_TRUE(listener_.Create() && listener_.Bind(0, "127.0.0.1") && listener_.Listen());
    std::string address;
    listener_.LocalAddress(address, port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~StepServer() {
    // stopping_ is set before one release per piece, so a waiting Serve wakes, sees the flag and
    // returns, and the join can finish.
    stopping_ = true;
    release_.release(static_cast<std::ptrdiff_t>(pieces_.size()));
    thread_.join();
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void Release() { release_.release(); }

 private:
  void Serve() {
    pollfd entry{listener_.Handle(), POLLIN, 0};
    if (poll(&entry, 1, 10000) != 1) return;
    TcpSocket connection;
    if (!listener_.Accept(connection)) return;
    std::string request, block;
    // Reads the request only up to its blank line and keeps nothing beyond that.
    while (request.find("\r\n\r\n") == std::string::npos && connection.Receive(block, 10)) {
      request += block;
    }
    for (const std::string& piece : pieces_) {
      // Each piece waits for one Release from the test.
      release_.acquire();
      if (stopping_ || !connection.Send(piece)) return;
    }
  }

  std::vector<std::string> pieces_;
  // Starts at zero, so no piece goes out before the first Release.
  std::counting_semaphore<> release_{0};
  std::atomic<bool> stopping_{false};
  TcpSocket listener_;
  uint16_t port_ = 0;
  std::thread thread_;
};

// Checks every millisecond until the counter shows exactly value, and gives up after ten seconds.
bool WaitForValue(const std::atomic<int64_t>& counter, int64_t value) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (counter.load() != value) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Body bytes after the first block are held until flushThreshold of them have
// gathered; the partial file's size shows when they are written. The counter is
// written after the block has been dealt with, so once it shows a block the
// file's size is settled.
TEST_F(HttpDownloadTest, LaterBlocksAreWrittenOnceTheThresholdIsReached) {
  struct Case {
    int32_t threshold;
    std::vector<uintmax_t> sizeAfterPiece;  // partial file size once each piece is counted
  };
  // The first block of 100 is always written. With threshold 1, each 8191-byte block is written on
  // arrival. With the default, 8191 + 8191 = 16382 passes 10240 only at the third piece. With
  // 20000, the file stays at 100 until the end.
  const Case cases[] = {
      {0, {100, 100, 100 + 16382}},  // default 10240: the second block waits for the third
      {1, {100, 100 + 8191, 100 + 16382}},
      {-5, {100, 100 + 8191, 100 + 16382}},
      {20000, {100, 100, 100}},
  };
  // 100 + 16382 + 50 = 16532 body bytes, split into the four pieces below.
  const std::string body = Pattern(100 + 16382 + 50, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threshold);
    StepServer server({
        Header(200, "OK", {"Content-Length: " + std::to_string(body.size())}) + body.substr(0, 100),
        body.substr(100, 8191),
        body.substr(100 + 8191, 8191),
        body.substr(100 + 16382),
    });
    // Set on the download thread and read only after the join.
    DownloadResult result = DownloadResult::kBadAnswer;
    Options options;
    options.flushThreshold = c.threshold;
    // The download runs on its own thread, since it blocks until this thread releases the pieces.
    std::thread download(
        [&] { result = Download(server.Url("/5.jpg"), PathIn("5.jpg"), options); });
    const int64_t countedAfterPiece[] = {100, 100 + 8191, 100 + 16382};
    // Only the first three pieces are checked; the fourth is the 50-byte end.
    for (size_t piece = 0; piece < 3; ++piece) {
      server.Release();
      // A piece that is never counted ends the loop instead of waiting on the next one.
      if (!WaitForValue(received, countedAfterPiece[piece])) {
        ADD_FAILURE() << "piece " << piece << " was never counted";
        break;
      }
      std::error_code error;
      // On error, the error_code overload returns uintmax_t(-1) instead of throwing.
      EXPECT_EQ(fs::file_size(dir / "5.jpg.tmp", error), c.sizeAfterPiece[piece])
          << "piece " << piece;
    }
    // Four releases cover the last piece and any pieces skipped if the loop broke early; extra
    // releases only raise the semaphore count.
    for (int rest = 0; rest < 4; ++rest) server.Release();
    download.join();
    EXPECT_EQ(result, DownloadResult::kOk);
    EXPECT_EQ(Contents("5.jpg"), body);
  }
}

}  // namespace
}  // namespace yj

namespace yj {
namespace {

// ---- Large sizes ------------------------------------------------------------------------

TEST_F(HttpDownloadTest, SizesBeyondTwoGibibytesAreCountedWhole) {
  LoopbackServer server([](const RecordedRequest&) {
    return PiecesThenClose(
        {{Header(200, "OK", {"Content-Length: 3000000000"}) + std::string(5000, 'a'), 0ms}});
  });
  const DownloadOutcome outcome =
      HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), {}), progress);
  EXPECT_EQ(outcome.result, DownloadResult::kIncomplete);
  EXPECT_EQ(total.load(), 3000000000);
  EXPECT_EQ(received.load(), 5000);
  EXPECT_EQ(fs::file_size(dir / "5.jpg.tmp"), 5000u);

  Options sizeOnly;
  sizeOnly.sizeOnly = true;
  fs::remove(dir / "5.jpg.tmp");
  const DownloadOutcome size =
      HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), sizeOnly), progress);
  EXPECT_EQ(size.result, DownloadResult::kOk);
  // Size only reports the same announced size in outcome.bytes.
  EXPECT_EQ(size.bytes, 3000000000);
}

TEST_F(HttpDownloadTest, ResumeAnswersWhoseNumbersDoNotAddUpDiscardThePartialFile) {
  // No answer's Content-Length equals its range span, last - first + 1. For 1000-1499 that span is
  // 500, against 2^63 - 1 or 100, and the huge range spans 2^63 - 1 - 1000 rather than the
  // announced 2^63 - 1.
  const std::vector<std::string> answers = {
      Header(206, "Partial Content",
             {"Content-Length: 9223372036854775807", "Content-Range: bytes 1000-1499/1500"}),
      Header(206, "Partial Content",
             {"Content-Length: 9223372036854775807",
              "Content-Range: bytes 1000-9223372036854775806/9223372036854775807"}),
      Header(206, "Partial Content",
             {"Content-Length: 100", "Content-Range: bytes 1000-1499/1500"}),
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    WriteFile(dir / "5.jpg.tmp", std::string(1000, 'z'));
    LoopbackServer server([&](const RecordedRequest&) { return Reply::Bytes(answer + "body"); });
    const DownloadOutcome outcome =
        HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), {}), progress);
    EXPECT_EQ(outcome.result, DownloadResult::kBadAnswer);
    EXPECT_EQ(outcome.reason, ReasonResumeMismatch());
    ExpectCountersUntouched();
    // The partial file is deleted and nothing else is made, so the folder ends empty.
    EXPECT_TRUE(fs::is_empty(dir));
  }
}

TEST_F(HttpDownloadTest, RangeAnswerThatStopsShortKeepsThePartialFileForTheRest) {
  const std::string resource = Pattern(1500, 13);
  WriteFile(dir / "5.jpg.tmp", resource.substr(0, 1000));
  LoopbackServer server([&](const RecordedRequest& request) {
    if (request.Header("Range") == "bytes=1000-") {
      // The first try asks from 1000 and gets only 1000-1199. The second, asking from 1200, gets
      // the rest, 1200-1499.
      return Reply::Http(206, resource.substr(1000, 200), {"Content-Range: bytes 1000-1199/1500"});
    }
    return Reply::Http(206, resource.substr(1200), {"Content-Range: bytes 1200-1499/1500"});
  });
  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kIncomplete);
  EXPECT_EQ(total.load(), 1500);
  EXPECT_EQ(received.load(), 1200);
  // The partial file grows to 1000 + 200 = 1200 and stays for the second try, which completes it.
  EXPECT_EQ(fs::file_size(dir / "5.jpg.tmp"), 1200u);
  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kOk);
  EXPECT_TRUE(Contents("5.jpg") == resource);
}

TEST_F(HttpDownloadTest, ConnectionThatIsNeverAnsweredEndsAtTheConnectDeadline) {
  test::FullAcceptQueue queue;
  // The queue fills only where the system drops further connection attempts; elsewhere the test
  // skips.
  if (!queue.full()) GTEST_SKIP() << "this system does not drop SYNs to a full accept queue";
  Options options;
  options.timeoutSeconds = 1;
  const auto started = std::chrono::steady_clock::now();
  const DownloadOutcome outcome =
      HttpDownload(socket,
                   RequestFor("http://127.0.0.1:" + std::to_string(queue.port()) + "/5.jpg",
                              PathIn("5.jpg"), options),
                   progress);
  // With a one-second connect deadline, the call must end well under 3 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_EQ(outcome.result, DownloadResult::kConnectFailed);
  EXPECT_EQ(outcome.reason, ReasonConnectTimeout());
}

// ---- Where a partial file came from -------------------------------------------------------

TEST_F(HttpDownloadTest, PartialFileOfAnotherAddressIsStartedAfresh) {
  const std::string resource = Pattern(1500, 11);
  WriteFile(dir / "5.jpg.tmp", std::string(1000, 'z'));
  // The recorded address differs from the one asked, so the partial file is not resumed and no
  // Range header is sent.
  ASSERT_TRUE(WriteOrigin(dir / "5.jpg.tmp", {"http://elsewhere/5.jpg", ""}));
  LoopbackServer server([&](const RecordedRequest&) { return Reply::Http(200, resource); });
  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kOk);
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_FALSE(server.Requests()[0].HasHeader("Range"));
  EXPECT_TRUE(Contents("5.jpg") == resource);
}

TEST_F(HttpDownloadTest, PartialFileOfAnOlderVersionIsReplacedByTheNewOne) {
  const std::string newer = Pattern(1500, 12);
  struct Case {
    const char* recorded;  // validator of the partial file
    const char* answered;  // validator field of the 206
    bool restarts;
  };
  // A different ETag or Last-Modified turns the 206 into a restart, which needs a second request
  // without Range. The same ETag, nothing recorded, or no validator in the answer all append.
  const Case cases[] = {
      {"\"v1\"", "ETag: \"v2\"", true},
      {"\"v1\"", "ETag: \"v1\"", false},
      {"Mon, 01 Jan 2024 00:00:00 GMT", "Last-Modified: Tue, 02 Jan 2024 00:00:00 GMT", true},
      {"", "ETag: \"v2\"", false},  // nothing recorded to compare with
      {"\"v1\"", "X-None: 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answered);
    fs::remove(dir / "5.jpg");
    LoopbackServer server([&](const RecordedRequest& request) {
      if (request.HasHeader("Range")) {
        // Both the 206 and the 200 carry the row's validator field.
        return Reply::Http(206, newer.substr(1000),
                           {"Content-Range: bytes 1000-1499/1500", c.answered});
      }
      return Reply::Http(200, newer, {c.answered});
    });
    WriteFile(dir / "5.jpg.tmp", newer.substr(0, 1000));
    // The record holds the server's own address, so only the validator can decide.
    ASSERT_TRUE(WriteOrigin(dir / "5.jpg.tmp", {server.Url("/5.jpg"), c.recorded}));
    EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kOk);
    // Two requests mean the 206 was refused and the whole resource fetched again.
    ASSERT_EQ(server.RequestCount(), c.restarts ? 2u : 1u);
    if (c.restarts) {
      EXPECT_FALSE(server.Requests()[1].HasHeader("Range")) << "the new version from its start";
    }
    EXPECT_TRUE(Contents("5.jpg") == newer);
    EXPECT_FALSE(Exists("5.jpg.tmp"));
  }
}

TEST_F(HttpDownloadTest, NewPartialFileRecordsItsAddressAndValidator) {
  LoopbackServer server([](const RecordedRequest&) {
    return PiecesThenClose(
        {{Header(200, "OK", {"Content-Length: 100", "ETag: \"abc\""}) + "12345", 0ms}});
  });
  // The address is given with raw UTF-8 bytes, so the record shows which form is kept.
  const std::string address = server.Url("/\xE5\x9B\xBE.jpg");
  // Five of 100 bytes arrive, so the partial file and its record stay.
  EXPECT_EQ(Download(address, PathIn("5.jpg")), DownloadResult::kIncomplete);
  const std::optional<PartialOrigin> origin = ReadOrigin(dir / "5.jpg.tmp");
  ASSERT_TRUE(origin.has_value());
  EXPECT_EQ(origin->url, server.Url("/%E5%9B%BE.jpg")) << "the address as sent";
  // The ETag of the 200 answer is stored as the validator.
  EXPECT_EQ(origin->validator, "\"abc\"");
}

TEST_F(HttpDownloadTest, WithoutExtendedAttributesAHiddenRecordTravelsWithThePartialFile) {
  // With attributes off, the record must go to the hidden .origin file beside the partial file.
  SetExtendedAttributesDisabledForTesting(true);
  const std::string resource = Pattern(3000, 14);
  LoopbackServer server([&](const RecordedRequest& request) {
    if (request.HasHeader("Range")) {
      return Reply::Http(206, resource.substr(1000),
                         {"Content-Range: bytes 1000-2999/3000", "ETag: \"e\""});
    }
    return PiecesThenClose(
        {{Header(200, "OK", {"Content-Length: 3000", "ETag: \"e\""}) + resource.substr(0, 1000),
          0ms}});
  });
  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kIncomplete);
  const std::optional<PartialOrigin> origin = ReadOrigin(dir / "5.jpg.tmp");
  EXPECT_TRUE(Exists(".5.jpg.tmp.origin"));
  ASSERT_TRUE(origin.has_value());
  EXPECT_EQ(origin->validator, "\"e\"");

  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kOk);
  SetExtendedAttributesDisabledForTesting(false);
  // The second try resumed from 1000 with a matching recorded ETag and completed the file.
  EXPECT_EQ(server.RequestCount(), 2u);
  EXPECT_TRUE(Contents("5.jpg") == resource);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
      << "the hidden record goes with the partial file";
}

// ---- Local failures ------------------------------------------------------------------------

// Runs `body` on a thread whose effective user is "nobody" when the tests run
// as root, so that file permissions apply to it. Only that thread changes: the
// raw system call, unlike the C library's, does not touch the other threads.
void RunWithoutPrivileges(const std::function<void()>& body) {
  std::thread worker([&] {
    // setresuid with -1 for the real and saved ids changes only the effective id; a test not
    // running as root keeps its own user.
    if (geteuid() == 0) syscall(SYS_setresuid, -1, 65534, -1);
    body();
  });
  // Joined before returning, so body may capture the caller's locals by reference.
  worker.join();
}

TEST_F(HttpDownloadTest, LocalFailuresEndThePictureAndSayWhy) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "picture"); });

  // A read-only folder.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  // The test folder becomes 755 so the unprivileged worker can enter it, and locked becomes 555 so
  // it cannot create anything there.
  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  DownloadOutcome locked;
  RunWithoutPrivileges([&] {
    // A socket of the worker's own, so the fixture's socket is not used from another thread.
    TcpSocket own;
    locked =
        HttpDownload(own, RequestFor(server.Url("/5.jpg"), PathIn("locked/5.jpg"), {}), progress);
  });
  EXPECT_EQ(locked.result, DownloadResult::kLocalFailure);
  EXPECT_EQ(locked.reason, ReasonFromErrno(EACCES));
  // Nothing is made in the locked folder, not even a partial file.
  EXPECT_TRUE(fs::is_empty(dir / "locked"));

  // A folder where the picture should go: the complete partial file stays.
  fs::create_directories(dir / "5.jpg" / "inside");
  // The whole body arrives, but the rename onto a non-empty folder fails, so the partial file
  // keeps all of it.
  const DownloadOutcome blocked =
      HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), {}), progress);
  EXPECT_EQ(blocked.result, DownloadResult::kLocalFailure);
  EXPECT_FALSE(blocked.reason.empty());
  EXPECT_EQ(Contents("5.jpg.tmp"), "picture");
  EXPECT_TRUE(fs::is_directory(dir / "5.jpg"));
}

// Lets the file grow to five bytes in all, then reports a full disk. A write that would pass five
// is cut to the bytes left; for example, at 3 a 10-byte write puts 2 bytes.
long DiskFullAfterFiveBytes(int fd, const void* bytes, size_t size) {
  const off_t at = lseek(fd, 0, SEEK_END);
  if (at >= 5) {
    errno = ENOSPC;
    return -1;
  }
  return static_cast<long>(::write(fd, bytes, std::min<size_t>(size, 5 - static_cast<size_t>(at))));
}

TEST_F(HttpDownloadTest, FullDiskEndsThePictureAtOnceAndKeepsWhatWasWritten) {
  LoopbackServer server(
      [](const RecordedRequest&) { return Reply::Http(200, std::string(40000, 'd')); });
  SetPartialWriteFunctionForTesting(DiskFullAfterFiveBytes);
  const DownloadOutcome outcome =
      HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), {}), progress);
  SetPartialWriteFunctionForTesting(nullptr);
  EXPECT_EQ(outcome.result, DownloadResult::kLocalFailure);
  EXPECT_EQ(outcome.reason, ReasonFromErrno(ENOSPC));
  // Exactly five of the 40000 bytes stay in the partial file.
  EXPECT_EQ(Contents("5.jpg.tmp"), "ddddd");
  EXPECT_FALSE(Exists("5.jpg"));
}

// ---- Only pictures ---------------------------------------------------------------------------

TEST_F(HttpDownloadTest, BodyThatIsNoPictureIsNeverSaved) {
  // A body that opens with the same four bytes as the jpeg row of the signature test.
  const std::string jpeg = "\xFF\xD8\xFF\xE0" + std::string(100, 'j');
  struct Case {
    const char* name;
    std::string held;  // partial file before the call
    std::string body;  // the whole resource
    DownloadResult result;
  };
  // The picture check reads the partial file's head together with what follows. A two-byte picture
  // start is completed by the answer, a two-byte page start is refused, and an empty body is no
  // picture.
  const Case cases[] = {
      {"fresh page", "", "<html>no such picture</html>", DownloadResult::kNotImage},
      {"fresh picture", "", jpeg, DownloadResult::kOk},
      {"empty body", "", "", DownloadResult::kNotImage},
      {"short resume of a picture", jpeg.substr(0, 2), jpeg, DownloadResult::kOk},
      {"short resume of a page", "<h", "<html>no such picture</html>", DownloadResult::kNotImage},
      {"long resume of a picture", jpeg.substr(0, 20), jpeg, DownloadResult::kOk},
      // The partial file's own head decides, not the answer's first bytes: a
      // partial of other bytes is never continued into a "picture".
      {"long partial that is no picture", std::string(20000, 'x'), jpeg + std::string(20000, 'j'),
       DownloadResult::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directory(dir);
    // An empty held string means no partial file, so the request is fresh.
    if (!c.held.empty()) WriteFile(dir / "5.jpg.tmp", c.held);
    const std::string heldSize = std::to_string(c.held.size());
    LoopbackServer server([&](const RecordedRequest& request) {
      if (request.HasHeader("Range")) {
        // The range runs from the held size to the last byte; for the short resume of a picture
        // that is bytes 2-103/104.
        return Reply::Http(206, c.body.substr(c.held.size()),
                           {"Content-Type: text/html", "Content-Range: bytes " + heldSize + "-" +
                                                           std::to_string(c.body.size() - 1) + "/" +
                                                           std::to_string(c.body.size())});
      }
      return Reply::Http(200, c.body, {"Content-Type: text/html"});
    });
    Options options;
    options.checkImage = true;
    const DownloadOutcome outcome =
        HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), options), progress);
    EXPECT_EQ(outcome.result, c.result);
    if (c.result == DownloadResult::kOk) {
      EXPECT_EQ(Contents("5.jpg"), c.body);
    } else {
      // The reason names the answer's Content-Type.
      EXPECT_EQ(outcome.reason, ReasonNotImage("text/html"));
      // Refusing the body also removes the partial file, so the folder ends empty.
      EXPECT_TRUE(fs::is_empty(dir)) << "nothing saved, the partial file removed";
    }
  }
}

TEST_F(HttpDownloadTest, FullDiskBeforeTheFirstByteLeavesNoPartialFile) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "picture"); });
  // Every write fails, so not even the first body byte lands.
  SetPartialWriteFunctionForTesting([](int, const void*, size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  const DownloadOutcome outcome =
      HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), {}), progress);
  SetPartialWriteFunctionForTesting(nullptr);
  EXPECT_EQ(outcome.result, DownloadResult::kLocalFailure);
  EXPECT_EQ(outcome.reason, ReasonFromErrno(ENOSPC));
  EXPECT_TRUE(fs::is_empty(dir)) << "neither an empty partial file nor its record";
}

TEST_F(HttpDownloadTest, PartialFileWhoseOriginCannotBeRecordedIsNeverWritten) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "picture"); });
  // Neither form of the record can be written: no attributes, and a folder
  // where the hidden record file would go.
  SetExtendedAttributesDisabledForTesting(true);
  // Attributes are off and a directory sits where the hidden record file would go, so no record
  // can be written at all.
  fs::create_directory(OriginRecordPathFor(dir / "5.jpg.tmp"));
  const DownloadOutcome outcome =
      HttpDownload(socket, RequestFor(server.Url("/5.jpg"), PathIn("5.jpg"), {}), progress);
  EXPECT_EQ(outcome.result, DownloadResult::kLocalFailure);
  EXPECT_FALSE(outcome.reason.empty());
  // No partial file exists afterwards, and no target either.
  EXPECT_FALSE(Exists("5.jpg.tmp"));
  EXPECT_FALSE(Exists("5.jpg"));
}

TEST_F(HttpDownloadTest, FinishedPictureKeepsItsAddress) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "picture"); });
  EXPECT_EQ(Download(server.Url("/5.jpg"), PathIn("5.jpg")), DownloadResult::kOk);
  char value[256];
  // The finished file carries the address in the kOriginAttribute attribute; 256 bytes hold this
  // short loopback address.
  const ssize_t size = getxattr((dir / "5.jpg").c_str(), kOriginAttribute, value, sizeof value);
  // Skipped where the file system has no extended attributes.
  if (size < 0 && errno == ENOTSUP) GTEST_SKIP() << "no extended attributes here";
  ASSERT_GT(size, 0);
  EXPECT_EQ(std::string(value, static_cast<size_t>(size)), server.Url("/5.jpg"));
  // Only the picture remains in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace yj
