/*
 * Serves a self-made article on the loopback interface for the sample run. Start draws one JPEG
 * per caption, builds the page with the chosen port in its picture URLs, binds to a system-picked
 * port and starts AcceptLoop on its own thread. AcceptLoop gives each connection a Worker thread
 * running Serve. Serve reads one request head, builds the answer with Respond and ResourceAnswer,
 * sends it and closes. Every wait polls a shared stop pipe as well. Stop writes one byte to that
 * pipe, which ends every wait in every thread, then joins the accept thread before the workers and
 * closes the descriptors.
 */
#include "app/demo_site.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "net/socket/http_header.h"
#include "text/gbk_text.h"

namespace yj {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kArticlePath = "/yunjingji.com/article/demo.html";
constexpr std::string_view kPicturePrefix = "/photos/";
constexpr std::string_view kPictureSuffix = ".jpg";
// Heads longer than this get 400. Serve stops reading once its buffer exceeds the limit.
constexpr size_t kMaxRequestHeadBytes = 16 * 1024;
// Live connection threads allowed at once; AcceptLoop closes any connection beyond this straight
// away.
constexpr size_t kMaxConnections = 32;
constexpr auto kRequestWait = std::chrono::seconds(10);  // for the whole request head
constexpr auto kAnswerWait = std::chrono::seconds(30);   // for the peer to take the answer
constexpr auto kLingerWait = std::chrono::seconds(2);    // for the peer to close after it
// Hues in degrees for QColor::fromHsv, picked in turn by picture index; a sixth picture would
// reuse the first.
constexpr int kSkyHues[] = {28, 205, 330, 95, 265};

// Must be called right after the failing call, before anything else can change errno.
std::string SystemError(const char* what) {
  return std::string(what) + ": " + std::generic_category().message(errno);
}

// ---------------------------------------------------------------------------
// Pictures

// A lake at dawn: sky, sun, hills and water, in a colour scheme of its own for
// each `index`. Returns the JPEG bytes, or nothing when the JPEG writer fails.
std::string DrawPicture(int index) {
  // Index 0 and 5 share a hue. The sun and hills below also move with `index`, so pictures that
  // share a hue still differ.
  const int hue = kSkyHues[index % std::size(kSkyHues)];
  const qreal width = kDemoPictureWidth;
  const qreal height = kDemoPictureHeight;
  const qreal horizon = height * 0.6;

  QImage image(kDemoPictureWidth, kDemoPictureHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);

  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0, QColor::fromHsv(hue, 200, 110));
  sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 80, 250));
  painter.fillRect(QRectF(0, 0, width, horizon), sky);

  // Horizon is 120 at a height of 200. Index 0 puts the sun at x 64 with radius 22; index 4 puts
  // it at x 256 with radius 34.
  const QPointF sunCentre(width * (0.2 + 0.15 * index), horizon * 0.45);
  const qreal sunRadius = 22 + 3 * index;
  QRadialGradient sun(sunCentre, sunRadius);
  sun.setColorAt(0, QColor(255, 252, 225));
  sun.setColorAt(0.55, QColor::fromHsv((hue + 40) % 360, 110, 255));
  sun.setColorAt(1, QColor(255, 255, 255, 0));
  painter.setBrush(sun);
  painter.drawEllipse(sunCentre, sunRadius, sunRadius);

  QPainterPath hills;
  hills.moveTo(0, horizon);
  hills.quadTo(width * 0.22, horizon - 45 - 8 * index, width * 0.48, horizon - 12);
  hills.quadTo(width * 0.72, horizon - 70 + 6 * index, width, horizon - 25);
  hills.lineTo(width, horizon);
  hills.closeSubpath();
  painter.setBrush(QColor::fromHsv((hue + 150) % 360, 110, 70));
  painter.drawPath(hills);

  QLinearGradient water(0, horizon, 0, height);
  water.setColorAt(0, QColor::fromHsv(hue, 100, 175));
  water.setColorAt(1, QColor::fromHsv((hue + 10) % 360, 210, 55));
  painter.fillRect(QRectF(0, horizon, width, height - horizon), water);

  painter.setPen(QPen(QColor(255, 255, 240, 110), 2));
  // Six reflection strokes below the sun, from y 128 to 188, with half-lengths shrinking from 30
  // to 10.
  for (int line = 0; line < 6; ++line) {
    const qreal y = horizon + 8 + line * 12;
    const qreal halfLength = 30 - line * 4;
    painter.drawLine(QPointF(sunCentre.x() - halfLength, y),
                     QPointF(sunCentre.x() + halfLength, y));
  }
  painter.end();

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, QByteArrayLiteral("jpg"));
  writer.setQuality(85);
  // An empty result is how Start finds out that no JPEG writer is available.
  if (!writer.write(image)) return {};
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// ---------------------------------------------------------------------------
// The page

