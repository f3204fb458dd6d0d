// Addresses as a browser reads them.
#pragma once

#include <string>
#include <string_view>

namespace yj {

// `reference` ("/p/1.jpg", "p/1.jpg", "//host/p.jpg", "?q", or a whole address)
// resolved against `base`, the page's final address. Empty when either cannot
// be read as an address. Bytes outside ASCII pass through unchanged.
std::string ResolveAddress(std::string_view base, std::string_view reference);

}  // namespace yj
