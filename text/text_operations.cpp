#include "text/text_operations.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace yj {
namespace {

unsigned char Fold(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + 32) : byte;
}

// Whether `part` stands at `index` of `subject`, a character boundary, and ends
// on one. Only single-byte characters are folded; the bytes of a multi-byte
// character compare exactly, and a part that would end inside a character of
// the subject does not stand there.
bool MatchesAt(std::string_view subject, size_t index, std::string_view part, bool ignoreCase) {
  if (subject.size() - index < part.size()) return false;
  for (size_t j = 0; j < part.size();) {
    const size_t length = CharLengthAt(subject, index + j);
    if (length > 1) {
      if (j + length > part.size() || subject.substr(index + j, length) != part.substr(j, length)) {
        return false;
      }
      j += length;
      continue;
    }
    const auto a = static_cast<unsigned char>(subject[index + j]);
    const auto b = static_cast<unsigned char>(part[j]);
    if (ignoreCase ? Fold(a) != Fold(b) : a != b) return false;
    ++j;
  }
  return true;
}

// 0-based index of the first character boundary at or after the 0-based `from`.
size_t BoundaryAtOrAfter(std::string_view text, size_t from) {
  size_t index = 0;
  while (index < from && index < text.size()) index += CharLengthAt(text, index);
  return index;
}

// 0-based index of the first occurrence at a boundary at or after boundary `from`.
// The first byte is compared before the whole part is tried: most characters of
// a page fail there. A byte of a multi-byte character is never a letter, so
// folding it is harmless.
size_t FindFromBoundary(std::string_view subject, std::string_view part, size_t from,
                        bool ignoreCase) {
  if (part.empty()) return from < subject.size() ? from : std::string_view::npos;
  const auto first = static_cast<unsigned char>(part[0]);
  const unsigned char wanted = ignoreCase ? Fold(first) : first;
  for (size_t index = from; index < subject.size();) {
    const auto byte = static_cast<unsigned char>(subject[index]);
    if ((ignoreCase ? Fold(byte) : byte) == wanted && MatchesAt(subject, index, part, ignoreCase)) {
      return index;
    }
    index += byte < 0x80 ? 1 : CharLengthAt(subject, index);
  }
  return std::string_view::npos;
}

bool IsSpaceAt(std::string_view text, size_t index) {
  return text[index] == ' ';
}

bool IsIdeographicSpaceAt(std::string_view text, size_t index) {
  return text.substr(index, kIdeographicSpace.size()) == kIdeographicSpace;
}

// Length of the space at `index` (1 or 3), or 0 when none stands there.
size_t SpaceLengthAt(std::string_view text, size_t index) {
  if (IsSpaceAt(text, index)) return 1;
  return IsIdeographicSpaceAt(text, index) ? kIdeographicSpace.size() : 0;
}

}  // namespace

std::string TextFromBytes(std::string_view bytes) {
  const size_t zero = bytes.find('\0');
  return std::string(zero == std::string_view::npos ? bytes : bytes.substr(0, zero));
}

long FindText(std::string_view subject, std::string_view part, long start, bool ignoreCase) {
  const size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
  if (from >= subject.size()) return -1;
  if (part.empty()) return 1;
  const size_t found =
      FindFromBoundary(subject, part, BoundaryAtOrAfter(subject, from), ignoreCase);
  return found == std::string_view::npos ? -1 : static_cast<long>(found + 1);
}

std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        long start, std::optional<long> limit, bool ignoreCase) {
  const size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
  if (text.empty() || find.empty() || from >= text.size()) return std::string(text);
  long remaining = limit.value_or(-1);
  if (remaining == 0) return std::string(text);

  std::string result;
  result.reserve(text.size());
  size_t index = BoundaryAtOrAfter(text, from);
  size_t copied = 0;  // text before this has been copied to the result
  while (index < text.size() && remaining != 0) {
    const size_t found = FindFromBoundary(text, find, index, ignoreCase);
    if (found == std::string_view::npos) break;
    result.append(text.substr(copied, found - copied));
    result.append(replacement);
    index = copied = found + find.size();
    if (remaining > 0) --remaining;
  }
  result.append(text.substr(copied));
  return result;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  if (separator.empty()) {
    items.emplace_back(text);
    return items;
  }
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t found = FindFromBoundary(text, separator, begin, false);
    if (found == std::string_view::npos) {
      items.emplace_back(text.substr(begin));
      return items;
    }
    items.emplace_back(text.substr(begin, found - begin));
    begin = found + separator.size();
  }
  return items;  // a trailing separator leaves no empty last item
}

std::string TrimSpaces(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t space = SpaceLengthAt(text, begin);
    if (space == 0) break;
    begin += space;
  }
  // Walk forward by characters to find the end of the last one that is no space.
  size_t end = begin;
  for (size_t index = begin; index < text.size();) {
    const size_t space = SpaceLengthAt(text, index);
    index += space != 0 ? space : CharLengthAt(text, index);
    if (space == 0) end = index;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string RemoveSpaces(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t index = 0; index < text.size();) {
    const size_t space = SpaceLengthAt(text, index);
    if (space != 0) {
      index += space;
      continue;
    }
    const size_t length = CharLengthAt(text, index);
    result.append(text.substr(index, length));
    index += length;
  }
  return result;
}

std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (size_t index = 0; index < result.size();) {
    const size_t length = CharLengthAt(result, index);
    if (length == 1)
      result[index] = static_cast<char>(Fold(static_cast<unsigned char>(result[index])));
    index += length;
  }
  return result;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && MatchesAt(a, 0, b, true);
}

namespace {

// The ASCII character that a full-width form stands for in a number (digits
// U+FF10..U+FF19, plus U+FF0B, minus U+FF0D, the ideographic space), else 0.
int FullWidthCounterpart(std::string_view character) {
  if (character == kIdeographicSpace) return ' ';
  if (character.size() != 3 || character[0] != '\xEF') return 0;
  const auto second = static_cast<unsigned char>(character[1]);
  const auto third = static_cast<unsigned char>(character[2]);
  if (second != 0xBC) return 0;
  if (third >= 0x90 && third <= 0x99) return '0' + (third - 0x90);
  if (third == 0x8B) return '+';
  if (third == 0x8D) return '-';
  return 0;
}

}  // namespace

int64_t TextToInteger(std::string_view text) {
  auto next = [&](size_t& index) -> int {
    if (index >= text.size()) return -1;
    const size_t length = CharLengthAt(text, index);
    const std::string_view character = text.substr(index, length);
    index += length;
    if (length == 1) return static_cast<unsigned char>(character[0]);
    const int counterpart = FullWidthCounterpart(character);
    return counterpart != 0 ? counterpart : 0x100;  // any other character ends the number
  };
  size_t index = 0;
  int c = next(index);
  while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
    c = next(index);
  }
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = next(index);
  }
  uint64_t magnitude = 0;
  const uint64_t cap = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  while (c >= '0' && c <= '9') {
    magnitude =
        magnitude > cap / 10 ? cap : std::min(cap, magnitude * 10 + static_cast<uint64_t>(c - '0'));
    c = next(index);
  }
  if (negative) {
    return magnitude >= cap ? std::numeric_limits<int64_t>::min()
                            : -static_cast<int64_t>(magnitude);
  }
  return magnitude >= cap ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
}

std::string IntegerToText(int64_t value) {
  return std::to_string(value);
}

std::string RealToText(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.13G", value);
  std::string text(buffer);
  return text == "-0" ? std::string("0") : text;
}

}  // namespace yj
