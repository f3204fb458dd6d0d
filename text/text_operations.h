// Operations on the program's texts: Unicode held as UTF-8.
//
// A character is a well-formed UTF-8 sequence; a byte that begins none (a stray
// continuation byte, a cut sequence) is a character of its own, so a broken
// text is still walked to its end. Positions count bytes from 1 and a failed
// search yields -1. Searches try a match only where a character begins, and
// letter case is folded for the ASCII letters only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf8_check.h"

namespace yj {

// The ideographic space U+3000, which trimming removes like the ASCII space.
inline constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// Length in bytes (1 to 4) of the character that begins at 0-based `index`,
// which must lie inside `text`. Every walk over a text steps with this.
inline size_t CharLengthAt(std::string_view text, size_t index) {
  const size_t length = Utf8CharLength(text, index);
  return length == 0 ? 1 : length;
}

// The bytes of `bytes` up to its first zero byte (all of them when there is none).
std::string TextFromBytes(std::string_view bytes);

// 1-based position of the first occurrence of `part` that begins at a character
// boundary at or after `start` (1 or less: the beginning), or -1. An empty part is
// found at 1 whenever the searched stretch is not empty.
long FindText(std::string_view subject, std::string_view part, long start = 1,
              bool ignoreCase = false);

inline bool ContainsText(std::string_view subject, std::string_view part, bool ignoreCase = false) {
  return FindText(subject, part, 1, ignoreCase) != -1;
}

// Replaces occurrences of `find` from `start` on, left to right, never
// overlapping and never rescanning a replacement. `limit` caps the number of
// replacements (0: none, negative or absent: no limit).
std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        long start = 1, std::optional<long> limit = std::nullopt,
                        bool ignoreCase = false);

// Splits at `separator`: empty items between two separators and before a leading
// one are kept, an empty item after a trailing separator is dropped, and an empty
// text gives no items.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// Removes ASCII spaces and ideographic spaces (U+3000) at both ends; nothing else.
std::string TrimSpaces(std::string_view text);
// Removes every ASCII space and ideographic space.
std::string RemoveSpaces(std::string_view text);

// Lower-cases the ASCII letters A to Z; every other character passes.
std::string LowerAscii(std::string_view text);
// Equal texts once the ASCII letters are folded (header names, "https", "bytes").
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Skips leading white space, takes an optional sign and the decimal digits up to
// the first other character (full-width digits and signs count as ASCII ones).
// No digits give 0; values beyond the 64-bit range are clamped.
int64_t TextToInteger(std::string_view text);

std::string IntegerToText(int64_t value);
// At most 13 significant digits, no trailing zeros or decimal point (2.0 gives "2").
std::string RealToText(double value);

}  // namespace yj
