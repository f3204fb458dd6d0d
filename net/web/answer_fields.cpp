/*
 * Parses the head of an HTTP answer: NextLine walks the text line by line, ReadStatusLine fills
 * the status and reason, and the remaining lines become name and value pairs kept in arrival
 * order, which Field and Fields search by name without regard to case. ParseLength and
 * ParseContentRange turn single values into numbers and reject anything outside their strict
 * forms.
 */
#include "net/web/answer_fields.h"

#include "text/gbk_text.h"

namespace yj {
namespace {

// Only spaces and tabs count as blanks; a CR is removed by NextLine.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Cuts the next line (without its CR LF or LF) off the front of `text`.
std::string_view NextLine(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // A last line without LF empties the input, which ends the caller's loop.
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  // Strips the CR of a CR LF ending, e.g. "Date: x\r" becomes "Date: x".
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void ReadStatusLine(std::string_view line, AnswerFields& answer) {
  if (!line.starts_with("HTTP/")) return;
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return;
  std::string_view rest = line.substr(space + 1);
  const size_t end = rest.find(' ');
  const std::string_view code = rest.substr(0, end);
  // Exactly three digits: "HTTP/1.1 206 Partial Content" gives 206 and "Partial Content"; any
  // other shape leaves status 0.
  if (code.size() != 3) return;
  int status = 0;
  for (const char c : code) {
    if (c < '0' || c > '9') return;
    status = status * 10 + (c - '0');
  }
  answer.status = status;
  // "HTTP/1.1 200" without a reason leaves the phrase empty.
  if (end != std::string_view::npos) answer.reasonPhrase = TrimBlanks(rest.substr(end + 1));
}

}  // namespace

std::optional<std::string_view> AnswerFields::Field(std::string_view name) const {
  for (const auto& [fieldName, value] : fields) {
    // First match in arrival order, so a repeated field reports its first value.
    if (EqualsIgnoringCase(fieldName, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string_view> AnswerFields::Fields(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const auto& [fieldName, value] : fields) {
    if (EqualsIgnoringCase(fieldName, name)) values.push_back(value);
  }
  return values;
}

AnswerFields ParseAnswerFields(std::string_view head) {
  AnswerFields answer;
  // The first line is always used up as the status line, even when it is not one.
  ReadStatusLine(NextLine(head), answer);
  while (!head.empty()) {
    const std::string_view line = NextLine(head);
    // A blank line ends the head; what follows it is not read.
    if (line.empty()) break;
    if (line.front() == ' ' || line.front() == '\t') {
      // A continuation before any field has nothing to join and is dropped; otherwise it is added
      // after one space, e.g. "Via: a" and "\t b" give "a b".
      if (!answer.fields.empty()) {
        std::string& value = answer.fields.back().second;
        value += ' ';
        value += TrimBlanks(line);
      }
      continue;
    }
    const size_t colon = line.find(':');
    // Lines without ":" or with an empty name are skipped.
    if (colon == std::string_view::npos || colon == 0) continue;
    answer.fields.emplace_back(std::string(TrimBlanks(line.substr(0, colon))),
                               std::string(TrimBlanks(line.substr(colon + 1))));
  }
  return answer;
}

std::optional<int64_t> ParseLength(std::string_view value) {
  value = TrimBlanks(value);
  // At most 18 digits, and 999999999999999999 stays below 2^63, so the sum cannot overflow; "+5",
  // "-1" and "1e3" are refused.
  if (value.empty() || value.size() > 18) return std::nullopt;
  int64_t length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + (c - '0');
  }
  return length;
}

std::optional<ContentRange> ParseContentRange(std::string_view value) {
  value = TrimBlanks(value);
  // The unit must be bytes; "bytes 0-99/1000" gives 0, 99 and 1000.
  if (value.size() < 6 || !EqualsIgnoringCase(value.substr(0, 6), "bytes ")) return std::nullopt;
  value = TrimBlanks(value.substr(6));
  const size_t slash = value.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  ContentRange range;
  const std::string_view span = TrimBlanks(value.substr(0, slash));
  const std::string_view total = TrimBlanks(value.substr(slash + 1));
  if (total != "*") {
    const auto number = ParseLength(total);
    if (!number) return std::nullopt;
    range.total = *number;
  }
  if (span != "*") {
    const size_t dash = span.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto first = ParseLength(span.substr(0, dash));
    const auto last = ParseLength(span.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    // The last byte must lie inside a known total, so "bytes 0-1000/1000" is refused, as "bytes
    // 5-4/10" is above.
    if (range.total >= 0 && *last >= range.total) return std::nullopt;
    range.first = *first;
    range.last = *last;
  } else if (range.total < 0) {
    return std::nullopt;
  }
  return range;
}

}  // namespace yj
