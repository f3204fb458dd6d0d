// The UTF-8 text operations and the code-page conversions on arbitrary bytes:
// nothing reads out of bounds, results stay within their texts, the operations
// agree with a plain reference where one is simple, and the conversions round
// trip where they must.
#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "text/codepage.h"
#include "text/text_helpers.h"
#include "text/text_operations.h"
#include "text/utf8_check.h"

namespace {

using std::string;

// 0-based offsets where characters begin, and the text's length at the end.
std::vector<bool> Boundaries(std::string_view text) {
  std::vector<bool> boundary(text.size() + 1, false);
  for (size_t i = 0; i < text.size(); i += yj::CharLengthAt(text, i)) boundary[i] = true;
  boundary[text.size()] = true;
  return boundary;
}

// FindText written the plain way: the first boundary at or after `start` where
// the part stands and ends on a boundary.
long ReferenceFind(std::string_view subject, std::string_view part, long start) {
  const size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
  if (from >= subject.size()) return -1;
  if (part.empty()) return 1;
  const std::vector<bool> boundary = Boundaries(subject);
  for (size_t i = from; i + part.size() <= subject.size(); ++i) {
    if (boundary[i] && boundary[i + part.size()] && subject.substr(i, part.size()) == part) {
      return static_cast<long>(i + 1);
    }
  }
  return -1;
}

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += yj::CharLengthAt(text, i)) ++count;
  return count;
}

bool StartsWith(std::string_view text, std::string_view part) {
  return text.substr(0, part.size()) == part;
}

bool EndsWith(std::string_view text, std::string_view part) {
  return text.size() >= part.size() && text.substr(text.size() - part.size()) == part;
}

void CheckSearches(const std::string& subject, const std::string& part,
                   const std::string& replacement, long start, std::optional<long> limit,
                   bool ignoreCase) {
  const long found = yj::FindText(subject, part, start, false);
  FUZZ_CHECK(found == ReferenceFind(subject, part, start));
  // Ignoring case is searching the lower-cased texts exactly.
  FUZZ_CHECK(yj::FindText(subject, part, start, true) ==
             yj::FindText(yj::LowerAscii(subject), yj::LowerAscii(part), start, false));

  const std::string replaced =
      yj::ReplaceText(subject, part, replacement, start, limit, ignoreCase);
  const size_t untouched =
      start <= 1 ? 0 : std::min(subject.size(), static_cast<size_t>(start - 1));
  FUZZ_CHECK(replaced.compare(0, untouched, subject, 0, untouched) == 0);
  FUZZ_CHECK(yj::ReplaceText(subject, part, part, start, limit, false) == subject);
  if (limit == 0) FUZZ_CHECK(replaced == subject);
  if (!part.empty() && !limit && found == -1) FUZZ_CHECK(replaced == subject || ignoreCase);

  const std::vector<std::string> items = yj::SplitText(subject, part);
  if (subject.empty()) FUZZ_CHECK(items.empty());
  std::string joined;
  for (size_t i = 0; i < items.size(); ++i) joined += (i == 0 ? "" : part) + items[i];
  FUZZ_CHECK(joined == subject || joined + part == subject);

  const std::string between = yj::TextBetween(subject, part, replacement, start, !ignoreCase);
  FUZZ_CHECK(between.size() <= subject.size());
  if (!between.empty()) FUZZ_CHECK(subject.find(between) != std::string::npos);
  const std::string many = yj::ReplaceMany(subject, limit, start, !ignoreCase, part, replacement,
                                           replacement, part, "<br>", " ");
  if (limit == 0) FUZZ_CHECK(many == subject);
}

