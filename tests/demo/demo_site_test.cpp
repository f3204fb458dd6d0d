/*
 * Checks a demo site that runs on loopback by speaking raw HTTP to it over sockets. Client owns
 * one TCP connection. ReadAnswer builds a Response from the bytes received, using the blank line
 * and Content-Length. Exchange, Get and DownloaderRequest build the request text and send it on a
 * fresh connection. Each test starts only if SetUp finds the fixture's DemoSite running with one
 * picture per caption. The tests cover the article page read through the harvest patterns, the
 * pictures as distinct whole JPEGs, range answers, error statuses and the request count, the
 * program's own HttpDownload resuming from partial files, and Stop while clients hold connections.
 */
#include "demo/demo_site.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/socket/http_download.h"
#include "tests/demo/jpeg_decode.h"
#include "tests/support/file_bytes.h"
#include "text/codepage.h"
#include "text/regex_object.h"
#include "text/text_helpers.h"

namespace yj {
namespace {

using test::DecodedJpeg;
using test::DecodeJpeg;
using test::ReadFile;

using namespace std::chrono_literals;

// The patterns the harvest reads an article page with.
constexpr const char* kTitlePattern = "<title>(.+)</title>\r";
// Group 1 is the lazily shortest text ending in jpg inside the photo attribute. The [\\s\\S]*?
// part lets a match cross line breaks to reach the caption's class, and group 2 is the caption up
// to </div>. The tests expect one match per picture.
constexpr const char* kPicturePattern =
    "style=\"display:none\" photo='(.+?jpg)'.+?[\\s\\S]*?class=\"articleContent-text text "
    "text-font\" style=.+?>(.+)</div>";

// A connected client socket, closed when it goes.
class Client {
 public:
  explicit Client(uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ =
        fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }
  // Copying is deleted because two copies would close the same descriptor twice.
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }

  // Loops because send may take fewer bytes than offered. MSG_NOSIGNAL turns a peer that has
  // closed into an error return instead of a SIGPIPE. A zero or negative result gives false.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // The next bytes that arrive: empty when the server has closed, nothing on a
  // reset or when none come within `timeout`.
  std::optional<std::string> ReceiveSome(std::chrono::milliseconds timeout) {
    pollfd fd{fd_, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both give nothing. Only a readable socket reaches recv.
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    char buffer[8192];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(n));
  }
  // The bytes received until the connection ends, by close or by reset; nothing
  // when it does not end within `timeout`.
  std::optional<std::string> ReceivedUntilEnd(std::chrono::milliseconds timeout) {
    return Receive(timeout, true);
  }

 private:
  // The deadline is fixed once, and the time left is worked out again before every poll, so many
  // small reads together never wait longer than timeout. When recv fails (for example on a reset),
  // the bytes gathered so far are returned if resetEnds is set, and nothing otherwise. A zero read
  // is an orderly close.
  std::optional<std::string> Receive(std::chrono::milliseconds timeout, bool resetEnds) {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[8192];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd{fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
        return std::nullopt;
      }
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0) return resetEnds ? std::optional<std::string>(bytes) : std::nullopt;
      if (n == 0) return bytes;
      bytes.append(buffer, static_cast<size_t>(n));
    }
  }

  int fd_;
  bool connected_ = false;
};

// status stays 0 unless the status line begins with HTTP/1.1.
struct Response {
  int status = 0;
  std::string head;  // status line and header lines, each ended by CR LF
  std::string body;

  // Searches for CR LF, then the name, then ": ". The name must therefore start a line, which the
  // status line never matches, and its case must match exactly. For a head of "HTTP/1.1 200
  // OK\r\nContent-Length: 12\r\n", the name Content-Length gives "12". An absent header gives
  // "<missing>", which fails any comparison with a real value.
  std::string Header(std::string_view name) const {
    const std::string wanted = "\r\n" + std::string(name) + ": ";
    const size_t start = head.find(wanted);
    if (start == std::string::npos) return "<missing>";
    const size_t valueStart = start + wanted.size();
    return head.substr(valueStart, head.find("\r\n", valueStart) - valueStart);
  }
};

