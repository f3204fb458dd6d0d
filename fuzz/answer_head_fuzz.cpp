// The head of an HTTP answer from a hostile server: parsing never fails and
// every value read from it stays within what the download may rely on.
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "net/download/answer_head.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const yj::AnswerHead head = yj::ParseAnswerHead(bytes);
  FUZZ_CHECK(head.status >= 0 && head.status <= 999);
  for (const yj::HeaderField& field : head.fields) {
    FUZZ_CHECK(!field.name.empty());
    FUZZ_CHECK(field.name.find_first_of(" \t:\n") == std::string::npos);
    FUZZ_CHECK(field.value.find('\n') == std::string::npos);
    FUZZ_CHECK(field.value.empty() || (field.value.front() != ' ' && field.value.back() != ' ' &&
                                       field.value.front() != '\t' && field.value.back() != '\t'));
    FUZZ_CHECK(head.Field(field.name).has_value());
  }
  if (const auto length = head.ContentLength()) FUZZ_CHECK(*length >= 0);
  if (const auto range = head.ContentRange()) {
    FUZZ_CHECK(range->total >= -1);
    if (range->first == -1) {
      FUZZ_CHECK(range->last == -1 && range->total >= 0);
    } else {
      FUZZ_CHECK(range->first >= 0 && range->first <= range->last);
      FUZZ_CHECK(range->total == -1 || range->last < range->total);
    }
  }
  (void)head.IsChunked();
  return 0;
}
