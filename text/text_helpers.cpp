/*
 * Cuts a value from between two markers and chains several replacements, both built on the 1-based
 * byte positions of FindText and ReplaceText; markers pass through the quote placeholder step
 * first.
 */
#include "text/text_helpers.h"

#include "text/codepage.h"

namespace yj {

std::string ResolveQuotePlaceholder(std::string_view text) {
  static constexpr std::string_view placeholder = "#引号";
  return ReplaceText(text, placeholder, "\"", 1, std::nullopt, false);
}

std::string TextBetween(std::string_view subject, std::string_view startMarker,
                        std::string_view endMarker, long startPosition, bool caseSensitive) {
  const std::string start = ResolveQuotePlaceholder(startMarker);
  const std::string end = ResolveQuotePlaceholder(endMarker);
  const bool ignoreCase = !caseSensitive;
  long a = FindText(subject, start, startPosition, ignoreCase);
  if (a == -1) return {};
  // a now points just past the start marker: in "x<b>y</b>" the marker is found at 2, a becomes 5,
  // the end marker is found at 6, and the 1-based a gives substr(4, 1), "y".
  a += static_cast<long>(start.size());
  const long b = FindText(subject, end, a, ignoreCase);
  if (b == -1 || b < a) return {};  // an empty end marker is "found" at 1, before the start
  return std::string(subject.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a)));
}

std::string ReplaceMany(std::string_view text, std::optional<long> count, long startPosition,
                        bool caseSensitive, std::string_view find1, std::string_view replace1,
                        std::string_view find2, std::string_view replace2, std::string_view find3,
                        std::string_view replace3, std::string_view find4,
                        std::string_view replace4, std::string_view find5,
                        std::string_view replace5) {
  const long start = startPosition == 0 ? 1 : startPosition;
  const std::string_view pairs[5][2] = {{find1, replace1},
                                        {find2, replace2},
                                        {find3, replace3},
                                        {find4, replace4},
                                        {find5, replace5}};
  std::string result(text);
  for (const auto& pair : pairs) {
    // An empty find would leave the text unchanged anyway; skipping it saves the copy.
    if (pair[0].empty()) continue;
    // Each pair sees the previous ones' output: with "a"→"b" then "b"→"c", an "a" ends as "c".
    result = ReplaceText(result, pair[0], pair[1], start, count, !caseSensitive);
  }
  return result;
}

}  // namespace yj