// The answer once its head and its Content-Length bytes of body are in (none
// for HEAD), whether the server keeps the connection or closes it.
Response ReadAnswer(Client& client, bool head) {
  Response response;
  std::string raw;
  for (;;) {
    // Once the blank line has arrived, head keeps everything up to and including the CR LF before
    // it (blank + 2). The body starts after the four blank-line bytes. Example: blank at 40, 60
    // bytes in and Content-Length 20 leaves 16 < 20 bytes of body, so the loop reads more.
    const size_t blank = raw.find("\r\n\r\n");
    if (blank != std::string::npos) {
      response.head = raw.substr(0, blank + 2);
      const std::string length = response.Header("Content-Length");
      // HEAD answers and answers without Content-Length want no body bytes. stoul throws if the
      // length is not a number.
      const size_t wanted = head || length == "<missing>" ? 0 : std::stoul(length);
      if (raw.size() - blank - 4 >= wanted) {
        response.body = raw.substr(blank + 4, wanted);
        break;
      }
    }
    // Each read waits up to 5 s. A timeout, a reset or a close before the whole answer is in
    // records a failure and returns an empty Response with status 0.
    const std::optional<std::string> more = client.ReceiveSome(5s);
    if (!more || more->empty()) {
      ADD_FAILURE() << "the answer broke off: " << raw.substr(0, 200);
      return {};
    }
    raw += *more;
  }
  // The three status digits sit at offsets 9 to 11, right after "HTTP/1.1 ".
  if (raw.starts_with("HTTP/1.1 ")) response.status = std::stoi(raw.substr(9, 3));
  return response;
}

// Sends `request` on a fresh connection and reads the answer.
Response Exchange(const DemoSite& site, const std::string& request) {
  Client client(site.Port());
  EXPECT_TRUE(client.connected());
  EXPECT_TRUE(client.Send(request));
  // A HEAD request reads no body even when Content-Length names a size.
  return ReadAnswer(client, request.starts_with("HEAD "));
}

std::string Host(const DemoSite& site) {
  return "Host: 127.0.0.1:" + std::to_string(site.Port()) + "\r\n";
}

Response Get(const DemoSite& site, const std::string& path, const std::string& extraLines = {}) {
  return Exchange(site, "GET " + path + " HTTP/1.1\r\n" + Host(site) + extraLines + "\r\n");
}

// The request shapes of the picture downloader: a first request and a resumed one.
std::string DownloaderRequest(const DemoSite& site, const std::string& path,
                              std::optional<size_t> resumeFrom) {
  // The resumed form sends Host first, a Range from the given offset and no-cache headers. The
  // first form asks for keep-alive. Both forms end with one CR LF more than a request needs, so
  // the server must cope with two stray bytes after the head.
  std::string request = "GET " + path + " HTTP/1.1\r\n";
  if (resumeFrom) {
    request += Host(site) + "Accept: */*\r\nUser-Agent: Mozilla/4.0\r\n";
    request += "Range: bytes=" + std::to_string(*resumeFrom) + "-\r\n";
    request += "Pragma: no-cache\r\nCache-Control: no-cache\r\n";
  } else {
    request += "Accept: */*\r\nAccept-Language: zh-cn\r\n" + Host(site);
    request += "Connection: Keep-Alive\r\n";
  }
  return request + "\r\n\r\n";
}

std::string Path(const std::string& url) {
  return url.substr(url.find('/', std::string_view("http://").size()));
}

class DemoSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT failing in SetUp keeps the test body from running.
    ASSERT_TRUE(site_.IsRunning()) << site_.ErrorText();
    ASSERT_EQ(site_.PictureBytes().size(), kDemoCaptions.size());
  }

  DemoSite site_;
};

TEST_F(DemoSiteTest, PageGivesTheArticleThroughTheHarvestPatterns) {
  // The article URL names the site's domain, but only its path is sent; the Host header always
  // points at loopback.
  EXPECT_NE(site_.ArticleUrl().find("yunjingji.com"), std::string::npos);
  const Response page = Get(site_, Path(site_.ArticleUrl()));
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page.Header("Content-Length"), std::to_string(page.body.size()));
  EXPECT_EQ(page.body, site_.PageBytes());
  // Every LF must follow a CR, because the title pattern and the music marker both end in \r.
  for (size_t lf = page.body.find('\n'); lf != std::string::npos;
       lf = page.body.find('\n', lf + 1)) {
    ASSERT_TRUE(lf > 0 && page.body[lf - 1] == '\r') << "bare LF at byte " << lf;
  }

  const std::string text = page.body;
  RegexObject regex;
  ASSERT_TRUE(regex.Search(kTitlePattern, text));
  ASSERT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.SubMatchText(1, 1), kDemoTitle);
  EXPECT_EQ(TextBetween(text, "\"juxauthor\">", "</span>"), kDemoAuthor);
  EXPECT_EQ(std::string(TextBetween(text, std::string("title=\"背景音乐\" target=\"_blank\">"),
                                    "</a></div>\r")),
            kDemoMusic);

  ASSERT_TRUE(regex.Search(kPicturePattern, text));
  // There is one match per caption. In match i, sub-match 1 is the URL of picture i and sub-match
  // 2 is its caption.
  ASSERT_EQ(regex.MatchCount(), static_cast<int>(kDemoCaptions.size()));
  for (int i = 1; i <= regex.MatchCount(); ++i) {
    EXPECT_EQ(regex.SubMatchText(i, 1), site_.PictureUrl(i));
    EXPECT_EQ(regex.SubMatchText(i, 2), kDemoCaptions[i - 1]);
  }
}

