#include "net/download/answer_head.h"

#include <cstdint>

#include "text/text_operations.h"

namespace yj {
namespace {

// `text` without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A whole run of ASCII digits that fits in 63 bits; nothing for anything else
// (a sign, a blank inside, an empty text, an overflow).
std::optional<int64_t> ReadCount(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    const int digit = c - '0';
    if (value > (INT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The next line of `rest` (without its CR LF, or a lone LF) and what follows it.
std::string_view TakeLine(std::string_view& rest) {
  const size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// "HTTP/<digit>.<digit> <three digits>[ <phrase>]", or "HTTP/<digit> ..." as
// HTTP/2 and HTTP/3 answers are written (minor version 0).
void ParseStatusLine(std::string_view line, AnswerHead& head) {
  constexpr std::string_view kPrefix = "HTTP/";
  if (line.size() < 6 || line.substr(0, kPrefix.size()) != kPrefix || !IsDigit(line[5])) return;
  const int major = line[5] - '0';
  int minor = 0;
  std::string_view rest = line.substr(6);
  if (rest.size() >= 2 && rest[0] == '.' && IsDigit(rest[1])) {
    minor = rest[1] - '0';
    rest.remove_prefix(2);
  }
  if (rest.size() < 4 || rest[0] != ' ') return;
  if (!IsDigit(rest[1]) || !IsDigit(rest[2]) || !IsDigit(rest[3])) return;
  if (rest.size() > 4 && rest[4] != ' ') return;
  const int status = (rest[1] - '0') * 100 + (rest[2] - '0') * 10 + (rest[3] - '0');
  if (status < 100) return;  // no HTTP status is below 100: the line is no status line
  head.versionMajor = major;
  head.versionMinor = minor;
  head.status = status;
  if (rest.size() > 5) head.reasonPhrase = std::string(TrimBlanks(rest.substr(5)));
}

}  // namespace

std::optional<std::string_view> AnswerHead::Field(std::string_view name) const {
  for (const HeaderField& field : fields) {
    if (EqualsIgnoringCase(field.name, name)) return std::string_view(field.value);
  }
  return std::nullopt;
}

std::optional<int64_t> AnswerHead::ContentLength() const {
  // Two Content-Length fields that disagree leave the length unknown.
  std::optional<int64_t> length;
  for (const HeaderField& field : fields) {
    if (!EqualsIgnoringCase(field.name, "Content-Length")) continue;
    const std::optional<int64_t> value = ReadCount(field.value);
    if (!value || (length && *length != *value)) return std::nullopt;
    length = value;
  }
  return length;
}

bool AnswerHead::IsChunked() const {
  const std::optional<std::string_view> coding = Field("Transfer-Encoding");
  if (!coding) return false;
  // A field value is bytes, not GBK text: a stray high byte must not hide the name.
  constexpr std::string_view kChunked = "chunked";
  for (size_t at = 0; at + kChunked.size() <= coding->size(); ++at) {
    if (EqualsIgnoringCase(coding->substr(at, kChunked.size()), kChunked)) return true;
  }
  return false;
}

std::optional<AnswerHead::Range> AnswerHead::ContentRange() const {
  std::optional<std::string_view> value = Field("Content-Range");
  if (!value) return std::nullopt;
  std::string_view rest = *value;
  if (rest.size() >= 5 && EqualsIgnoringCase(rest.substr(0, 5), "bytes")) {
    rest = TrimBlanks(rest.substr(5));
  }
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view span = TrimBlanks(rest.substr(0, slash));
  const std::string_view size = TrimBlanks(rest.substr(slash + 1));

  Range range;
  if (size != "*") {
    const std::optional<int64_t> total = ReadCount(size);
    if (!total) return std::nullopt;
    range.total = *total;
  }
  if (span == "*") return range.total < 0 ? std::nullopt : std::optional<Range>(range);
  const size_t dash = span.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::optional<int64_t> first = ReadCount(span.substr(0, dash));
  const std::optional<int64_t> last = ReadCount(span.substr(dash + 1));
  if (!first || !last || *first > *last) return std::nullopt;
  if (range.total >= 0 && *last >= range.total) return std::nullopt;
  range.first = *first;
  range.last = *last;
  return range;
}

AnswerHead ParseAnswerHead(std::string_view head) {
  AnswerHead parsed;
  std::string_view rest = head;
  ParseStatusLine(TakeLine(rest), parsed);
  while (!rest.empty()) {
    const std::string_view line = TakeLine(rest);
    // A line starting with a blank continues the one before (obsolete folding);
    // it never starts a field of its own.
    if (line.empty() || line.front() == ' ' || line.front() == '\t') continue;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    const std::string_view name = line.substr(0, colon);
    if (name.find_first_of(" \t") != std::string_view::npos) continue;
    parsed.fields.push_back({std::string(name), std::string(TrimBlanks(line.substr(colon + 1)))});
  }
  return parsed;
}

}  // namespace yj
