/*
 * Splits a web address by searching its text. HostFromAddress normalises the address and cuts out
 * the host, and PortFromAddress and PathFromAddress both build on it. FindText positions are used
 * here as counted from 1, with -1 for not found.
 */
#include "net/web/address.h"

#include <limits>

#include "text/text_helpers.h"

namespace yj {

std::string HostFromAddress(std::string_view address, bool keepPort) {
  std::string text = LowerAscii(address);
  // A trailing "/" gives the host an end to be cut at, e.g. "Example.com:81" becomes
  // "example.com:81/".
  if (text.empty() || text.back() != '/') text += '/';
  std::string host;
  if (text.starts_with("https://")) {
    host = TextBetween(text, "https://", "/");
  } else {
    if (!ContainsText(text, "http://")) text.insert(0, "http://");
    host = TextBetween(text, "http://", "/");
  }
  if (!keepPort) {
    const long colon = FindText(host, ":");
    // colon - 1 characters are those before the ":", so "example.com:81" (":" at 12) becomes
    // "example.com".
    if (colon != -1) host.resize(static_cast<size_t>(colon - 1));
  }
  return host;
}

int PortFromAddress(std::string_view address) {
  const std::string host = HostFromAddress(address, true);
  long lastColon = -1;
  // The last ":" wins: in "host:8080" it is at 5, and the text from index 5 is "8080".
  for (long at = FindText(host, ":"); at != -1; at = FindText(host, ":", at + 1)) lastColon = at;
  if (lastColon != -1) {
    const int64_t port =
        TextToInteger(std::string_view(host).substr(static_cast<size_t>(lastColon)));
    // Clamped to the int range.
    if (port > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (port < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(port);
  }
  return LowerAscii(address.substr(0, 5)) == "https" ? 443 : 80;
}

std::string PathFromAddress(std::string_view address) {
  const long a = FindText(address, HostFromAddress(address), 1, true);
  const long b = FindText(address, "/", a);
  if (b == -1) return "/";
  return std::string(address.substr(static_cast<size_t>(b - 1)));
}

}  // namespace yj
