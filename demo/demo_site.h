// The bundled sample article for `yunjing --demo`: a small HTTP/1.1 server on
// 127.0.0.1 that serves one article page in the site's layout and its pictures,
// so that the whole job (page, folder, summary, pictures) can be watched without
// a network.
//
// The server is cpp-httplib's, on a port picked by the system, answering from
// its own threads. Pictures (and the page) honour single byte ranges with 206
// Partial Content, so a download broken off is resumed; a range that starts at
// or beyond the end gets 416 with "Content-Range: bytes */size". GET and HEAD
// are served, other methods get 405, other paths 404.
//
// The pictures are JPEG files drawn when the site is made (demo_picture.h).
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

  // Requests read in full and understood so far, whatever their answer (the
  // malformed ones httplib answers with 400 or 414 itself are not counted).
  size_t RequestCount() const;

  // Closes the listening socket and joins the server's threads; an idle
  // connection ends at once, one in the middle of a request within a second.
  // Safe to call more than once, from any thread but a server thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace yj
