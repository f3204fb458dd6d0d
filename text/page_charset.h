// A fetched page decoded once, by the character set it declares, to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace yj {

// How far into the page its own declaration is looked for. Browsers scan the
// first 1024 bytes before parsing, but still honour a declaration met later in
// the head; a few KB also find one that stands after a head's scripts and styles.
inline constexpr size_t kMetaScanBytes = 4096;

// The character set a page is decoded with, as iconv names it ("UTF-8",
// "GB18030", "BIG5-HKSCS", ...), chosen in this order:
//  - a byte-order mark (UTF-8, or UTF-16 in either order);
//  - the charset parameter of the last Content-Type field in `headerBlock`
//    (the answer's raw header lines);
//  - the page's own <meta> declaration within its first kMetaScanBytes;
//  - when nothing usable is declared: UTF-8 if the bytes "utf-8" start within
//    the first 499 bytes of the page or "utf-8" stands in any case in the
//    header block, else GB18030, the widest GB code page.
// A label no decoder knows counts as no declaration.
std::string PageCharset(std::string_view body, std::string_view headerBlock);

// The label that decides: the Content-Type field's, else the first of the page's
// own, that a decoder knows; empty when none does.
std::string DeclaredCharset(std::string_view body, std::string_view headerBlock);

// The page as UTF-8, decoded by PageCharset, its byte-order mark removed. Always
// valid UTF-8: what does not decode becomes U+FFFD; zero bytes pass.
std::string DecodePage(std::string_view body, std::string_view headerBlock);

// GB18030 bytes (which read every GBK and GB2312 text) as UTF-8; a lone 0x80
// is the euro sign, as in code page 936.
std::string DecodeGb18030(std::string_view bytes);

}  // namespace yj
