// UTF-8 answers turned into the program's code page 936, on counted buffers.
#pragma once

#include "text/gbk_text.h"

namespace yj {

// UTF-16 code units, two bytes each, low byte first. Malformed UTF-8 becomes U+FFFD.
ByteBuffer Utf8ToUtf16(const ByteBuffer& utf8);
// Code page 936 bytes; characters the code page lacks become "?", zero bytes pass.
ByteBuffer Utf8ToGbk(const ByteBuffer& utf8);

}  // namespace yj
