#include "net/socket/picture_request_text.h"

namespace yj {
namespace {

// The cookie comes from answers of other servers: control bytes (above all CR
// and LF, which would start header lines of their own) never reach the wire.
std::string CookieValue(const std::string& cookie) {
  std::string value;
  for (unsigned char byte : cookie) {
    if (byte >= 0x20 && byte != 0x7F) value += static_cast<char>(byte);
  }
  return value;
}

}  // namespace

std::string FreshRequestText(const HttpAddress& address, const std::string& cookie) {
  std::string request = "GET /" + address.requestPath + " HTTP/1.1\r\n";
  request += "Accept: */*\r\n";
  request += "Accept-Language: zh-cn\r\n";
  request += "Host: " + address.hostValue + "\r\n";
  request += "Connection: Keep-Alive\r\n";
  if (!cookie.empty()) request += "Cookie: " + CookieValue(cookie) + "\r\n";
  request += "\r\n";  // one empty line ends the head; any more reads as a second, empty request
  return request;
}

std::string ResumeRequestText(const HttpAddress& address, const std::string& cookie,
                              int64_t offset) {
  std::string request = "GET /" + address.requestPath + " HTTP/1.1\r\n";
  request += "Host: " + address.hostValue + "\r\n";
  request += "Accept: */*\r\n";
  request += "User-Agent: Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n";
  request += "Range: bytes=" + IntegerToText(offset) + "-\r\n";
  request += "Pragma: no-cache\r\n";
  request += "Cache-Control: no-cache\r\n";
  request += "Connection: close\r\n";
  if (!cookie.empty()) request += "Cookie: " + CookieValue(cookie) + "\r\n";
  request += "\r\n";
  return request;
}

}  // namespace yj
