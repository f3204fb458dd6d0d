#include "text/character_references.h"

#include <libxml/HTMLparser.h>

#include <algorithm>

#include "text/charset_decoder.h"
#include "text/codepage.h"

namespace yj {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kBeyondUnicode = 0x110000;
// Longer than any name in the entity table; a longer run is no reference.
constexpr size_t kLongestName = 32;

struct Reference {
  size_t length = 0;  // bytes from the "&" on; 0 when no reference stands there
  char32_t codePoint = 0;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Utf8Of(char32_t codePoint) {
  std::u16string units;
  if (codePoint >= 0x10000) {
    const char32_t offset = codePoint - 0x10000;
    units = {static_cast<char16_t>(0xD800 + (offset >> 10)),
             static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
  } else {
    units = {static_cast<char16_t>(codePoint)};
  }
  return Utf16UnitsToUtf8(units);
}

// What a numeric reference to `value` stands for, by the rules browsers follow.
std::string NumericCharacter(char32_t value) {
  if (value == 0 || value >= kBeyondUnicode || (value >= 0xD800 && value <= 0xDFFF)) {
    return Utf8Of(kReplacementCharacter);
  }
  if (value >= 0x80 && value <= 0x9F) {
    // Pages meant the windows-1252 character of that byte; the five bytes
    // that code page leaves unassigned stay the control characters they name.
    const char byte = static_cast<char>(value);
    const std::optional<std::string> character = CharsetToUtf8({&byte, 1}, "WINDOWS-1252");
    if (character && *character != Utf8Of(kReplacementCharacter)) return *character;
  }
  return Utf8Of(value);
}

// "&#" digits [";"] or "&#x" hex digits [";"] at `at`.
Reference ReadNumeric(std::string_view text, size_t at) {
  size_t end = at + 2;
  const bool hex = end < text.size() && (text[end] == 'x' || text[end] == 'X');
  if (hex) ++end;
  const size_t digitsBegin = end;
  char32_t value = 0;
  for (; end < text.size(); ++end) {
    const int digit = hex ? HexValue(text[end]) : (IsDigit(text[end]) ? text[end] - '0' : -1);
    if (digit < 0) break;
    // Any value past Unicode's end is wrong alike; stop growing there.
    value = std::min<char32_t>(kBeyondUnicode, value * (hex ? 16 : 10) + digit);
  }
  if (end == digitsBegin) return {};
  if (end < text.size() && text[end] == ';') ++end;
  return {end - at, value};
}

// "&" name ";" at `at`, the name one the entity table holds.
Reference ReadNamed(std::string_view text, size_t at) {
  size_t end = at + 1;
  if (end >= text.size() || !IsLetter(text[end])) return {};
  while (end < text.size() && end - at <= kLongestName &&
         (IsLetter(text[end]) || IsDigit(text[end]))) {
    ++end;
  }
  if (end >= text.size() || text[end] != ';') return {};
  const std::string name(text.substr(at + 1, end - at - 1));
  const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
  if (entity == nullptr) return {};
  return {end + 1 - at, static_cast<char32_t>(entity->value)};
}

}  // namespace

std::string DecodeCharacterReferences(std::string_view utf8) {
  std::string decoded;
  decoded.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    const size_t ampersand = utf8.find('&', at);
    if (ampersand == std::string_view::npos) {
      decoded.append(utf8.substr(at));
      break;
    }
    decoded.append(utf8.substr(at, ampersand - at));
    const bool numeric = ampersand + 1 < utf8.size() && utf8[ampersand + 1] == '#';
    const Reference reference = numeric ? ReadNumeric(utf8, ampersand) : ReadNamed(utf8, ampersand);
    if (reference.length == 0) {
      decoded += '&';
      at = ampersand + 1;
      continue;
    }
    decoded += numeric ? NumericCharacter(reference.codePoint) : Utf8Of(reference.codePoint);
    at = ampersand + reference.length;
  }
  return decoded;
}

}  // namespace yj
