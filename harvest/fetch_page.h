#pragma once

#include "text/gbk_text.h"

namespace yj {

// The page at `address` as text: a plain GET, UTF-8 pages converted to GBK, the
// bytes up to the first zero byte. A failed request gives the empty text.
Text FetchPageText(const Text& address);

}  // namespace yj