std::string BuildPage(uint16_t port) {
  // The page embeds absolute picture URLs, so it can only be built once the port is known.
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  std::string page;
  const auto line = [&page](std::string_view text) {
    page += text;
    page += "\r\n";
  };
  line("<!DOCTYPE html>");
  line("<html>");
  line("<head>");
  line("<meta charset=\"utf-8\">");
  line(std::string("<title>") + kDemoTitle + "</title>");
  line("</head>");
  line("<body>");
  line("<div class=\"article-head\">");
  line(std::string("<h1>") + kDemoTitle + "</h1>");
  line(std::string("<p>摄影：<span class=\"juxauthor\">") + kDemoAuthor + "</span></p>");
  line(std::string("<div class=\"music\"><a href=\"#\" title=\"背景音乐\" target=\"_blank\">") +
       kDemoMusic + "</a></div>");
  line("</div>");
  line("<div class=\"articleContent\">");
  for (size_t i = 0; i < kDemoCaptions.size(); ++i) {
    line("<div class=\"articleContent-item\">");
    // Picture numbers start at 1, matching PictureUrl and the range that Respond accepts.
    line("<img class=\"lazy\" style=\"display:none\" photo='" + origin +
         std::string(kPicturePrefix) + std::to_string(i + 1) + std::string(kPictureSuffix) +
         "' src=\"loading.gif\" />");
    // The caption's "</div>" must stay the last one on its line.
    line(
        std::string("<div class=\"articleContent-text text text-font\" style=\"font-size:14px\">") +
        kDemoCaptions[i] + "</div>");
    line("</div>");
  }
  line("</div>");
  line("</body>");
  line("</html>");
  return page;
}

// ---------------------------------------------------------------------------
// HTTP

enum class Wait { kReady, kStopped, kTimedOut, kFailed };

// Never negative: a deadline already past gives 0, so poll returns at once and the caller sees a
// time-out.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits for `events` on `fd` (none when negative), for the stop pipe, or until
// `timeoutMs` has passed, whichever comes first.
Wait WaitFor(int fd, short events, int stopFd, int timeoutMs) {
  // The stop pipe comes first and is checked before anything else, so a stop wins even when the
  // socket is also ready.
  pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, events, 0}};
  // With a negative `fd` only the stop pipe is polled, which turns the call into a sleep that a
  // stop can cut short.
  const nfds_t count = fd >= 0 ? 2 : 1;
  for (;;) {
    const int n = poll(fds, count, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wait::kFailed;
    if (fds[0].revents != 0) return Wait::kStopped;
    if (n == 0) return Wait::kTimedOut;
    return Wait::kReady;  // also on POLLERR and POLLHUP: the next call tells
  }
}

// Bytes read (> 0), 0 when the peer has closed, -1 on failure, stop or time-out.
long ReceiveSome(int fd, int stopFd, char* buffer, size_t capacity, Clock::time_point deadline) {
  for (;;) {
    // Sockets here are non-blocking, so "would block" is the normal way of learning that the
    // caller must wait.
    const ssize_t n = recv(fd, buffer, capacity, 0);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (WaitFor(fd, POLLIN, stopFd, MillisecondsLeft(deadline)) != Wait::kReady) return -1;
  }
}

bool SendAll(int fd, int stopFd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a closed peer show up as an error return instead of SIGPIPE killing the
    // process.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte send, or a would-block error, falls through to waiting for room.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (WaitFor(fd, POLLOUT, stopFd, MillisecondsLeft(deadline)) != Wait::kReady) return false;
  }
  return true;
}

// Ends the sending side and reads whatever the peer still sends (a client may
// put extra blank lines after its request) until it closes, so that closing
// never turns into a reset that could cost the peer the end of the answer.
void CloseGently(int fd, int stopFd) {
  // Shutting down the write side sends the end of the answer first. The reads that follow only
  // drain until the peer closes, the linger deadline passes or a stop comes.
  shutdown(fd, SHUT_WR);
  const auto deadline = Clock::now() + kLingerWait;
  char sink[4096];
  while (ReceiveSome(fd, stopFd, sink, sizeof sink, deadline) > 0) {
  }
  close(fd);
}