TEST_F(DemoSiteTest, EachPictureIsAWholeJpegOfItsOwn) {
  const std::vector<std::string> pictures = site_.PictureBytes();
  // Collects one pixel per picture, taken at half the width and a quarter of the height. The
  // pairwise loop below then requires every two pictures to differ at that point.
  std::vector<std::array<unsigned char, 3>> middleColours;
  for (size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE("picture " + std::to_string(i + 1));
    const Response answer =
        Exchange(site_, DownloaderRequest(site_, Path(site_.PictureUrl(i + 1)), std::nullopt));
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.Header("Content-Type"), "image/jpeg");
    EXPECT_EQ(answer.Header("Content-Length"), std::to_string(pictures[i].size()));
    ASSERT_EQ(answer.body, pictures[i]);
    ASSERT_GE(answer.body.size(), 4u);
    // The body must begin with the JPEG start-of-image marker and end with the end-of-image
    // marker.
    EXPECT_EQ(answer.body.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(answer.body.substr(answer.body.size() - 2), "\xFF\xD9");

    const std::optional<DecodedJpeg> image = DecodeJpeg(answer.body);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, kDemoPictureWidth);
    EXPECT_EQ(image->height, kDemoPictureHeight);
    middleColours.push_back(image->Pixel(kDemoPictureWidth / 2, kDemoPictureHeight / 4));
  }
  for (size_t a = 0; a < middleColours.size(); ++a) {
    for (size_t b = a + 1; b < middleColours.size(); ++b) {
      EXPECT_NE(middleColours[a], middleColours[b]) << "pictures " << a + 1 << " and " << b + 1;
    }
  }
}

TEST_F(DemoSiteTest, RangeRequestsAnswerThePartOrRefuse) {
  const std::string picture = site_.PictureBytes()[1];
  const std::string path = Path(site_.PictureUrl(2));
  const size_t size = picture.size();
  struct Case {
    std::string range;
    int status;
    size_t first = 0;
    size_t last = 0;
  };
  // For a picture of S bytes: "bytes=-50" is a suffix and gives S-50 to S-1. An end past the size
  // is cut to S-1. A start at S or beyond gives 416.
  const Case cases[] = {
      {"bytes=0-", 206, 0, size - 1},
      {"bytes=1000-", 206, 1000, size - 1},
      {"bytes=" + std::to_string(size - 1) + "-", 206, size - 1, size - 1},
      {"bytes=10-19", 206, 10, 19},
      {"bytes=100-" + std::to_string(size + 50), 206, 100, size - 1},
      {"bytes=-50", 206, size - 50, size - 1},
      // A resuming client whose partial file is whole learns the size.
      {"bytes=" + std::to_string(size) + "-", 416},
      {"bytes=" + std::to_string(size + 5000) + "-", 416},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    const Response answer = Get(site_, path, "Range: " + c.range + "\r\n");
    ASSERT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.Header("Content-Length"), std::to_string(answer.body.size()));
    // A 416 answer carries no part of the picture. Its Content-Range instead tells a resuming
    // client the full size.
    if (c.status == 416) {
      EXPECT_EQ(answer.Header("Content-Range"), "bytes */" + std::to_string(size));
      continue;
    }
    EXPECT_EQ(answer.body, picture.substr(c.first, c.last - c.first + 1));
    if (c.status == 206) {
      EXPECT_EQ(answer.Header("Content-Range"), "bytes " + std::to_string(c.first) + "-" +
                                                    std::to_string(c.last) + "/" +
                                                    std::to_string(size));
    }
  }

  // Ranges the server cannot make sense of never give a part of the picture.
  for (const std::string range : {"bytes=99999999999999999999999-", "lines=3-", "bytes=5-2"}) {
    SCOPED_TRACE(range);
    const Response answer = Get(site_, path, "Range: " + range + "\r\n");
    EXPECT_TRUE(answer.status == 416 || (answer.status == 200 && answer.body == picture))
        << answer.status;
  }

  // The resumed request of the picture downloader, extra blank line included.
  const Response resumed = Exchange(site_, DownloaderRequest(site_, path, 700));
  ASSERT_EQ(resumed.status, 206);
  EXPECT_EQ(resumed.body, picture.substr(700));
}

