// Bytes in the GBK code page (936): the summary file's content, and only that.
//
// Everything else that is text is a std::string holding UTF-8. GBK bytes have
// a type of their own so that a page text or a label can never be written
// where GBK is due, nor GBK shown where UTF-8 is: the two meet only through
// the conversions below.
#pragma once

#include <string>
#include <string_view>

namespace yj {

struct GbkBytes {
  std::string bytes;
  friend bool operator==(const GbkBytes&, const GbkBytes&) = default;
};

// Every GBK character has a Unicode form; a malformed byte becomes U+FFFD.
std::string ToUtf8(const GbkBytes& gbk);

// What GBK cannot hold (an emoji) becomes "?", malformed UTF-8 too; a letter
// followed by a combining tone mark becomes the precomposed pinyin letter
// where the code page has one.
GbkBytes ToGbk(std::string_view utf8);

}  // namespace yj
