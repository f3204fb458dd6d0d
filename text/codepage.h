// Conversions between the program's GBK texts (code page 936) and Unicode.
//
// Used at the edges only: UTF-16 for the regular-expression engine and the
// window, UTF-8 for file names and the terminal. No conversion ever stops on bad
// input: malformed UTF-8 becomes U+FFFD, a malformed GBK sequence becomes U+FFFD,
// a character that code page 936 cannot hold becomes "?", and zero bytes pass.
#pragma once

#include <string>
#include <string_view>

#include "text/text_operations.h"

namespace yj {

std::u16string Utf8ToUtf16Units(std::string_view utf8);
std::string Utf16UnitsToUtf8(std::u16string_view utf16);

// A base letter followed by a combining mark is written as the precomposed
// character where code page 936 has one (pinyin vowels with tone marks).
std::string Utf16UnitsToGbk(std::u16string_view utf16);
std::u16string GbkToUtf16Units(std::string_view gbk);

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbkText(std::string_view utf8);

}  // namespace yj
