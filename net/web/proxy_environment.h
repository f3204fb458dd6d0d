// Which proxy carries a request, read as libcurl reads it, so that the program
// can tell beforehand whether a picture goes through a proxy.
#pragma once

#include <string>
#include <string_view>

#include "net/download/network_settings.h"

namespace yj {

// The proxy for `url`: nothing when no_proxy (or NO_PROXY) names its host;
// else settings.proxy when given; else <scheme>_proxy (for http only the
// lower-case http_proxy, as curl has it), then all_proxy / ALL_PROXY. Empty:
// a direct connection.
std::string ProxyFor(const NetworkSettings& settings, std::string_view url);

// Whether a no_proxy list ("*", or names and addresses separated by commas,
// a name also covering its subdomains, an address optionally with /bits)
// exempts `host`.
bool NoProxyCovers(std::string_view noProxy, std::string_view host);

}  // namespace yj
