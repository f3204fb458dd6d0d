// Which proxy a request takes, read as libcurl reads the settings and variables.
#include "net/web/proxy_environment.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace yj {
namespace {

// Each case pairs a no_proxy list with a host. A bare name covers itself and its subdomains but
// not a name that only ends in the same letters ("badexample.com"). A leading dot makes no
// difference, items may be separated by a comma and a space, and letter case is ignored. Addresses
// match exactly or by CIDR range, and "localhost" is never resolved to 127.0.0.1. An empty list
// covers nothing.
TEST(NoProxyTest, CoversNamesTheirSubdomainsAndAddressRanges) {
  struct Case {
    const char* list;
    const char* host;
    bool covered;
  };
  const Case cases[] = {
      {"*", "anything.example", true},          {"example.com", "example.com", true},
      {"example.com", "img.example.com", true}, {".example.com", "img.example.com", true},
      {"example.com", "badexample.com", false}, {"a.test, example.com", "EXAMPLE.com", true},
      {"127.0.0.1", "127.0.0.1", true},         {"127.0.0.0/8", "127.1.2.3", true},
      {"10.0.0.0/8", "127.0.0.1", false},       {"::1", "::1", true},
      {"localhost", "127.0.0.1", false},        {"", "example.com", false},
  };
  for (const Case& c : cases) {
    // The list and host are streamed so that a failure names its case.
    EXPECT_EQ(NoProxyCovers(c.list, c.host), c.covered) << c.list << " / " << c.host;
  }
}

// The proxy variables of this process, cleared for a test and put back after it.
class ProxyForTest : public testing::Test {
 protected:
  // Each variable's value, or the fact that it was unset, is saved before it is removed, so every
  // test starts with no proxy variable at all, whatever the shell had set.
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  // Variables that existed get their saved value back and absent ones are removed again, which
  // undoes any setenv a test made.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

 private:
  // Both spellings are listed because ProxyFor reads both.
  static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
  // nullopt marks a variable that was unset, which is not the same as one set to the empty string.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The steps trace the precedence. Lower-case https_proxy beats HTTPS_PROXY for https. ALL_PROXY
// serves http when there is no http_proxy. The proxy in NetworkSettings beats every variable, and
// NO_PROXY still exempts the hosts it lists.
TEST_F(ProxyForTest, FollowsCurlsOrderOfVariables) {
  NetworkSettings none;
  EXPECT_EQ(ProxyFor(none, "http://h/p"), "");  // nothing set: direct

  setenv("HTTP_PROXY", "http://cgi:1", 1);  // never read for http
  EXPECT_EQ(ProxyFor(none, "http://h/p"), "");
  setenv("HTTPS_PROXY", "http://upper:2", 1);
  EXPECT_EQ(ProxyFor(none, "https://h/p"), "http://upper:2");
  setenv("https_proxy", "http://lower:3", 1);
  EXPECT_EQ(ProxyFor(none, "https://h/p"), "http://lower:3");
  setenv("ALL_PROXY", "http://all:4", 1);
  EXPECT_EQ(ProxyFor(none, "http://h/p"), "http://all:4");

  NetworkSettings given;
  given.proxy = "http://given:5";
  // The given proxy wins over the https_proxy and HTTPS_PROXY set above.
  EXPECT_EQ(ProxyFor(given, "https://h/p"), "http://given:5");
  setenv("NO_PROXY", "h", 1);
  EXPECT_EQ(ProxyFor(given, "https://h/p"), "");  // no_proxy exempts even the given proxy
  EXPECT_EQ(ProxyFor(given, "https://other/p"), "http://given:5");
}

}  // namespace
}  // namespace yj
