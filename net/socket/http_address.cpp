#include "net/socket/http_address.h"

namespace yj {
namespace {

constexpr std::string_view kScheme = "http://";

bool IsAsciiDigit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

// Whether reading `text` as an integer finds digits: an optional sign (ASCII or
// full-width), then an ASCII or full-width digit.
bool StartsWithNumber(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    at += 1;
  } else if (at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xA3 &&
             (static_cast<unsigned char>(text[at + 1]) == 0xAB ||
              static_cast<unsigned char>(text[at + 1]) == 0xAD)) {
    at += 2;
  }
  if (at < text.size() && IsAsciiDigit(static_cast<unsigned char>(text[at]))) return true;
  return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xA3 &&
         static_cast<unsigned char>(text[at + 1]) >= 0xB0 &&
         static_cast<unsigned char>(text[at + 1]) <= 0xB9;
}

}  // namespace

std::optional<HttpAddress> ParseHttpAddress(const std::string& address) {
  if (address.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
  for (unsigned char byte : address) {
    if (byte <= 0x20 || byte == 0x7F) return std::nullopt;
  }
  if (FindText(address, "/", static_cast<long>(kScheme.size()) + 1) == -1) return std::nullopt;

  const std::vector<std::string> members = SplitText(address, "/");
  if (members.size() < 3 || members[2].empty()) return std::nullopt;
  HttpAddress parts;
  const std::string& hostPart = members[2];
  const long colon = FindText(hostPart, ":");
  if (colon == -1) {
    parts.host = hostPart;
    parts.hostValue = hostPart;
  } else {
    // The code reads FindText's result as 1-based: for "h:80" colon is 2, the host takes 1 byte
    // and the port text starts at index 2.
    parts.host = hostPart.substr(0, static_cast<size_t>(colon - 1));
    std::string_view portText = std::string_view(hostPart).substr(static_cast<size_t>(colon));
    const long nextColon = FindText(portText, ":");
    if (nextColon != -1) portText = portText.substr(0, static_cast<size_t>(nextColon - 1));
    if (parts.host.empty() || !StartsWithNumber(portText)) return std::nullopt;
    // A port of -1 becomes (-1 + 65536) % 65536 = 65535; 65616 becomes 80.
    const int64_t port = ((TextToInteger(portText) % 65536) + 65536) % 65536;
    parts.port = static_cast<uint16_t>(port);
    parts.hostValue = parts.host + ":" + IntegerToText(port);
  }
  parts.lastSegment = members.back();
  const std::string prefix = std::string(kScheme) + parts.hostValue + "/";
  parts.requestPath = ReplaceText(address, prefix, "", 1, 1);
  return parts;
}

}  // namespace yj
