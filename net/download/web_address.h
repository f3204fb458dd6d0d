// The one place where page and picture addresses are read, resolved and put
// into the form a request sends and a browser shows.
//
// Input is UTF-8 text as typed or as a page gives it. The result is printable
// ASCII: every byte outside it, the space and the signs " < > ` { } become
// percent-encoded UTF-8 ("图" -> "%E5%9B%BE"), an existing
// "%XX" stays as it is, the fragment ("#...") is dropped, "." and ".." path
// segments are resolved, scheme and host are lower-cased, a host with
// non-ASCII characters takes its IDNA ("xn--") form, a default port is left
// out, and an address without scheme is taken as http. An address that cannot
// be read as http or https gives an empty text.
//
// Both functions are idempotent on their results: EncodeAddress(e) == e and
// ResolveAddress(e, e) == e for every non-empty result e.
#pragma once

#include <string>
#include <string_view>

namespace yj {

std::string EncodeAddress(std::string_view address);

// `reference` as a page gives it ("p/1.jpg", "/p/1.jpg", "../p.jpg",
// "//host/p.jpg", "?q", or a whole address) read against `base`, the page's
// final address; empty when either cannot be read.
std::string ResolveAddress(std::string_view base, std::string_view reference);

}  // namespace yj
