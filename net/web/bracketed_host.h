// Page addresses whose host is an IPv6 literal ("http://[::1]:8080/a.html").
// The plain text rules of address.h cut the host at its first ":", which lies
// inside the brackets; these addresses are read here instead.
#pragma once

#include <optional>
#include <string_view>

#include "text/text_operations.h"

namespace yj {

struct BracketedHost {
  std::string host;  // "[::1]", brackets kept, lower case
  int port = 0;
};

// The bracketed host and its port (the scheme's when none follows the "]");
// nothing when the host does not start with "[" or has no "]".
std::optional<BracketedHost> BracketedHostOf(std::string_view address);

}  // namespace yj
