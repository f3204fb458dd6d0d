/*
 * Turns the causes of failed downloads into short Chinese texts for the user. The causes are an
 * HTTP status, a system errno value, a declared content type, or one of a set of fixed cases.
 * ReasonFromErrno maps the common errno values to its own words and reuses ReasonConnectTimeout
 * and ReasonBrokenOff, so those errno values read the same as the matching fixed reasons. Any
 * other errno value falls back to the system's own text.
 */
#include "net/download/failure_reason.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace yj {
// ReasonHttpStatus(404, "Not Found") gives "HTTP 404 Not Found". With an empty phrase it gives
// just "HTTP 404".
std::string ReasonHttpStatus(int status, std::string_view phrase) {
  std::string text = "HTTP " + std::to_string(status);
  if (!phrase.empty()) text += " " + std::string(phrase);
  return text;
}

std::string ReasonFromErrno(int error) {
  switch (error) {
    // Errno values that a user would treat alike share one text; for example, ENOSPC and EDQUOT
    // both read as a full disk.
    case ENOSPC:
    case EDQUOT:
      return "磁盘已满";
    case EACCES:
    case EPERM:
    case EROFS:
      return "没有写入权限";
    case ECONNREFUSED:
      return "连接被拒绝";
    case ETIMEDOUT:
      return ReasonConnectTimeout();
    case EHOSTUNREACH:
    case ENETUNREACH:
      return "无法到达主机";
    case ECONNRESET:
    case EPIPE:
      return ReasonBrokenOff();
    case EISDIR:
      return "目标是一个文件夹";
    case ENAMETOOLONG:
      return "文件名过长";
    case ENOENT:
      return "文件或文件夹不存在";
    case ENOTDIR:
      return "路径中有一项不是文件夹";
    case EMFILE:
    case ENFILE:
      return "打开的文件过多";
    case EIO:
      return "读写出错";
    default:
      break;
  }
  // Errno values not listed above get the C library's message. The buffer is zeroed so that it is
  // terminated, whichever strerror_r form fills it.
  char buffer[256] = {};
  // The GNU strerror_r returns the text, which may or may not be in `buffer`.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  // A null text gives "error " followed by the number.
  return text != nullptr ? text : "error " + std::to_string(error);
}

std::string ReasonNotImage(std::string_view declaredType) {
  // An empty declared type is reported as undeclared, not as an empty pair of brackets.
  const std::string type = declaredType.empty() ? "未声明类型" : std::string(declaredType);
  return "不是图片（" + type + "）";
}

std::string ReasonTimeout() {
  return "超时：长时间没有收到数据";
}
std::string ReasonConnectTimeout() {
  return "连接超时";
}
std::string ReasonTooSlow() {
  // The 60 seconds and 1 KiB/s are fixed in this text. They match the PictureRequest defaults
  // lowSpeedSeconds 60 and lowSpeedBytes 1024.
  return "速度过低：60秒内平均不到1 KiB/s";
}
std::string ReasonBrokenOff() {
  return "连接中断，文件不完整";
}
std::string ReasonTooLong() {
  return "收到的数据多于服务器声明的长度";
}
std::string ReasonHostNotFound() {
  return "找不到主机";
}
std::string ReasonCertificate() {
  return "证书不受信任";
}
std::string ReasonNoTls() {
  return "服务器不说 HTTPS（也许只支持 http://）";
}
std::string ReasonTlsHandshake() {
  return "无法与服务器建立 HTTPS 加密连接";
}
std::string ReasonTooManyRedirects() {
  return "重定向次数过多";
}
std::string ReasonInsecureRedirect() {
  return "拒绝从 HTTPS 重定向到 HTTP";
}
std::string ReasonPageTooBig() {
  return "页面过大";
}
std::string ReasonBadAddress() {
  return "地址无效";
}
std::string ReasonBadAnswer() {
  return "服务器的应答无效";
}
std::string ReasonNoLength() {
  return "服务器没有声明长度";
}
std::string ReasonResumeMismatch() {
  return "服务器的续传范围与部分文件不符";
}

}  // namespace yj