// Decimal digits as a number that stops growing at a value no body reaches.
std::optional<uint64_t> ParseCount(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Once the value reaches 2^60 it is frozen, so multiplying by 10 can never overflow 64 bits.
    value = value >= (uint64_t{1} << 60) ? value : value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// One byte range of a "Range" value: "bytes=N-", "bytes=N-M" or "bytes=-K".
struct ByteRange {
  std::optional<uint64_t> first;
  // With only `last` set, the range is a suffix length K.
  std::optional<uint64_t> last;  // with `first`: the last byte; alone: a suffix length
};

// Nothing for a value this server does not honour (several ranges, another
// unit, bad syntax): the whole body is sent then.
std::optional<ByteRange> ParseRange(std::string_view value) {
  constexpr std::string_view kUnit = "bytes=";
  if (value.size() < kUnit.size() || !EqualsIgnoringCase(value.substr(0, kUnit.size()), kUnit)) {
    return std::nullopt;
  }
  const std::string_view rangeText = TrimBlanks(value.substr(kUnit.size()));
  const size_t dash = rangeText.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view firstText = TrimBlanks(rangeText.substr(0, dash));
  const std::string_view lastText = TrimBlanks(rangeText.substr(dash + 1));
  // A side left blank stays empty; a side with text that is not digits rejects the whole value.
  // "bytes=1-2,3-4" fails here because of the comma, so the full body is sent.
  ByteRange range{ParseCount(firstText), ParseCount(lastText)};
  if (!firstText.empty() && !range.first) return std::nullopt;
  if (!lastText.empty() && !range.last) return std::nullopt;
  // Both sides blank ("bytes=-") is not a range, and neither is a last byte before the first.
  if (!range.first && !range.last) return std::nullopt;
  if (range.first && range.last && *range.last < *range.first) return std::nullopt;
  return range;
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 416:
      return "Range Not Satisfiable";
    default:
      return "Status";
  }
}

// Content-Length is always the size of `body`, even without the body, so a HEAD answer gives the
// length a GET would.
std::string Answer(int status, std::string_view contentType, std::string_view body,
                   std::string_view extraLines = {}, bool withBody = true) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
  text += "Content-Type: ";
  text += contentType;
  text += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  text += extraLines;
  text += "Connection: close\r\n\r\n";
  if (withBody) text += body;
  return text;
}

std::string ErrorAnswer(int status, std::string_view extraLines = {}, bool withBody = true) {
  const std::string body = std::to_string(status) + " " + ReasonPhrase(status) + "\n";
  return Answer(status, "text/plain; charset=utf-8", body, extraLines, withBody);
}

// The answer for `body`, whole or the byte range that `rangeValue` asks for.
std::string ResourceAnswer(std::string_view body, std::string_view contentType,
                           std::optional<std::string_view> rangeValue, bool withBody) {
  // Size 1000 gives these answers: "bytes=500-" 500-999, "bytes=900-2000" 900-999, "bytes=-300"
  // 700-999, "bytes=-5000" 0-999, and "bytes=1000-" 416.
  const uint64_t size = body.size();
  const std::optional<ByteRange> range = rangeValue ? ParseRange(*rangeValue) : std::nullopt;
  if (!range) return Answer(200, contentType, body, "Accept-Ranges: bytes\r\n", withBody);
  // A suffix range is satisfiable only for a non-zero length on a non-empty body. "bytes=-0", or
  // any range on an empty body, gets 416.
  const bool satisfiable = range->first ? *range->first < size : *range->last > 0 && size > 0;
  if (!satisfiable) {
    return ErrorAnswer(416, "Content-Range: bytes */" + std::to_string(size) + "\r\n", withBody);
  }
  // A suffix range ("-K") is the last K bytes; a last byte beyond the end means the end.
  const uint64_t first = range->first ? *range->first : size - std::min(*range->last, size);
  // The last byte is clamped to the end. Since `first` < `size` here, `size - 1` is safe and the
  // substring below is never empty.
  const uint64_t last = range->first && range->last ? std::min(*range->last, size - 1) : size - 1;
  const std::string extra = "Accept-Ranges: bytes\r\nContent-Range: bytes " +
                            std::to_string(first) + "-" + std::to_string(last) + "/" +
                            std::to_string(size) + "\r\n";
  return Answer(206, contentType, body.substr(first, last - first + 1), extra, withBody);
}

}  // namespace

// ---------------------------------------------------------------------------
// The server

struct DemoSite::Impl {
  // Worker lives in a std::list, so the reference a thread keeps stays valid while other entries
  // are erased.
  struct Worker {
    std::thread thread;
    // Set by the worker thread as its last step and read by the accept thread to know when joining
    // will not block.
    std::atomic<bool> done{false};
  };

