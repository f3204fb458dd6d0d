// Cutting a web address into host, port and object path by plain text rules:
// an optional "http://" or "https://" (any case), the host up to the next "/",
// and a ":" inside the host before the port.
#pragma once

#include "text/text_operations.h"

namespace yj {

// The host in lower case; with `keepPort`, followed by ":" and the port text when
// the address has one.
std::string HostFromAddress(std::string_view address, bool keepPort = false);
// The port after the host's last ":", else 443 for https and 80 otherwise.
int PortFromAddress(std::string_view address);
// The object path from the first "/" after the host, in its own letter case; "/" when none.
std::string PathFromAddress(std::string_view address);

}  // namespace yj
