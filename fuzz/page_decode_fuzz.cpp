// Decoding a fetched page on arbitrary bytes: the text before the first newline
// is the answer's header block, the rest the body. Whatever the declaration and
// the bytes, decoding ends and gives valid UTF-8.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "text/page_charset.h"
#include "text/utf8_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view headerBlock =
      newline == std::string_view::npos ? "" : input.substr(0, newline);
  const std::string_view body =
      newline == std::string_view::npos ? input : input.substr(newline + 1);

  const std::string decoded = yj::DecodePage(body, headerBlock);
  FUZZ_CHECK(yj::IsValidUtf8(decoded));
  // A page declared UTF-8 that is valid UTF-8 comes back as it was.
  if (yj::PageCharset(body, headerBlock) == "UTF-8" && yj::IsValidUtf8(body) &&
      body.substr(0, 3) != "\xEF\xBB\xBF") {
    FUZZ_CHECK(decoded == body);
  }
  (void)yj::DeclaredCharset(body, headerBlock);
  return 0;
}