  std::string page;
  std::vector<std::string> pictures;
  std::string error;
  uint16_t port = 0;
  int listenFd = -1;
  // Read end and write end of the stop pipe. Stop writes one byte to the write end; every wait
  // polls the read end.
  int stopRead = -1;
  int stopWrite = -1;
  std::atomic<bool> running{false};
  std::atomic<size_t> requests{0};
  std::thread acceptThread;
  std::list<Worker> workers;  // touched by the accept thread, then by Stop once it has ended
  std::mutex stopMutex;
  bool stopped = false;

  bool Start();
  void AcceptLoop();
  void ReapFinishedWorkers();
  void Serve(int fd);
  std::string Respond(std::string_view head) const;
  void CloseDescriptors();
};

// Each failure returns with `error` set and possibly some descriptors open; the constructor's call
// to Stop closes them.
bool DemoSite::Impl::Start() {
  for (size_t i = 0; i < kDemoCaptions.size(); ++i) {
    pictures.push_back(DrawPicture(static_cast<int>(i)));
    if (pictures.back().empty()) {
      error = "the JPEG writer of Qt Gui is not available";
      return false;
    }
  }

  int pipeFds[2];
  // A non-blocking pipe means Stop's single write can never block.
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = SystemError("pipe");
    return false;
  }
  stopRead = pipeFds[0];
  stopWrite = pipeFds[1];

  listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd < 0) {
    error = SystemError("socket");
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which one.
  address.sin_port = 0;
  if (bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = SystemError("bind");
    return false;
  }
  if (listen(listenFd, 16) != 0) {
    error = SystemError("listen");
    return false;
  }
  socklen_t length = sizeof address;
  if (getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = SystemError("getsockname");
    return false;
  }
  port = ntohs(address.sin_port);
  page = BuildPage(port);

  try {
    acceptThread = std::thread([this] { AcceptLoop(); });
  } catch (const std::system_error& e) {
    error = std::string("thread: ") + e.what();
    return false;
  }
  // Only set once the accept thread exists, so IsRunning is never true for a half-started site.
  running = true;
  return true;
}

void DemoSite::Impl::AcceptLoop() {
  for (;;) {
    // A timeout of -1 waits until a connection comes or the site stops.
    const Wait wait = WaitFor(listenFd, POLLIN, stopRead, -1);
    if (wait == Wait::kStopped || wait == Wait::kFailed) return;
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // These errors are passing ones, for example a client that gave up before it was accepted,
      // so accepting just goes on.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) {
        continue;
      }
      // Out of descriptors or memory: give the open connections time to end.
      if (WaitFor(-1, 0, stopRead, 100) == Wait::kStopped) return;
      continue;
    }
    // Finished threads are joined before the count is checked, so only live connections count
    // against the limit.
    ReapFinishedWorkers();
    if (workers.size() >= kMaxConnections) {
      close(fd);
      continue;
    }
    // The entry is added before its thread starts so that `&worker` points into the list; if the
    // thread cannot start, the entry is removed and the connection closed.
    Worker& worker = workers.emplace_back();
    try {
      worker.thread = std::thread([this, fd, &worker] {
        Serve(fd);
        worker.done = true;
      });
    } catch (const std::system_error&) {
      workers.pop_back();
      close(fd);
    }
  }
}

void DemoSite::Impl::ReapFinishedWorkers() {
  for (auto it = workers.begin(); it != workers.end();) {
    if (it->done) {
      it->thread.join();
      it = workers.erase(it);
    } else {
      ++it;
    }
  }
}

// One request per connection. Reading stops at the blank line, at the size limit, at the deadline,
// on a stop or when the peer closes; in the last three cases nothing is answered.
void DemoSite::Impl::Serve(int fd) {
  std::string head;
  const auto requestDeadline = Clock::now() + kRequestWait;
  char buffer[4096];
  size_t headEnd;
  while ((headEnd = head.find("\r\n\r\n")) == std::string::npos &&
         head.size() <= kMaxRequestHeadBytes) {
    const long n = ReceiveSome(fd, stopRead, buffer, sizeof buffer, requestDeadline);
    if (n <= 0) {
      close(fd);
      return;
    }
    head.append(buffer, static_cast<size_t>(n));
  }
  // Counted once a head is complete or over the limit, so oversized requests count too.
  requests.fetch_add(1);
  std::string answer;
  // Over the limit means no blank line within the first 16 KiB, even when data arrived after it.
  if (headEnd == std::string::npos || headEnd + 4 > kMaxRequestHeadBytes) {
    answer = ErrorAnswer(400);
  } else {
    head.resize(headEnd + 2);  // through the last header line's CR LF
    answer = Respond(head);
  }
  // The send result is not checked: closing gently is the same either way.
  SendAll(fd, stopRead, answer, Clock::now() + kAnswerWait);
  CloseGently(fd, stopRead);
}

