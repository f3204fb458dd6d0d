// The head of an HTTP answer, parsed once: status line and header fields.
//
// Field names are compared case-blind and only at the start of a header line,
// with optional blanks after the colon, as HTTP says; nothing is found by a
// text search inside other fields ("X-Content-Length" is not Content-Length).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yj {

struct HeaderField {
  std::string name;   // as sent
  std::string value;  // blanks at either end trimmed
};

struct AnswerHead {
  int versionMajor = 0;  // 1 for "HTTP/1.x", 2 for "HTTP/2"
  int versionMinor = 0;
  int status = 0;  // 0: the status line is no HTTP status line
  std::string reasonPhrase;
  std::vector<HeaderField> fields;

  // The value of the first field called `name` (case-blind); nothing when absent.
  std::optional<std::string_view> Field(std::string_view name) const;
  // Content-Length as a non-negative number; nothing when absent, negative,
  // not a number, or too large for 63 bits.
  std::optional<int64_t> ContentLength() const;
  bool IsChunked() const;  // Transfer-Encoding names chunked
  // "Content-Range: bytes <first>-<last>/<total>" (total -1 for "*") or
  // "bytes */<total>" (first and last -1); "bytes" may be left out. Nothing
  // when absent or when the numbers do not fit together.
  struct Range {
    int64_t first = -1, last = -1, total = -1;
  };
  std::optional<Range> ContentRange() const;
};

// Parses the bytes up to (not including) the blank line that ends the head.
// Never fails: a head that is no HTTP gives status 0.
AnswerHead ParseAnswerHead(std::string_view head);

}  // namespace yj
