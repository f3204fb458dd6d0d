// Failures on the way to a proxy, told as the proxy's: a user who reads only
// "连接被拒绝" looks at the web site, not at the proxy setting.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/text_operations.h"

namespace yj {

// The proxy as the user may read it: scheme, host and port as given, never a
// user name or password.
std::string ProxyDisplayName(std::string_view proxy);

// "代理服务器 <name>：<reason>" when `proxy` is not empty, else `reason`.
std::string ProxyFailureReason(std::string_view proxy, const std::string& reason);

// Why `proxy` cannot be a proxy address (UTF-8); nothing when it can: a host,
// an optional port, and a scheme (when given) that libcurl speaks to proxies.
std::optional<std::string> ProxyAddressProblem(std::string_view proxy);

}  // namespace yj
