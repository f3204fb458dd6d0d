// UTF-8 answers turned into the program's code page 936, on counted buffers.
#pragma once

#include "text/text_operations.h"

namespace yj {

// UTF-16 code units, two bytes each, low byte first. Malformed UTF-8 becomes U+FFFD.
std::string Utf8ToUtf16(const std::string& utf8);
// Code page 936 bytes; characters the code page lacks become "?", zero bytes pass.
std::string Utf8ToGbk(const std::string& utf8);

}  // namespace yj
