// HTML character references in texts taken from a page: "&amp;" shows as "&".
#pragma once

#include <string>
#include <string_view>

namespace yj {

// `utf8` with its character references decoded once, left to right:
//  - named ones ("&amp;", "&nbsp;", "&hellip;") from the HTML entity table,
//    with their ";" (a name without one, or one the table lacks, stays as written);
//  - numeric ones ("&#20013;", "&#x1F600;"), the ";" optional as browsers take
//    them; 0, surrogates and values beyond U+10FFFF become U+FFFD, and 0x80 to
//    0x9F the windows-1252 character those bytes stand for.
// A lone "&" stays. What a reference yields is never read again: "&amp;lt;"
// gives "&lt;". Valid UTF-8 in, valid UTF-8 out.
std::string DecodeCharacterReferences(std::string_view utf8);

}  // namespace yj
