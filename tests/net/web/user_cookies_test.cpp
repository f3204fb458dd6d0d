// The user's exported cookies (--cookies) on the wire: each request, page or
// picture, socket download or libcurl, gets the cookies of its domain and path,
// secure ones only over HTTPS, expired ones never, and no redirect carries one
// to a host it does not belong to.
#include <algorithm>
#include <set>

#include "net/web/web_request.h"
#include "tests/net/web/picture_fixture.h"

namespace yj {
namespace {

using test::LoopbackServer;
using test::RecordedRequest;
using test::Reply;

// The names in a Cookie header; order and values aside.
std::set<std::string> CookieNames(const RecordedRequest& request) {
  // Items are split at ';', leading spaces are trimmed, and the text before '=' is kept, so "a=1;
  // b" gives {a, b}. An empty header gives an empty set.
  std::set<std::string> names;
  std::string header = request.Header("Cookie");
  size_t from = 0;
  while (from < header.size()) {
    // find returns npos when no ';' follows, and min clamps it to the size so the last item runs
    // to the end.
    const size_t end = std::min(header.find(';', from), header.size());
    std::string item = header.substr(from, end - from);
    item.erase(0, item.find_first_not_of(' '));
    names.insert(item.substr(0, item.find('=')));
    // Stepping one past the ';' skips the separator; the leading space is trimmed on the next
    // pass.
    from = end + 1;
  }
  // This drops the empty name that an empty item, such as one after a trailing ';', would add.
  names.erase("");
  return names;
}

// Plain pictures are served from 127.0.0.1, secure ones from localhost.
constexpr char kPictureJar[] =
    "127.0.0.1\tFALSE\t/\tFALSE\t0\tip_any\tv1\n"
    "127.0.0.1\tFALSE\t/pics\tFALSE\t0\tip_pics\tv2\n"
    "127.0.0.1\tFALSE\t/other\tFALSE\t0\tip_other\tv3\n"
    "127.0.0.1\tFALSE\t/\tTRUE\t0\tip_secure\tv4\n"
    "127.0.0.1\tFALSE\t/\tFALSE\t1\tip_expired\tv5\n"
    "localhost\tFALSE\t/\tFALSE\t0\tlh_any\tv6\n"
    "localhost\tFALSE\t/\tTRUE\t4102444800\tlh_secure\tv7\n"
    "localhost\tFALSE\t/\tFALSE\t1\tlh_expired\tv8\n"
    "#HttpOnly_localhost\tFALSE\t/pics\tFALSE\t0\tlh_pics\tv9\n"
    ".example.com\tTRUE\t/\tFALSE\t0\telsewhere\tv10\n";

class UserCookiesTest : public PictureFixture {
 protected:
  // The fixture's trusting_ settings are copied and a jar parsed from the given text is attached,
  // so every session in these tests differs only in its cookies.
  std::shared_ptr<PictureSession> SessionWith(const char* jar) {
    NetworkSettings settings = trusting_;
    settings.cookies = std::make_shared<const CookieJar>(CookieJar::Parse(jar));
    return MakePictureSession(settings);
  }
};

// The cases show the matching rules. A path must match whole segments ("/picsx" gets no ip_pics).
// ip_other, ip_secure and both expired entries never go to plain http. Over https, localhost also
// gets lh_secure and the "#HttpOnly_"-prefixed lh_pics line, and the .example.com entry goes
// nowhere.
TEST_F(UserCookiesTest, EachPictureTransferSendsTheCookiesOfItsAddress) {
  const std::string picture = PictureBytes(3000);
  const auto serve = [&](const RecordedRequest&) { return Reply::Http(200, picture); };
  LoopbackServer plain(serve);
  LoopbackServer secure(serve, identity_);
  std::shared_ptr<PictureSession> session = SessionWith(kPictureJar);
  struct Case {
    const char* name;
    LoopbackServer& server;
    std::string path;
    std::set<std::string> cookies;
  };
  const Case cases[] = {
      {"socket, path", plain, "/pics/1.jpg", {"ip_any", "ip_pics"}},
      {"socket, root", plain, "/1.jpg", {"ip_any"}},
      {"socket, like a path", plain, "/picsx/1.jpg", {"ip_any"}},
      {"libcurl over https, path", secure, "/pics/1.jpg", {"lh_any", "lh_secure", "lh_pics"}},
      {"libcurl over https, root", secure, "/1.jpg", {"lh_any", "lh_secure"}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = c.server.RequestCount();
    // ++number gives each fetch its own target file: 1.jpg, 2.jpg and so on.
    PictureRequest request = RequestFor(c.server.Url(c.path), std::to_string(++number) + ".jpg");
    EXPECT_TRUE(FetchPicture(*session, socket_, request, progress_).ok());
    const auto requests = c.server.Requests();
    // Exactly one new request per fetch means back() is this fetch's request.
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(CookieNames(requests.back()), c.cookies) << requests.back().Header("Cookie");
  }
  // The values go out as they are in the file.
  EXPECT_NE(plain.Requests()[0].raw.find("Cookie: ip_pics=v2; ip_any=v1\r\n"), std::string::npos)
      << plain.Requests()[0].raw;
}

// The caller's cookie text goes first unchanged and jar cookies are appended. The jar's ip_any is
// left out because the caller already sent a cookie of that name, so only ip_pics=v2 is added.
TEST_F(UserCookiesTest, TheSocketDownloadsCookieLineJoinsTheCookieItWasGiven) {
  const std::string picture = PictureBytes(3000);
  LoopbackServer plain([&](const RecordedRequest&) { return Reply::Http(200, picture); });
  std::shared_ptr<PictureSession> session = SessionWith(kPictureJar);
  PictureRequest request = RequestFor(plain.Url("/pics/1.jpg"));
  request.cookie = "ip_any=site; s=1";
  ASSERT_TRUE(FetchPicture(*session, socket_, request, progress_).ok());
  EXPECT_EQ(plain.Requests().at(0).Header("Cookie"), "ip_any=site; s=1; ip_pics=v2");
}

TEST_F(UserCookiesTest, ARedirectCarriesNoCookieToAnotherHost) {
  const std::string picture = PictureBytes(3000);
  LoopbackServer plain([&](const RecordedRequest& r) {
    if (r.target == "/pics/moved") {
      // The handler reads plain.port() while a request is served, after the server has been
      // constructed, so it can refer to its own server.
      return Reply::Http(
          302, "", {"Location: http://localhost:" + std::to_string(plain.port()) + "/landing.jpg"});
    }
    return Reply::Http(200, picture);
  });
  std::shared_ptr<PictureSession> session = SessionWith(kPictureJar);
  ASSERT_TRUE(
      FetchPicture(*session, socket_, RequestFor(plain.Url("/pics/moved")), progress_).ok());
  const auto requests = plain.Requests();
  ASSERT_GE(requests.size(), 2u);
  for (size_t i = 0; i + 1 < requests.size(); ++i) {
    EXPECT_EQ(CookieNames(requests[i]), (std::set<std::string>{"ip_any", "ip_pics"}));
  }
  EXPECT_EQ(requests.back().target, "/landing.jpg");
  EXPECT_EQ(CookieNames(requests.back()), std::set<std::string>{"lh_any"});
}

// The first page gets only "page" from the jar. The site's from_site cookie then joins it on the
// next two requests. The redirect to localhost carries neither cookie. page_secure (plain http),
// page_expired and page_other (its path is never requested) never appear.
TEST_F(UserCookiesTest, ThePageGetsItsCookiesBesideThoseTheSiteSet) {
  // Paths of their own: the process-wide cookie store keeps what it is given.
  constexpr char kPageJar[] =
      "127.0.0.1\tFALSE\t/own-jar\tFALSE\t0\tpage\tp1\n"
      "127.0.0.1\tFALSE\t/own-jar\tTRUE\t0\tpage_secure\tp2\n"
      "127.0.0.1\tFALSE\t/own-jar\tFALSE\t1\tpage_expired\tp3\n"
      "127.0.0.1\tFALSE\t/own-jar/other\tFALSE\t0\tpage_other\tp4\n";
  LoopbackServer site([&](const RecordedRequest& r) {
    if (r.target == "/own-jar/first") {
      return Reply::Http(200, "<html>", {"Set-Cookie: from_site=s1; Path=/own-jar"});
    }
    if (r.target == "/own-jar/moved") {
      return Reply::Http(
          302, "",
          {"Location: http://localhost:" + std::to_string(site.port()) + "/own-jar/landing"});
    }
    return Reply::Http(200, "<html>");
  });
  NetworkSettings network;
  network.cookies = std::make_shared<const CookieJar>(CookieJar::Parse(kPageJar));
  WebRequestReport report;
  WebRequestWithReport(site.Url("/own-jar/first"), network, report);
  WebRequestWithReport(site.Url("/own-jar/second"), network, report);
  WebRequestWithReport(site.Url("/own-jar/moved"), network, report);
  const auto requests = site.Requests();
  // Three calls plus the follow-up of the 302 make four requests.
  ASSERT_EQ(requests.size(), 4u);
  // The store may hold cookies of earlier requests of this process for other
  // paths; only these names are looked at.
  const auto ours = [](const RecordedRequest& request) {
    std::set<std::string> names;
    for (const std::string& name : CookieNames(request)) {
      if (name.starts_with("page") || name == "from_site") names.insert(name);
    }
    return names;
  };
  EXPECT_EQ(ours(requests[0]), std::set<std::string>{"page"});
  EXPECT_EQ(ours(requests[1]), (std::set<std::string>{"page", "from_site"}));
  EXPECT_EQ(ours(requests[2]), (std::set<std::string>{"page", "from_site"}));
  EXPECT_EQ(requests[3].target, "/own-jar/landing");
  EXPECT_TRUE(ours(requests[3]).empty()) << requests[3].Header("Cookie");
}

}  // namespace
}  // namespace yj
