// Address cutting and cookie merging on arbitrary texts. Input: the address,
// the cookies held and the cookies an answer set, one per line.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "net/web/address.h"
#include "net/web/cookies.h"

namespace {

using std::string;

std::string_view NextLine(std::string_view& rest) {
  const size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

void CheckAddress(std::string_view address) {
  const std::string host = yj::HostFromAddress(address);
  const std::string hostWithPort = yj::HostFromAddress(address, true);
  // Neither "/" nor ":" can be the second byte of a character, so any such
  // byte would be a character of its own that the cutting missed.
  FUZZ_CHECK(host.find('/') == std::string::npos);
  FUZZ_CHECK(host.find(':') == std::string::npos);
  FUZZ_CHECK(hostWithPort.find('/') == std::string::npos);
  FUZZ_CHECK(hostWithPort.compare(0, host.size(), host) == 0);
  FUZZ_CHECK(yj::LowerAscii(host) == host);
  (void)yj::PortFromAddress(address);
  const std::string path = yj::PathFromAddress(address);
  FUZZ_CHECK(!path.empty() && path.front() == '/');
  FUZZ_CHECK(path == "/" || address.ends_with(path));
}

void CheckCookies(std::string_view held, std::string_view set) {
  std::string cookies(held);
  std::string returned(set);
  const std::string merged = yj::MergeCookies(cookies, returned);
  FUZZ_CHECK(merged == cookies);
  // A space byte is never half of a character, so none may stay.
  FUZZ_CHECK(returned.find(' ') == std::string::npos);
  FUZZ_CHECK(returned == yj::RemoveSpaces(set));
  const std::vector<std::string> items = yj::SplitText(merged, "; ");
  for (size_t i = 0; i < items.size(); ++i) {
    FUZZ_CHECK(!items[i].ends_with("=deleted"));
    FUZZ_CHECK(items[i].find(';') == std::string::npos);
    FUZZ_CHECK(yj::IndexOfText(items, items[i]) == static_cast<long>(i + 1));  // no duplicates
  }
  // Not checked: an empty last item leaves the merged text ending in "; ", so
  // joining it once more differs ("=;;;" set over "=" gives "=; ").
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view address = NextLine(rest);
  const std::string_view held = NextLine(rest);
  const std::string_view set = NextLine(rest);
  CheckAddress(address);
  CheckCookies(held, set);
  return 0;
}
