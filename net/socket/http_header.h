// Reading one field out of the header block of an HTTP request or answer.
#pragma once

#include <optional>
#include <string_view>

namespace yj {

// The value of the first header line called `name` (letter case ignored), with
// spaces and tabs trimmed; nothing when there is no such line. `head` starts
// with the request or status line, whose text is never taken for a field.
std::optional<std::string_view> HeaderFieldValue(std::string_view head, std::string_view name);

// `text` without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace yj
