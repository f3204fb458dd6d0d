// The pieces of a picture address "http://host[:port]/path" that the socket
// download needs: where to connect, what the Host line and the request line
// carry, and the last path member for the free-name step.
#pragma once

#include <cstdint>
#include <optional>

#include "text/text_operations.h"

namespace yj {

struct HttpAddress {
  std::string host;
  uint16_t port = 80;
  std::string hostValue;    // the Host line: the host, or host ":" port in decimal
  std::string requestPath;  // the address without "http://", host value and "/"
  std::string lastSegment;  // the last "/"-separated member
};

// Accepts "http://host[:port]/path" (the path may be empty) without control
// characters or spaces anywhere. A port is read as its leading digits (an
// optional sign first) modulo 65536, so "h:0080" connects to port 80 but its
// host value "h:80" no longer matches the address, and the request path is
// then the whole address.
std::optional<HttpAddress> ParseHttpAddress(const std::string& address);

}  // namespace yj
