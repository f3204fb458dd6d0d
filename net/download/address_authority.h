// The authority of an http or https address ("user@host:port") in the form a
// request sends: host lower-cased or in its IDNA ("xn--") form, the port in
// plain decimal and left out when it is the scheme's default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yj {

// Nothing when the authority names no usable host: empty, a character no host
// name holds, a malformed IPv6 literal, a label IDNA refuses, a port that is
// no number from 0 to 65535.
std::optional<std::string> NormalizeAuthority(std::string_view authority, int defaultPort);

}  // namespace yj
