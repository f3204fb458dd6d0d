// Which of the user's exported cookies a request gets, and how the cookies.txt
// lines browsers and their export extensions write are read.
#include "net/download/cookie_jar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace yj {
namespace {

// The fixed now sits between the two dated cookies in kJar, 1700000000 and 1900000000, so one is
// expired and the other is still valid.
constexpr std::time_t kNow = 1'800'000'000;

// One line per case: what the matching must tell apart.
const char kJar[] =
    "# Netscape HTTP Cookie File\r\n"
    "example.com\tFALSE\t/\tFALSE\t0\thost_only\t1\r\n"
    ".example.com\tTRUE\t/\tFALSE\t0\twith_subdomains\t2\r\n"
    "example.com\tTRUE\t/img\tFALSE\t0\timg_path\t3\r\n"
    "example.com\tTRUE\t/\tTRUE\t0\tsecure\t4\r\n"
    "example.com\tTRUE\t/\tFALSE\t1700000000\texpired\t5\r\n"
    "example.com\tTRUE\t/\tFALSE\t1900000000\tlater\t6\r\n"
    "#HttpOnly_example.com\tTRUE\t/\tFALSE\t0\thttp_only\t7\r\n"
    "127.0.0.1\tTRUE\t/\tFALSE\t0\tby_number\t8\r\n"
    "EXAMPLE.org\tFALSE\t/\tFALSE\t0\tempty_value\t\n"
    "example.org\tFALSE\t/\tFALSE\t0\tno_value_tab\n"
    "not a cookie line\n"
    "example.org\tFALSE\t/\tFALSE\tsoon\tbad_expiry\tx\n"
    "\n";

// The plain comment line, the line with too few fields and the line with a non-numeric expiry are
// dropped. A "#HttpOnly_" line is read as a cookie, and a line missing its value tab still counts,
// with an empty value.
TEST(CookieJar, ReadsTheLinesBrowsersExportAndSkipsOthers) {
  const CookieJar jar = CookieJar::Parse(kJar);
  std::vector<std::string> names;
  for (const BrowserCookie& cookie : jar.cookies()) names.push_back(cookie.name);
  EXPECT_EQ(names, (std::vector<std::string>{"host_only", "with_subdomains", "img_path", "secure",
                                             "expired", "later", "http_only", "by_number",
                                             "empty_value", "no_value_tab"}));
  EXPECT_EQ(jar.cookies()[1].domain, "example.com");  // the leading dot is dropped
  EXPECT_EQ(jar.cookies()[8].domain, "example.org");  // domains compare in lower case
  EXPECT_EQ(jar.cookies()[8].value, "");
}

TEST(CookieJar, SendsOnlyTheCookiesOfTheAddressesDomainPathSchemeAndTime) {
  const CookieJar jar = CookieJar::Parse(kJar);
  struct Case {
    const char* url;
    const char* header;
  };
  // Rules shown by the cases: host-only cookies need the exact host, and the TRUE flag also
  // matches subdomains but not "badexample.com". A path must match whole segments, so /img matches
  // but /images does not. Secure cookies go only over https, and expiry 0 never expires. An IP
  // domain matches only that exact address. The longer path comes first in the header.
  const Case cases[] = {
      {"http://example.com/a.jpg", "host_only=1; with_subdomains=2; later=6; http_only=7"},
      {"https://example.com/a.jpg",
       "host_only=1; with_subdomains=2; secure=4; later=6; http_only=7"},
      {"http://img.example.com:8080/x", "with_subdomains=2; later=6; http_only=7"},
      {"http://EXAMPLE.com/img/1.jpg?x=1",
       "img_path=3; host_only=1; with_subdomains=2; later=6; http_only=7"},
      {"http://example.com/img",
       "img_path=3; host_only=1; with_subdomains=2; later=6; http_only=7"},
      {"http://example.com/images/1.jpg", "host_only=1; with_subdomains=2; later=6; http_only=7"},
      {"http://badexample.com/", ""},
      {"http://example.com.evil.net/", ""},
      {"http://user@example.net/", ""},
      {"http://127.0.0.1:80/p", "by_number=8"},
      {"http://1.127.0.0.1/p", ""},
      {"http://example.org", "empty_value=; no_value_tab="},
      {"http://[::1]:8080/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(jar.HeaderFor(c.url, kNow), c.header);
  }
  // A cookie with an expiry time goes until that second, not after.
  EXPECT_EQ(
      CookieJar::Parse("a.b\tFALSE\t/\tFALSE\t1800000001\tn\tv\n").HeaderFor("http://a.b/", kNow),
      "n=v");
  EXPECT_EQ(
      CookieJar::Parse("a.b\tFALSE\t/\tFALSE\t1800000000\tn\tv\n").HeaderFor("http://a.b/", kNow),
      "");
}

TEST(CookieJar, GivesAClientsCookieEngineNoSecureCookieForPlainHttpAndNoneExpired) {
  const CookieJar jar = CookieJar::Parse(
      ".example.com\tTRUE\t/img\tFALSE\t0\ta\t1\n"
      "example.com\tFALSE\t/\tTRUE\t1900000000\tb\t2\n"
      "example.com\tFALSE\t/\tFALSE\t1\tc\t3\n");
  // LinesFor returns the original lines unchanged. It leaves out secure cookies for http and
  // expired ones, but it does not filter by domain, as the other.org case shows.
  EXPECT_EQ(jar.LinesFor("http://example.com/", kNow),
            std::vector<std::string>{".example.com\tTRUE\t/img\tFALSE\t0\ta\t1"});
  EXPECT_EQ(jar.LinesFor("https://other.org/", kNow),
            (std::vector<std::string>{".example.com\tTRUE\t/img\tFALSE\t0\ta\t1",
                                      "example.com\tFALSE\t/\tTRUE\t1900000000\tb\t2"}));
}

TEST(CookieJar, TheSitesOwnCookieWinsOverTheExportedOneOfTheSameName) {
  // The site's pairs come first, then exported pairs whose names are not already present. For
  // example, ("b=9; c=3", "a=1; b=2") keeps b=9 and c=3, drops b=2 and appends a=1.
  EXPECT_EQ(CombineCookies("", "a=1; b=2"), "a=1; b=2");
  EXPECT_EQ(CombineCookies("b=9", ""), "b=9");
  EXPECT_EQ(CombineCookies("b=9; c=3", "a=1; b=2"), "b=9; c=3; a=1");
}

TEST(CookieJar, AFileThatCannotBeReadNamesItselfButNoCookie) {
  // The process id in the directory name keeps parallel test runs apart.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("yj-cookie-jar-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string error;
  EXPECT_FALSE(ReadCookieFile(dir / "missing.txt", error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
  // A directory cannot be read as a cookie file either.
  EXPECT_FALSE(ReadCookieFile(dir, error));

  std::ofstream(dir / "cookies.txt") << kJar;
  const std::optional<CookieJar> jar = ReadCookieFile(dir / "cookies.txt", error);
  ASSERT_TRUE(jar);
  // Ten cookies, the same count that the parsing test lists for kJar.
  EXPECT_EQ(jar->cookies().size(), 10u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace yj
