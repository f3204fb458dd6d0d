// The bundled sample article for `yunjing --demo`: a small HTTP/1.1 server on
// 127.0.0.1 that serves one article page in the site's layout and its pictures,
// so that the whole job (page, folder, summary, pictures) can be watched without
// a network.
//
// The server listens on a port picked by the system and runs on its own thread,
// with one short-lived thread per connection. Every answer carries
// Content-Length and "Connection: close", and the connection is closed after it.
// Pictures (and the page) honour "Range: bytes=N-" and "Range: bytes=N-M" with
// 206 Partial Content; a start at or beyond the size gets 416 with
// "Content-Range: bytes */size". GET and HEAD are served, other methods get 405,
// other paths 404.
//
// The pictures are JPEG files drawn with QImage and QPainter when the site is
// made; no application object is needed for that (Qt's JPEG writer is a plugin
// of Qt Gui that loads without one), and no font is used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace yj {

// What the sample page says, in UTF-8. Captions are as they stand on the page,
// "<br>" included.
inline constexpr const char* kDemoTitle = "云景集示例：西湖晨光";
inline constexpr const char* kDemoAuthor = "示例作者";
inline constexpr const char* kDemoMusic = "春江花月夜";
inline constexpr std::array<const char*, 5> kDemoCaptions = {
    "断桥残雪<br>清晨六点",    "苏堤春晓，柳色初青", "三潭印月<br>湖心小岛<br>薄雾未散",
    "雷峰塔下 7:05，远山如黛", "平湖秋月，归舟晚渡",
};
inline constexpr int kDemoPictureWidth = 320;
inline constexpr int kDemoPictureHeight = 200;

class DemoSite {
 public:
  // Draws the pictures, opens the listening socket and starts serving. When that
  // fails, IsRunning() is false and ErrorText() says why.
  DemoSite();
  // Stops serving (see Stop).
  ~DemoSite();
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  bool IsRunning() const;
  std::string ErrorText() const;  // empty while nothing went wrong

  uint16_t Port() const;  // 0 when not started
  // "http://127.0.0.1:<port>/yunjingji.com/article/demo.html"
  std::string ArticleUrl() const;
  // "http://127.0.0.1:<port>/photos/<number>.jpg", `number` from 1.
  std::string PictureUrl(size_t number) const;

  // The page as served (UTF-8, lines ended by CR LF) and the JPEG files in page order.
  std::string PageBytes() const;
  std::vector<std::string> PictureBytes() const;

  // Requests read in full so far, whatever their answer.
  size_t RequestCount() const;

  // Closes the listening socket and every open connection and joins all the
  // server's threads; returns promptly even when a client keeps a connection
  // open. Safe to call more than once, from any thread but a server thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace yj
