// Walking UTF-8 text one character at a time, so that what is written out as
// JSON or HTML is always valid UTF-8 whatever the bytes were.
#pragma once

#include <cstddef>
#include <string_view>

namespace yj {

// The length (1 to 4) of the well-formed UTF-8 character at `index` of `text`,
// or 0 when the bytes there are no well-formed character (a stray continuation
// byte, an overlong form, a surrogate, a cut sequence).
size_t Utf8CharLength(std::string_view text, size_t index);

// The replacement character U+FFFD in UTF-8, written for each malformed byte.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace yj