std::string DemoSite::Impl::Respond(std::string_view head) const {
  // Example: "GET /photos/3.jpg HTTP/1.1" gives method GET and path "/photos/3.jpg", served from
  // pictures[2]. A line with fewer than two spaces, or without "HTTP/" after the second, gets 400.
  const std::string_view requestLine = head.substr(0, head.find("\r\n"));
  const size_t firstSpace = requestLine.find(' ');
  const size_t secondSpace = firstSpace == std::string_view::npos
                                 ? std::string_view::npos
                                 : requestLine.find(' ', firstSpace + 1);
  if (secondSpace == std::string_view::npos ||
      !requestLine.substr(secondSpace + 1).starts_with("HTTP/")) {
    return ErrorAnswer(400);
  }
  const std::string_view method = requestLine.substr(0, firstSpace);
  std::string_view path = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  const bool isHead = method == "HEAD";
  if (method != "GET" && !isHead) return ErrorAnswer(405, "Allow: GET, HEAD\r\n");

  // An absolute target ("http://host:port/path") stands for its path.
  if (const size_t scheme = path.find("://"); scheme != std::string_view::npos) {
    const size_t slash = path.find('/', scheme + 3);
    path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
  }
  // The query or fragment is dropped, so "/photos/1.jpg?x=1" serves picture 1.
  path = path.substr(0, path.find_first_of("?#"));

  const std::optional<std::string_view> range = HeaderFieldValue(head, "Range");
  if (path == kArticlePath) {
    return ResourceAnswer(page, "text/html; charset=utf-8", range, !isHead);
  }
  if (path.starts_with(kPicturePrefix) && path.ends_with(kPictureSuffix)) {
    const std::optional<uint64_t> number = ParseCount(path.substr(
        kPicturePrefix.size(), path.size() - kPicturePrefix.size() - kPictureSuffix.size()));
    // "/photos/0.jpg", "/photos/.jpg" and numbers past the last picture all fall through to 404.
    if (number && *number >= 1 && *number <= pictures.size()) {
      return ResourceAnswer(pictures[*number - 1], "image/jpeg", range, !isHead);
    }
  }
  // HEAD gets headers only; the 405 above always carries a body because it is never a HEAD
  // request.
  return ErrorAnswer(404, {}, !isHead);
}

// Each descriptor is reset to -1, so a second call closes nothing twice.
void DemoSite::Impl::CloseDescriptors() {
  for (int* fd : {&listenFd, &stopRead, &stopWrite}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

DemoSite::DemoSite() : impl_(std::make_unique<Impl>()) {
  // Stop on failure releases whatever Start opened and marks the site stopped, so the destructor's
  // Stop does nothing.
  if (!impl_->Start()) Stop();
}

DemoSite::~DemoSite() {
  Stop();
}

// The mutex and `stopped` make repeat calls return at once.
void DemoSite::Stop() {
  std::lock_guard<std::mutex> lock(impl_->stopMutex);
  if (impl_->stopped) return;
  impl_->stopped = true;
  impl_->running = false;
  // The byte is written only once; since nobody ever reads it, later polls keep seeing the pipe as
  // readable.
  if (impl_->stopWrite >= 0) {
    // Never read: the pipe stays readable, so every wait of every server thread ends.
    const char byte = 1;
    while (write(impl_->stopWrite, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  // The accept thread is joined first, so no new workers can be added while the list is walked
  // below.
  if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
  for (Impl::Worker& worker : impl_->workers) {
    if (worker.thread.joinable()) worker.thread.join();
  }
  impl_->workers.clear();
  impl_->CloseDescriptors();
}

bool DemoSite::IsRunning() const {
  return impl_->running;
}

std::string DemoSite::ErrorText() const {
  return impl_->error;
}

uint16_t DemoSite::Port() const {
  return impl_->port;
}

std::string DemoSite::ArticleUrl() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(kArticlePath);
}

std::string DemoSite::PictureUrl(size_t number) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(kPicturePrefix) +
         std::to_string(number) + std::string(kPictureSuffix);
}

std::string DemoSite::PageBytes() const {
  return impl_->page;
}

std::vector<std::string> DemoSite::PictureBytes() const {
  return impl_->pictures;
}

size_t DemoSite::RequestCount() const {
  return impl_->requests;
}

}  // namespace yj
