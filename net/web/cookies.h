// Keeping a caller's cookie text up to date with the cookies an answer set.
#pragma once

#include <vector>

#include "text/text_operations.h"

namespace yj {

// Replaces `cookies` with the answer's pairs followed by the old pairs whose
// names the answer did not set, pairs ending "=deleted" and exact duplicates
// removed, joined by "; ". `returnedCookies` loses its spaces. Returns the merge.
std::string MergeCookies(std::string& cookies, std::string& returnedCookies);

// The name of a name=value item: the text before its first "=", trimmed.
std::string CookieName(std::string_view item);
bool HasCookieName(const std::vector<std::string>& items, std::string_view name);
// Splits at `separator`, drops items equal to an earlier one, joins the rest.
std::string UniqueJoin(std::string_view text, std::string_view separator);
// 1-based index of the first element equal to `text`, or -1.
long IndexOfText(const std::vector<std::string>& list, std::string_view text);

}  // namespace yj
