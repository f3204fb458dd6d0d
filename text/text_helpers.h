// Cutting a value out from between two markers, and several replacements in one call.
#pragma once

#include <optional>

#include "text/text_operations.h"

namespace yj {

// Every "#引号" (a way to write a double quote inside markers and patterns)
// replaced by a double quote.
std::string ResolveQuotePlaceholder(std::string_view text);

// The text between the first `startMarker` at or after `startPosition` and the
// first `endMarker` after it; empty when either is missing. "#引号" in a marker
// stands for a double quote. ASCII letters match regardless of case unless
// `caseSensitive`.
std::string TextBetween(std::string_view subject, std::string_view startMarker,
                        std::string_view endMarker, long startPosition = 0,
                        bool caseSensitive = false);

// Applies up to five find/replace pairs in order, each to the result of the one
// before. `count` absent: no limit; passed: at most that many replacements per
// pair (0: none). `startPosition` 0 counts as 1.
std::string ReplaceMany(std::string_view text, std::optional<long> count, long startPosition,
                        bool caseSensitive, std::string_view find1, std::string_view replace1,
                        std::string_view find2 = {}, std::string_view replace2 = {},
                        std::string_view find3 = {}, std::string_view replace3 = {},
                        std::string_view find4 = {}, std::string_view replace4 = {},
                        std::string_view find5 = {}, std::string_view replace5 = {});

}  // namespace yj
