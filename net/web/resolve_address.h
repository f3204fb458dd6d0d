// Addresses as a browser reads them.
#pragma once

#include <string>
#include <string_view>

namespace yj {

// `reference` ("/p/1.jpg", "p/1.jpg", "//host/p.jpg", "?q", or a whole address)
// resolved against `base`, the page's final address; both are GBK text as the
// page gives them. The result is the address as it goes on the wire: GBK
// characters become percent-encoded UTF-8 ("图" -> "%E5%9B%BE"), ASCII stays
// as it was. Empty when either cannot be read as an address.
std::string ResolveAddress(std::string_view base, std::string_view reference);

}  // namespace yj
