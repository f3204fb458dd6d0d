// Conversions between UTF-8, UTF-16 and the GBK code page (936).
//
// No conversion ever stops on bad input: malformed UTF-8 becomes U+FFFD, a
// malformed GBK sequence becomes U+FFFD, a character that code page 936 cannot
// hold becomes "?", and zero bytes pass. GBK bytes cross only as GbkBytes
// (text/gbk_bytes.h).
#pragma once

#include <string>
#include <string_view>

#include "text/gbk_bytes.h"

namespace yj {

// UTF-16 code units for the regular-expression engine.
std::u16string Utf8ToUtf16Units(std::string_view utf8);
std::string Utf16UnitsToUtf8(std::u16string_view utf16);

}  // namespace yj
