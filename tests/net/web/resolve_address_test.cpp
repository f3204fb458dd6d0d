// Picture addresses on a page read against the page's final address, as a browser does.
#include "net/download/web_address.h"

#include "gtest/gtest.h"

namespace yj {
namespace {

// The base has a port, a directory path and a query. "/p" replaces the whole path. "p/1.jpg" is
// joined to the directory /a/b/. "../" climbs one level, "//" keeps only the scheme, and "?page=2"
// keeps the path but replaces the query. A bracketed IPv6 host keeps its port.
TEST(ResolveAddressTest, ResolvesReferencesAsABrowserDoes) {
  const std::string base = "https://www.example.com:8443/a/b/page.html?q=1";
  const std::pair<const char*, const char*> cases[] = {
      {"/p/1.jpg", "https://www.example.com:8443/p/1.jpg"},
      {"p/1.jpg", "https://www.example.com:8443/a/b/p/1.jpg"},
      {"../p.jpg", "https://www.example.com:8443/a/p.jpg"},
      {"//img.example.com/p.jpg", "https://img.example.com/p.jpg"},
      {"http://other.example/x.jpg", "http://other.example/x.jpg"},
      {"?page=2", "https://www.example.com:8443/a/b/page.html?page=2"},
      {"http://[::1]:8080/p.jpg", "http://[::1]:8080/p.jpg"},
  };
  for (const auto& [reference, resolved] : cases) {
    EXPECT_EQ(ResolveAddress(base, reference), resolved) << reference;
  }
}

// Non-ASCII bytes are percent-encoded byte by byte, and existing escapes such as %20 and %41 are
// left as they are. A base that is not an address, or a reference with a scheme but no host, gives
// the empty string.
TEST(ResolveAddressTest, EncodesUtf8AndRefusesWhatIsNoAddress) {
  EXPECT_EQ(ResolveAddress("http://h/a/", "\xE5\x9B\xBE\xE7\x89\x87.jpg"),  // "图片"
            "http://h/a/%E5%9B%BE%E7%89%87.jpg");
  EXPECT_EQ(ResolveAddress("http://h/a/", "p%20q.jpg?x=%41"), "http://h/a/p%20q.jpg?x=%41");
  EXPECT_EQ(ResolveAddress("not an address", "p.jpg"), "");
  EXPECT_EQ(ResolveAddress("http://h/", "http://"), "");
}

}  // namespace
}  // namespace yj