TEST_F(DemoSiteTest, OtherRequestsGetErrorsAndAreCounted) {
  struct Case {
    std::string request;
    int status;
  };
  const std::string host = Host(site_);
  // Picture numbers 0 and 6 and a name that is not a number all get 404, as do other article and
  // root paths. POST on the article path gets 405. A line without method, path and version gets
  // 400, and a 20000-byte path gets 414.
  const Case cases[] = {
      {"GET /photos/0.jpg HTTP/1.1\r\n" + host + "\r\n", 404},
      {"GET /photos/6.jpg HTTP/1.1\r\n" + host + "\r\n", 404},
      {"GET /photos/one.jpg HTTP/1.1\r\n" + host + "\r\n", 404},
      {"GET /yunjingji.com/article/other.html HTTP/1.1\r\n" + host + "\r\n", 404},
      {"GET / HTTP/1.1\r\n" + host + "\r\n", 404},
      {"POST " + Path(site_.ArticleUrl()) + " HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n",
       405},
      {"nonsense\r\n\r\n", 400},
      {"GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", 414},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 60));
    const Response answer = Exchange(site_, c.request);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.Header("Content-Length"), std::to_string(answer.body.size()));
  }

  // HEAD tells the size and sends no body; a query does not change the resource.
  const Response head =
      Exchange(site_, "HEAD " + Path(site_.PictureUrl(3)) + "?x=1 HTTP/1.1\r\n" + host + "\r\n");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.Header("Content-Length"), std::to_string(site_.PictureBytes()[2].size()));
  EXPECT_TRUE(head.body.empty());

  // Eight cases give six counted requests, and the HEAD request makes seven.
  EXPECT_EQ(site_.RequestCount(), std::size(cases) - 2 + 1);  // the two malformed ones are not
}

// The program's own picture downloader against the site: a fresh download and
// resumptions from partial files of several sizes, a complete one included.
TEST_F(DemoSiteTest, PictureDownloaderSavesAndResumesEveryPicture) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("yj_demo_site_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string picture = site_.PictureBytes()[3];
  // The cases are: no partial file, an empty one, one byte, 1234 bytes, and the whole picture.
  // With the whole picture the resumed request starts at the picture's size, which the range test
  // shows is answered with 416, and the download must still succeed.
  const std::optional<size_t> partialSizes[] = {std::nullopt, 0, 1, 1234, picture.size()};
  for (const std::optional<size_t>& partialSize : partialSizes) {
    SCOPED_TRACE(partialSize ? std::to_string(*partialSize) : "fresh");
    const std::filesystem::path target = folder / "4.jpg";
    // The finished file is removed each round, so the only earlier state is the .tmp file written
    // for that case.
    std::filesystem::remove(target);
    if (partialSize) {
      std::ofstream(folder / "4.jpg.tmp", std::ios::binary) << picture.substr(0, *partialSize);
    }
    TcpSocket socket;
    PictureRequest request;
    request.address = site_.PictureUrl(4);
    request.target = target;
    request.receiveTimeoutSeconds = 5;
    DownloadProgress progress;
    const DownloadOutcome outcome = HttpDownload(socket, request, progress);
    ASSERT_TRUE(outcome.ok()) << outcome.reason;
    EXPECT_EQ(ReadFile(target), picture);
    EXPECT_FALSE(std::filesystem::exists(folder / "4.jpg.tmp"));
    // bytesTotal is the full picture size even when only the rest was fetched.
    EXPECT_EQ(progress.bytesTotal.load(), static_cast<int64_t>(picture.size()));
  }
  std::filesystem::remove_all(folder);
}

TEST_F(DemoSiteTest, StopReturnsPromptlyWhileClientsHoldConnections) {
  // One client sends nothing. The other sends a head without its closing blank line. The server is
  // left waiting on both.
  Client silent(site_.Port());
  Client halfRequest(site_.Port());
  ASSERT_TRUE(silent.connected());
  ASSERT_TRUE(halfRequest.connected());
  ASSERT_TRUE(halfRequest.Send("GET /photos/1.jpg HTTP/1.1\r\nHost: x\r\n"));

  // Open connections do not hold up other clients.
  EXPECT_EQ(Get(site_, Path(site_.ArticleUrl())).status, 200);

  const auto start = std::chrono::steady_clock::now();
  site_.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);  // the read time-out is 1 s
  EXPECT_FALSE(site_.IsRunning());

  // Both held connections were ended (the unfinished request perhaps with an
  // error answer), and nobody listens any more.
  EXPECT_EQ(silent.ReceivedUntilEnd(1s), std::optional<std::string>(""));
  const std::optional<std::string> half = halfRequest.ReceivedUntilEnd(1s);
  ASSERT_TRUE(half.has_value());
  // Whatever the half request gets, it is not a successful answer.
  EXPECT_EQ(half->find("200 OK"), std::string::npos);
  // After Stop, a new connect fails because nothing listens on the port.
  Client late(site_.Port());
  EXPECT_FALSE(late.connected());
  // Stop is called a second time on a site that has already stopped.
  site_.Stop();
}

}  // namespace
}  // namespace yj