void CheckSpacesAndCase(const std::string& text) {
  const std::string trimmed = yj::TrimSpaces(text);
  FUZZ_CHECK(text.find(trimmed) != std::string::npos);
  FUZZ_CHECK(yj::TrimSpaces(trimmed) == trimmed);
  FUZZ_CHECK(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
  // The bytes of an ideographic space are always a character of their own.
  FUZZ_CHECK(!StartsWith(trimmed, yj::kIdeographicSpace));
  FUZZ_CHECK(!EndsWith(trimmed, yj::kIdeographicSpace));
  const std::string removed = yj::RemoveSpaces(text);
  // A space byte is never part of a character. (Removing spaces again may find
  // more: a cut E3 80 and a stray 80 that a space kept apart become an
  // ideographic space.)
  FUZZ_CHECK(removed.find(' ') == std::string::npos);
  const std::string lower = yj::LowerAscii(text);
  FUZZ_CHECK(lower.size() == text.size());
  FUZZ_CHECK(yj::EqualsIgnoringCase(text, lower));
  FUZZ_CHECK(Boundaries(lower) == Boundaries(text));
  (void)yj::TextToInteger(text);
  FUZZ_CHECK(yj::TextFromBytes(text).find('\0') == std::string::npos);
}

void CheckConversions(const std::string& bytes) {
  // As GBK: one character out per character in (every GBK character is one or
  // two bytes and one Unicode character), always well formed, and once through
  // the code page a text comes back unchanged.
  const std::string fromGbk = yj::ToUtf8(yj::GbkBytes{bytes});
  FUZZ_CHECK(yj::IsValidUtf8(fromGbk));
  const size_t characters = CharacterCount(fromGbk);
  FUZZ_CHECK(characters <= bytes.size() && 2 * characters >= bytes.size());
  const yj::GbkBytes gbk = yj::ToGbk(fromGbk);
  FUZZ_CHECK(yj::ToGbk(yj::ToUtf8(gbk)) == gbk);

  // As UTF-8: what comes out is well formed and converts back to the same units.
  const std::u16string fromUtf8 = yj::Utf8ToUtf16Units(bytes);
  FUZZ_CHECK(fromUtf8.size() <= bytes.size());
  const std::string utf8 = yj::Utf16UnitsToUtf8(fromUtf8);
  FUZZ_CHECK(yj::IsValidUtf8(utf8));
  FUZZ_CHECK(yj::Utf8ToUtf16Units(utf8) == fromUtf8);
  FUZZ_CHECK(yj::Utf16UnitsToUtf8(yj::Utf8ToUtf16Units(utf8)) == utf8);
  // Well-formed text passes the round trip through UTF-16 untouched.
  if (yj::IsValidUtf8(bytes)) FUZZ_CHECK(utf8 == bytes);
  const yj::GbkBytes viaGbk = yj::ToGbk(bytes);
  FUZZ_CHECK(viaGbk.bytes.size() <= 2 * bytes.size());
  FUZZ_CHECK(yj::ToGbk(yj::ToUtf8(viaGbk)) == viaGbk);

  // As UTF-16 units (pairs of bytes, low first): lone surrogates included.
  std::u16string raw(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < raw.size(); ++i) {
    raw[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  const std::string rawUtf8 = yj::Utf16UnitsToUtf8(raw);
  FUZZ_CHECK(yj::IsValidUtf8(rawUtf8));
  FUZZ_CHECK(yj::Utf16UnitsToUtf8(yj::Utf8ToUtf16Units(rawUtf8)) == rawUtf8);
  (void)yj::ToGbk(rawUtf8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const long start = input.ConsumeIntegralInRange<long>(-2, 70);
  const bool ignoreCase = input.ConsumeBool();
  std::optional<long> limit;
  if (input.ConsumeBool()) limit = input.ConsumeIntegralInRange<long>(-1, 3);
  const std::string part = input.ConsumeRandomLengthString(32);
  const std::string replacement = input.ConsumeRandomLengthString(32);
  const std::string subject = input.ConsumeRemainingBytesAsString();

  CheckSearches(subject, part, replacement, start, limit, ignoreCase);
  CheckSpacesAndCase(subject);
  CheckConversions(subject);
  return 0;
}
