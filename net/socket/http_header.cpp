/*
 * Finds a field's value by walking the head line by line from the first CR LF, comparing trimmed
 * names without letter case.
 */
#include "net/socket/http_header.h"

#include "text/gbk_text.h"

namespace yj {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<std::string_view> HeaderFieldValue(std::string_view head, std::string_view name) {
  // Starting at the first CR LF skips the request or status line; a head without any CR LF yields
  // nothing.
  size_t lineStart = head.find("\r\n");
  while (lineStart != std::string_view::npos) {
    lineStart += 2;
    const size_t lineEnd = head.find("\r\n", lineStart);
    const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos &&
        EqualsIgnoringCase(TrimBlanks(line.substr(0, colon)), name)) {
      return TrimBlanks(line.substr(colon + 1));
    }
    // On the last line lineEnd is npos, so substr took the rest of the head and this ends the
    // loop.
    lineStart = lineEnd;
  }
  return std::nullopt;
}

}  // namespace yj
