// Character-set labels as servers and pages write them, mapped to the names
// iconv decodes them with.
#pragma once

#include <string>
#include <string_view>

namespace yj {

inline constexpr const char* kUtf8Charset = "UTF-8";
inline constexpr const char* kGb18030Charset = "GB18030";

// The iconv name for `label` (any letter case, ASCII white space around), or
// empty when no decoder of ours knows the label. Labels browsers treat as one
// encoding decode as that encoding's widest form: every GB label as GB18030,
// Latin-1 and ASCII as windows-1252, Big5 with the Hong Kong additions.
std::string CharsetForLabel(std::string_view label);

// UTF-16 in either byte order: a page's own declaration cannot name it, since
// a page read far enough to find the declaration was not UTF-16.
bool IsUtf16Charset(std::string_view charset);

}  // namespace yj
