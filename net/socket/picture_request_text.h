// The two request texts of the picture download, byte for byte as servers of
// the picture site have always seen them.
#pragma once

#include <cstdint>

#include "net/socket/http_address.h"
#include "text/text_operations.h"

namespace yj {

// A fresh GET: Accept, Accept-Language, Host, "Connection: Keep-Alive", an
// optional Cookie line, and three CR LF pairs at the end.
std::string FreshRequestText(const HttpAddress& address, const std::string& cookie);

// A GET for the bytes from `offset` on: Host, Accept, User-Agent, Range, Pragma,
// Cache-Control and "Connection: close"; the Cookie line, when sent, follows
// the Connection line and adds one more CR LF pair.
std::string ResumeRequestText(const HttpAddress& address, const std::string& cookie,
                              int64_t offset);

}  // namespace yj
