/*
 * Decides whether a well-formed UTF-8 character begins at a byte and how long it is, checking each
 * byte against ranges that exclude overlong forms, surrogates and values past U+10FFFF.
 */
#include "text/utf8_check.h"

namespace yj {

size_t Utf8CharLength(std::string_view text, size_t index) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char first = byte(index);
  if (first < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;   // no overlong forms
    if (first == 0xED) high = 0x9F;  // no surrogates
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    // Continuation bytes 0x80 to 0xBF, the overlong leads 0xC0 and 0xC1, and 0xF5 and up start no
    // character.
    return 0;
  }
  // Checked first, so a sequence cut by the end of the text is never read past.
  if (index + length > text.size()) return 0;
  if (byte(index + 1) < low || byte(index + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if ((byte(index + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t index = 0; index < text.size();) {
    const size_t length = Utf8CharLength(text, index);
    if (length == 0) return false;
    index += length;
  }
  return true;
}

}  // namespace yj
