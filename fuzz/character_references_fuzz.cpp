// Decoding character references on arbitrary text: valid UTF-8 stays valid,
// text without "&" comes back unchanged, and nothing grows (a reference is
// never shorter than what it stands for).
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "text/character_references.h"
#include "text/utf8_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string decoded = yj::DecodeCharacterReferences(input);
  if (yj::IsValidUtf8(input)) FUZZ_CHECK(yj::IsValidUtf8(decoded));
  if (input.find('&') == std::string_view::npos) FUZZ_CHECK(decoded == input);
  FUZZ_CHECK(decoded.size() <= input.size());
  return 0;
}
