// UTF-8 as UTF-16 code units, on counted buffers.
#pragma once

#include "text/text_operations.h"

namespace yj {

// UTF-16 code units, two bytes each, low byte first. Malformed UTF-8 becomes U+FFFD.
std::string Utf8ToUtf16(const std::string& utf8);

}  // namespace yj
