// Walking UTF-8 text one character at a time, so that what is written out as
// JSON or HTML is always valid UTF-8 whatever the bytes were.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yj {

// The length (1 to 4) of the well-formed UTF-8 character at `index` of `text`,
// or 0 when the bytes there are no well-formed character (a stray continuation
// byte, an overlong form, a surrogate, a cut sequence).
size_t Utf8CharLength(std::string_view text, size_t index);

// Whether every byte of `text` belongs to a well-formed character.
bool IsValidUtf8(std::string_view text);

// The replacement character U+FFFD in UTF-8, written for each malformed byte.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// `text` with every malformed byte replaced by U+FFFD, multi-byte characters
// copied, and every ASCII character handed to `escape(character, output)`,
// which appends it in the form the output needs.
template <typename EscapeAscii>
std::string EscapeUtf8(std::string_view text, EscapeAscii escape) {
  std::string output;
  output.reserve(text.size() + 2);
  for (size_t index = 0; index < text.size();) {
    const size_t length = Utf8CharLength(text, index);
    if (length == 0) {
      output += kReplacementCharacter;
      ++index;
    } else if (length == 1) {
      escape(text[index], output);
      ++index;
    } else {
      output.append(text.substr(index, length));
      index += length;
    }
  }
  return output;
}

}  // namespace yj
