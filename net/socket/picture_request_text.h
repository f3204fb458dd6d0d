// The two request texts of the picture download, byte for byte as servers of
// the picture site have always seen them.
#pragma once

#include <cstdint>

#include "net/socket/http_address.h"
#include "text/gbk_text.h"

namespace yj {

// A fresh GET: Accept, Accept-Language, Host, "Connection: Keep-Alive", an
// optional Cookie line, and three CR LF pairs at the end.
Text FreshRequestText(const HttpAddress& address, const Text& cookie);

// A GET for the bytes from `offset` on: Host, Accept, User-Agent, Range, Pragma,
// Cache-Control and "Connection: close"; the Cookie line, when sent, follows
// the Connection line and adds one more CR LF pair.
Text ResumeRequestText(const HttpAddress& address, const Text& cookie, int64_t offset);

}  // namespace yj
