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

std::string Utf8ToGbk(const std::string& utf8) {
  const std::string wide = Utf8ToUtf16(utf8);
  std::u16string units(wide.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(wide[2 * i]) |
                                     (static_cast<unsigned char>(wide[2 * i + 1]) << 8));
  }
  return ToGbk(Utf16UnitsToUtf8(units)).bytes;
}

}  // namespace yj
