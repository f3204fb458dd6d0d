/*
 * Converts UTF-8 to UTF-16 and lays out each code unit as two bytes, low byte first: U+00E9
 * becomes E9 00.
 */
#include "net/web/code_page.h"

#include "text/codepage.h"

namespace yj {

std::string Utf8ToUtf16(const std::string& utf8) {
  const std::u16string units = Utf8ToUtf16Units(utf8);
  std::string bytes(units.size() * 2, '\0');
  for (size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  return bytes;
}

}  // namespace yj
