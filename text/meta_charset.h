// The character set a page declares in its own markup, found the way browsers
// look for it before they parse: a quick scan of the page's start for
// <meta charset="..."> or <meta http-equiv="Content-Type" content="...; charset=...">.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yj {

// The labels the meta elements of `head` declare, in the order they stand,
// lower-cased; the caller takes the first one it can decode. Comments and the
// attributes of other tags (quoted values holding "<meta" included) are passed over.
std::vector<std::string> MetaCharsetLabels(std::string_view head);

// The label a meta element's content attribute ("text/html; charset=gbk")
// names, or empty.
std::string CharsetInContent(std::string_view content);

}  // namespace yj
