/*
 * Reads the host of an IPv6-literal address through HostFromAddress with the port kept, then cuts
 * at the "]" instead of the first ":".
 */
#include "net/web/bracketed_host.h"

#include "net/web/address.h"
#include "text/text_helpers.h"

namespace yj {

std::optional<BracketedHost> BracketedHostOf(std::string_view address) {
  const std::string hostAndPort = HostFromAddress(address, true);
  if (!hostAndPort.starts_with("[")) return std::nullopt;
  const size_t close = hostAndPort.find(']');
  if (close == std::string::npos) return std::nullopt;
  BracketedHost result;
  result.host = hostAndPort.substr(0, close + 1);
  const std::string_view rest = std::string_view(hostAndPort).substr(close + 1);
  if (rest.empty()) {
    result.port = LowerAscii(address.substr(0, 5)) == "https" ? 443 : 80;
  } else if (rest.front() == ':') {
    result.port = PortFromAddress(address);  // the text after the last ":" is the port
  } else {
    return std::nullopt;  // "[::1]x": no address at all
  }
  return result;
}

}  // namespace yj
