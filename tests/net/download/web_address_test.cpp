// Addresses as typed or as a page gives them, in the form a request sends.
#include "net/download/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace yj {
namespace {

// A given address and the exact text expected back; an empty expected text means the input was
// refused.
struct Case {
  const char* given;
  const char* sent;
};

// What every result must be: printable ASCII that reads back as itself.
void ExpectStable(const std::string& result) {
  // Every byte must lie strictly between space and DEL, so the result can go into a request line
  // as it stands.
  for (const char c : result) EXPECT_TRUE(c > 0x20 && c < 0x7F) << result;
  // An empty result is a refusal and needs no further checks.
  if (result.empty()) return;
  // Encoding a result again, or resolving it against itself, must give it back unchanged, so
  // repeated handling never changes an address.
  EXPECT_EQ(EncodeAddress(result), result);
  EXPECT_EQ(ResolveAddress(result, result), result);
}

TEST(EncodeAddressTest, GivesTheFormABrowserSends) {
  const Case cases[] = {
      {"http://h/file/文章.html", "http://h/file/%E6%96%87%E7%AB%A0.html"},
      {"http://h/p/😀.jpg", "http://h/p/%F0%9F%98%80.jpg"},
      {"http://h/a b.jpg?q=c d", "http://h/a%20b.jpg?q=c%20d"},
      {"http://h/a%20b.jpg?x=%e6%41", "http://h/a%20b.jpg?x=%e6%41"},  // kept as written
      {"http://h/1.jpg#top", "http://h/1.jpg"},
      {"http://h/p?q=图#片", "http://h/p?q=%E5%9B%BE"},
      {"http://图.cn/1.jpg", "http://xn--wcs.cn/1.jpg"},
      {"http://图。CN/1.jpg", "http://xn--wcs.cn/1.jpg"},  // full-width dot, capitals
      {"HTTPS://Some.Host/Dir/Page", "https://some.host/Dir/Page"},
      {"http://h:8080/x", "http://h:8080/x"},
      {"http://h:08080/x", "http://h:8080/x"},
      {"http://h:80/x", "http://h/x"},
      {"https://h:443/x", "https://h/x"},
      {"http://h:/x", "http://h/x"},
      {"http://[::1]:8080/p.jpg", "http://[::1]:8080/p.jpg"},
      {"http://[2001:DB8::1]/", "http://[2001:db8::1]/"},
      {"some.host/dir/page.html", "http://some.host/dir/page.html"},
      {"localhost:8080/x", "http://localhost:8080/x"},
      {"//h/x", "http://h/x"},
      {"http://h", "http://h/"},
      {"http://h?q", "http://h/?q"},
      {"http://h/a/./b/../c", "http://h/a/c"},
      {"http://h/../../c", "http://h/c"},
      {"  http://h/x\r\n", "http://h/x"},
      {"http://h/a\r\nb", "http://h/ab"},
      {"http://h\\a\\b.jpg", "http://h/a/b.jpg"},
      {"http://h/\"<>`{}", "http://h/%22%3C%3E%60%7B%7D"},
      {"http://h/\x01\x7F", "http://h/%01%7F"},
      {"http://用户@h/", "http://%E7%94%A8%E6%88%B7@h/"},
      // What cannot be read as an http or https address.
      {"", ""},
      {"   ", ""},
      {"ftp://h/x", ""},
      {"mailto:a@h", ""},
      {"javascript:alert(1)", ""},
      {"http:h/x", ""},
      {"http://", ""},
      {"http:///x", ""},
      {"http://h:99999/", ""},
      {"http://h:8o/", ""},
      {"http://a b/", ""},
      {"http://h%41/", ""},
      {"http://[::1/", ""},
      {"http://[::1]x/", ""},
      {"http://[fe80::1%25eth0]/", ""},
      {"http://xn--a.\xFF/", ""},  // no UTF-8: no IDNA form
  };
  // Every result, refused or not, also goes through the stability checks.
  for (const Case& c : cases) {
    const std::string result = EncodeAddress(c.given);
    EXPECT_EQ(result, c.sent) << c.given;
    ExpectStable(result);
  }
}

TEST(ResolveAddressTest, ReadsPageReferencesAgainstTheFinalAddress) {
  // The base carries capitals, a non-ASCII file name, a query and a fragment, so each row shows
  // which parts a reference keeps from it.
  const std::string base = "http://Www.Example.com/a/b/文章.html?q=1#x";
  // An empty reference or a bare fragment keeps the base's path and query but drops its fragment.
  // A query-only reference replaces just the query, and "//" with no host is refused.
  const Case cases[] = {
      {"/p/😀.jpg", "http://www.example.com/p/%F0%9F%98%80.jpg"},
      {"图片.jpg", "http://www.example.com/a/b/%E5%9B%BE%E7%89%87.jpg"},
      {"../p.jpg", "http://www.example.com/a/p.jpg"},
      {"../../../p.jpg", "http://www.example.com/p.jpg"},
      {"./p.jpg#frag", "http://www.example.com/a/b/p.jpg"},
      {"//img.example.com/p.jpg", "http://img.example.com/p.jpg"},
      {"//图.cn/p.jpg", "http://xn--wcs.cn/p.jpg"},
      {"?page=2", "http://www.example.com/a/b/%E6%96%87%E7%AB%A0.html?page=2"},
      {"", "http://www.example.com/a/b/%E6%96%87%E7%AB%A0.html?q=1"},
      {"#only", "http://www.example.com/a/b/%E6%96%87%E7%AB%A0.html?q=1"},
      {"HTTPS://Other.Example:8443/x y.jpg", "https://other.example:8443/x%20y.jpg"},
      {" p.jpg\n", "http://www.example.com/a/b/p.jpg"},
      {"mailto:a@h", ""},
      {"http:p.jpg", ""},
      {"ftp://h/p.jpg", ""},
      {"//", ""},
  };
  for (const Case& c : cases) {
    const std::string result = ResolveAddress(base, c.given);
    EXPECT_EQ(result, c.sent) << c.given;
    ExpectStable(result);
  }
  // A base that is no http or https address refuses every reference, even an absolute one.
  EXPECT_EQ(ResolveAddress("not an address", "p.jpg"), "");
  EXPECT_EQ(ResolveAddress("ftp://h/", "http://h/p.jpg"), "");
}

}  // namespace
}  // namespace yj
