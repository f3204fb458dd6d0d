#include "demo/demo_site.h"

#include "demo/demo_picture.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

namespace yj {
namespace {

constexpr std::string_view kArticlePath = "/yunjingji.com/article/demo.html";
constexpr std::string_view kPicturePrefix = "/photos/";
constexpr std::string_view kPictureSuffix = ".jpg";
// A client that stops sending in the middle of a request holds its connection
// this long at most, and so does Stop.
constexpr time_t kReadTimeoutSeconds = 1;
constexpr time_t kKeepAliveSeconds = 1;

// ---------------------------------------------------------------------------
// The page

std::string BuildPage(uint16_t port) {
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

// The picture numbered by `path` ("/photos/3.jpg"), from 1; 0 for any other path.
size_t PictureNumber(std::string_view path, size_t count) {
  if (!path.starts_with(kPicturePrefix) || !path.ends_with(kPictureSuffix)) return 0;
  const std::string_view digits = path.substr(
      kPicturePrefix.size(), path.size() - kPicturePrefix.size() - kPictureSuffix.size());
  size_t number = 0;
  const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (problem != std::errc() || end != digits.data() + digits.size()) return 0;
  return number >= 1 && number <= count ? number : 0;
}

// The one byte range asked for, as first and last byte inside `size`; nothing
// for a request without a single range. `unsatisfiable` when it starts at or
// beyond the end.
struct ByteRange {
  size_t first = 0, last = 0;
  bool unsatisfiable = false;
};
std::optional<ByteRange> AskedRange(const httplib::Request& request, size_t size) {
  if (request.ranges.size() != 1) return std::nullopt;
  const auto [first, last] = request.ranges.front();  // -1: not given
  if (first < 0) {                                    // "bytes=-K": the last K bytes
    if (last <= 0 || size == 0) return ByteRange{0, 0, true};
    return ByteRange{size - std::min(static_cast<size_t>(last), size), size - 1, false};
  }
  if (static_cast<size_t>(first) >= size) return ByteRange{0, 0, true};
  const size_t end = last < 0 ? size - 1 : std::min(static_cast<size_t>(last), size - 1);
  return ByteRange{static_cast<size_t>(first), end, false};
}

// The whole body, or the byte range asked for with 206; a range that starts at
// or beyond the end gets the answer a resuming client needs to see that its
// partial file is whole: 416 with "Content-Range: bytes */size".
//
// httplib would cut the range itself, but it does not clamp a last byte beyond
// the end and answers 416 with a range in place of "*/size", so the request's
// parsed ranges are taken over here and cleared (the request object is
// httplib's own, not const; only the handler's view of it is).
void Serve(const httplib::Request& request, httplib::Response& response, const std::string& body,
           const char* contentType) {
  const std::optional<ByteRange> range = AskedRange(request, body.size());
  const_cast<httplib::Request&>(request).ranges.clear();
  response.set_header("Accept-Ranges", "bytes");
  const std::string size = std::to_string(body.size());
  if (!range) {
    response.set_content(body, contentType);
  } else if (range->unsatisfiable) {
    response.status = 416;
    response.set_header("Content-Range", "bytes */" + size);
  } else {
    response.status = 206;
    response.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                             std::to_string(range->last) + "/" + size);
    response.set_content(body.substr(range->first, range->last - range->first + 1), contentType);
  }
}

void Refuse(httplib::Response& response, int status, const char* text) {
  response.status = status;
  response.set_content(std::to_string(status) + " " + text + "\n", "text/plain; charset=utf-8");
}

}  // namespace

// ---------------------------------------------------------------------------
// The server

struct DemoSite::Impl {
  std::string page;
  std::vector<std::string> pictures;
  std::string error;
  uint16_t port = 0;
  httplib::Server server;
  std::thread serverThread;
  std::atomic<bool> running{false};
  std::atomic<bool> listenEnded{false};
  std::atomic<size_t> requests{0};
  std::mutex stopMutex;

  bool Start();
  void Answer(const httplib::Request& request, httplib::Response& response) const;
};

bool DemoSite::Impl::Start() {
  for (size_t i = 0; i < kDemoCaptions.size(); ++i) {
    pictures.push_back(DrawDemoPicture(static_cast<int>(i)));
    if (pictures.back().empty()) {
      error = "the JPEG writer of Qt Gui is not available";
      return false;
    }
  }
  server.set_read_timeout(kReadTimeoutSeconds);
  server.set_keep_alive_timeout(kKeepAliveSeconds);
  // One handler before httplib's routing answers everything: paths are compared
  // as they are, and nothing reaches httplib's pattern router.
  server.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        ++requests;
        Answer(request, response);
        return httplib::Server::HandlerResponse::Handled;
      });
  const int bound = server.bind_to_any_port("127.0.0.1");
  if (bound <= 0) {
    error = "bind 127.0.0.1: " + std::generic_category().message(errno);
    return false;
  }
  port = static_cast<uint16_t>(bound);
  page = BuildPage(port);
  try {
    serverThread = std::thread([this] {
      server.listen_after_bind();
      listenEnded = true;
    });
  } catch (const std::system_error& e) {
    error = std::string("thread: ") + e.what();
    return false;
  }
  // httplib's stop() does nothing before the listening loop runs: wait for it,
  // so that a Stop right after the start cannot leave the thread listening.
  while (!server.is_running() && !listenEnded) std::this_thread::yield();
  if (listenEnded) {
    error = "listen 127.0.0.1:" + std::to_string(port) + " failed";
    return false;
  }
  running = true;
  return true;
}

void DemoSite::Impl::Answer(const httplib::Request& request, httplib::Response& response) const {
  const size_t number = PictureNumber(request.path, pictures.size());
  if (request.path != kArticlePath && number == 0) return Refuse(response, 404, "Not Found");
  if (request.method != "GET" && request.method != "HEAD") {
    response.set_header("Allow", "GET, HEAD");
    return Refuse(response, 405, "Method Not Allowed");
  }
  if (number == 0) return Serve(request, response, page, "text/html; charset=utf-8");
  Serve(request, response, pictures[number - 1], "image/jpeg");
}

DemoSite::DemoSite() : impl_(std::make_unique<Impl>()) {
  if (!impl_->Start()) Stop();
}

DemoSite::~DemoSite() {
  Stop();
}

bool DemoSite::IsRunning() const {
  return impl_->running;
}

std::string DemoSite::ErrorText() const {
  return impl_->error;
}

void DemoSite::Stop() {
  std::lock_guard lock(impl_->stopMutex);
  impl_->running = false;
  impl_->server.stop();
  if (impl_->serverThread.joinable()) impl_->serverThread.join();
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
