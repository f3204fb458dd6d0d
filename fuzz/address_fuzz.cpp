// Reading and encoding addresses on arbitrary bytes. Input: a base address and a
// reference, split at the first newline (without one, the reference is empty).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "net/download/web_address.h"

namespace {

bool IsPrintableAscii(std::string_view text) {
  for (const char c : text) {
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

// Every result is printable ASCII or empty, and reads back as itself.
void CheckResult(const std::string& result) {
  FUZZ_CHECK(IsPrintableAscii(result));
  if (result.empty()) return;
  FUZZ_CHECK(yj::EncodeAddress(result) == result);
  FUZZ_CHECK(yj::ResolveAddress(result, result) == result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view first = input.substr(0, newline);
  const std::string_view second =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  CheckResult(yj::EncodeAddress(first));
  CheckResult(yj::EncodeAddress(second));
  CheckResult(yj::ResolveAddress(first, second));
  return 0;
}
