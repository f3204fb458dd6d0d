#include "net/download/failure_reason.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "text/codepage.h"

namespace yj {
namespace {

Text Gbk(std::string_view utf8) {
  return Utf8ToGbkText(utf8);
}

}  // namespace

Text ReasonHttpStatus(int status, std::string_view phrase) {
  std::string text = "HTTP " + std::to_string(status);
  if (!phrase.empty()) text += " " + std::string(phrase);
  return Gbk(text);
}

Text ReasonFromErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return Gbk("磁盘已满");
    case EACCES:
    case EPERM:
    case EROFS:
      return Gbk("没有写入权限");
    case ECONNREFUSED:
      return Gbk("连接被拒绝");
    case ETIMEDOUT:
      return ReasonConnectTimeout();
    case EHOSTUNREACH:
    case ENETUNREACH:
      return Gbk("无法到达主机");
    case ECONNRESET:
    case EPIPE:
      return ReasonBrokenOff();
    case EISDIR:
      return Gbk("目标是一个文件夹");
    case ENAMETOOLONG:
      return Gbk("文件名过长");
    case ENOENT:
      return Gbk("文件或文件夹不存在");
    case ENOTDIR:
      return Gbk("路径中有一项不是文件夹");
    case EMFILE:
    case ENFILE:
      return Gbk("打开的文件过多");
    case EIO:
      return Gbk("读写出错");
    default:
      break;
  }
  char buffer[256] = {};
  // The GNU strerror_r returns the text, which may or may not be in `buffer`.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return Gbk(text != nullptr ? text : "error " + std::to_string(error));
}

Text ReasonNotImage(std::string_view declaredType) {
  const std::string type = declaredType.empty() ? "未声明类型" : std::string(declaredType);
  return Gbk("不是图片（" + type + "）");
}

Text ReasonTimeout() {
  return Gbk("超时：长时间没有收到数据");
}
Text ReasonConnectTimeout() {
  return Gbk("连接超时");
}
Text ReasonTooSlow() {
  return Gbk("速度过低：60秒内平均不到1 KiB/s");
}
Text ReasonBrokenOff() {
  return Gbk("连接中断，文件不完整");
}
Text ReasonTooLong() {
  return Gbk("收到的数据多于服务器声明的长度");
}
Text ReasonHostNotFound() {
  return Gbk("找不到主机");
}
Text ReasonCertificate() {
  return Gbk("证书不受信任");
}
Text ReasonNoTls() {
  return Gbk("服务器不说 HTTPS（也许只支持 http://）");
}
Text ReasonTlsHandshake() {
  return Gbk("无法与服务器建立 HTTPS 加密连接");
}
Text ReasonTooManyRedirects() {
  return Gbk("重定向次数过多");
}
Text ReasonInsecureRedirect() {
  return Gbk("拒绝从 HTTPS 重定向到 HTTP");
}
Text ReasonPageTooBig() {
  return Gbk("页面过大");
}
Text ReasonBadAddress() {
  return Gbk("地址无效");
}
Text ReasonBadAnswer() {
  return Gbk("服务器的应答无效");
}
Text ReasonNoLength() {
  return Gbk("服务器没有声明长度");
}
Text ReasonResumeMismatch() {
  return Gbk("服务器的续传范围与部分文件不符");
}

}  // namespace yj
