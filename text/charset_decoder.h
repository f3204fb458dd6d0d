// Any character set iconv knows, decoded to UTF-8. The conversion lives in
// codepage.cpp beside the other iconv conversions, which it shares.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yj {

// What a byte that begins no character of the set becomes: empty for U+FFFD.
using MalformedByte = std::string_view (*)(unsigned char byte);

// `bytes` in the character set iconv knows as `charset`, as UTF-8. A byte that
// begins no character becomes what `malformedByte` gives for it (U+FFFD by
// default) and decoding goes on with the next byte; a sequence cut off at the
// end is one U+FFFD. Zero bytes pass. Empty when iconv has no such set.
std::optional<std::string> CharsetToUtf8(std::string_view bytes, const std::string& charset,
                                         MalformedByte malformedByte = nullptr);

}  // namespace yj
