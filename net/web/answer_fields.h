// The head of an HTTP answer read as fields: the status line, then "Name: value"
// lines whose names are compared without regard to letter case and only at the
// start of a line, so "Content-Location" is never "Location" and
// "X-Content-Length" never "Content-Length".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yj {

struct AnswerFields {
  int status = 0;  // 0 when the first line is no HTTP status line
  std::string reasonPhrase;
  std::vector<std::pair<std::string, std::string>> fields;  // name as sent, value trimmed

  // The value of the first field called `name`; nothing when there is none.
  std::optional<std::string_view> Field(std::string_view name) const;
  // Every value of the fields called `name`, in order.
  std::vector<std::string_view> Fields(std::string_view name) const;
};

// `head`: the status line and header lines, each ended by CR LF or LF; a blank
// line ends it. A line starting with a blank continues the field before it.
AnswerFields ParseAnswerFields(std::string_view head);

// A Content-Length value: decimal digits only, fitting 63 bits.
std::optional<int64_t> ParseLength(std::string_view value);

struct ContentRange {
  int64_t first = -1;  // -1 for "bytes */<total>"
  int64_t last = -1;
  int64_t total = -1;  // -1 for "<first>-<last>/*"
};
// "bytes <first>-<last>/<total>" or "bytes */<total>".
std::optional<ContentRange> ParseContentRange(std::string_view value);

}  // namespace yj
