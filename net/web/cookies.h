// Keeping a caller's cookie text up to date with the cookies an answer set.
#pragma once

#include <vector>

#include "text/gbk_text.h"

namespace yj {

// Replaces `cookies` with the answer's pairs followed by the old pairs whose
// names the answer did not set, pairs ending "=deleted" and exact duplicates
// removed, joined by "; ". `returnedCookies` loses its spaces. Returns the merge.
Text MergeCookies(Text& cookies, Text& returnedCookies);

// The name of a name=value item: the text before its first "=", trimmed.
Text CookieName(std::string_view item);
bool HasCookieName(const std::vector<Text>& items, std::string_view name);
// Splits at `separator`, drops items equal to an earlier one, joins the rest.
Text UniqueJoin(std::string_view text, std::string_view separator);
// 1-based index of the first element equal to `text`, or -1.
long IndexOfText(const std::vector<Text>& list, std::string_view text);

}  // namespace yj
