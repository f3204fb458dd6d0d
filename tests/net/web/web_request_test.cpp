// WebRequest against real servers on 127.0.0.1: what goes on the wire, what
// comes back, and what the caller's variables hold afterwards.
#include "net/web/web_request.h"

#include <filesystem>
#include <thread>

#include "gtest/gtest.h"
#include "net/web/http_client.h"
#include "tests/support/loopback_server.h"

namespace yj {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test::LoopbackServer;
using test::RecordedRequest;
using test::Reply;

// This is the Content-Type line the program adds when the header text has none.
const std::string kFormType = "Content-Type: application/x-www-form-urlencoded";

// Every test starts from the program's settings and leaves them as it found them.
class WebRequestTest : public testing::Test {
 protected:
  // Settings are global to the process, so each test snapshots them here and TearDown restores
  // them; a Change in one test then cannot reach the next one.
  void SetUp() override { saved_ = GetHttpSettings(); }
  void TearDown() override { SetHttpSettings(saved_); }

  // The current settings are read, edited and written back. Because the parameter is a plain
  // function pointer, only lambdas without captures fit.
  static void Change(void (*edit)(HttpSettings&)) {
    HttpSettings settings = GetHttpSettings();
    edit(settings);
    SetHttpSettings(settings);
  }

 private:
  HttpSettings saved_;
};

// All the caller's variables of one call, so that tests can check every one.
struct Outputs {
  // The non-empty starting values make any write by WebRequest visible, and the failure tests
  // compare against exactly these values.
  std::string cookies = "c=keep";
  std::string returnedCookies = "keep";
  std::string extraHeaders;
  std::string redirectAddress;
  std::string postBytes;
  std::string responseHeaders = "keep";
};

// The search resumes one past the start of each match, so overlapping matches count: "aa" occurs
// in "aaa" twice.
size_t CountOf(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A port on which nothing listens.
uint16_t ClosedPort() {
  // The server is destroyed on return, which closes the port it had bound.
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, ""); });
  return server.port();
}

// The raw request must be exactly the request line, Host, User-Agent, a Referer equal to the
// address itself, Accept, Accept-Language and the form Content-Type, in that order, and nothing
// else.
TEST_F(WebRequestTest, DefaultGetSendsExactlyTheProgramsHeaderLines) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "hello"); });
  const std::string address = server.Url("/Dir/Page?q=1");

  EXPECT_EQ(WebRequest(address), "hello");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].raw,
            "GET /Dir/Page?q=1 HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(server.port()) +
                "\r\n"
                "User-Agent: " +
                kDefaultUserAgent +
                "\r\n"
                "Referer: " +
                address +
                "\r\n"
                "Accept: */*\r\n"
                "Accept-Language: zh-cn\r\n" +
                kFormType + "\r\n\r\n");
}

// The header text is both input and output. Each of Referer, Accept, Accept-Language and
// Content-Type that is missing is appended in that order, with CRLF between lines and none at the
// end. Lines already present stay as given.
TEST_F(WebRequestTest, CompletesTheHeaderTextCaseSensitivelyAndHandsItBack) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "ok"); });
  const std::string address = server.Url("/x");
  const struct {
    std::string given;
    std::string completed;
  } cases[] = {
      {"", "Referer: " + address + "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n" + kFormType},
      {"Referer: r\r\nAccept: a/b\r\nAccept-Language: en\r\nContent-Type: t/u",
       "Referer: r\r\nAccept: a/b\r\nAccept-Language: en\r\nContent-Type: t/u"},
      // The searches are case-sensitive: lower-case lines get a capitalised twin.
      {"referer: r", "referer: r\r\nReferer: " + address +
                         "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n" + kFormType},
      {"X-A: 1\r\naccept-language: en", "X-A: 1\r\naccept-language: en\r\nReferer: " + address +
                                            "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n" +
                                            kFormType},
  };
  for (const auto& c : cases) {
    std::string headers = c.given;
    // The arguments are the address, method 0, no post text, no cookies, no returned cookies, and
    // then the header text to complete.
    WebRequest(address, 0, {}, nullptr, nullptr, &headers);
    EXPECT_EQ(headers, c.completed) << c.given;
    const RecordedRequest sent = server.Requests().back();
    // Each line goes out unchanged, and curl adds no Accept or Content-Type of its own.
    for (const std::string& line : SplitText(headers, "\r\n")) {
      // Every completed line must appear in the sent block followed by CRLF, exactly as written.
      EXPECT_NE(sent.headers.find(line + "\r\n"), std::string::npos) << line;
    }
    // The Accept lines sent equal those in the header text, in both spellings, so no Accept line
    // comes from anywhere else.
    EXPECT_EQ(CountOf(sent.headers, "Accept:") + CountOf(sent.headers, "accept:"),
              CountOf(headers, "Accept:") + CountOf(headers, "accept:"));
    EXPECT_FALSE(sent.HasHeader("Accept-Encoding"));
    EXPECT_FALSE(sent.HasHeader("Expect"));
    EXPECT_FALSE(sent.HasHeader("Cookie"));
  }
}

// A User-Agent line in the header text, in any letter case, replaces the default agent. Its value
// goes out trimmed of spaces ("  Only One " becomes "Only One"), and exactly one such line is
// sent.
TEST_F(WebRequestTest, TakesTheUserAgentFromTheHeaderText) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "ok"); });
  const struct {
    std::string given;
    const char* agent;
  } cases[] = {
      {"user-agent: X\r\nX-A: 1", "X"},
      {"User-Agent:  Only One ", "Only One"},
  };
  for (const auto& c : cases) {
    std::string headers = c.given;
    WebRequest(server.Url("/ua"), 0, {}, nullptr, nullptr, &headers);
    const RecordedRequest sent = server.Requests().back();
    EXPECT_EQ(sent.Header("User-Agent"), c.agent) << c.given;
    // LowerAscii lets one count cover every spelling of the field name.
    EXPECT_EQ(CountOf(std::string(LowerAscii(sent.headers)), "user-agent:"), 1u) << c.given;
  }
}

// A lower-case "utf-8" in the body counts when it starts at offset 498 ("/at499") but not at 499
// ("/at500"), and "UTF-8" in the body does not count. In the headers any case counts, and so does
// a field unrelated to the charset ("X-Set"). Otherwise the body is read as GBK.
TEST_F(WebRequestTest, TakesUtf8AnnouncedEarlyInTheBodyOrAnywhereInTheHeadersElseGbk) {
  const std::string chinese = "\xE4\xB8\xAD";  // one character in UTF-8
  // The same bytes read as GBK: E4 B8 is one character, AD a sequence cut short.
  const std::string readAsGbk = "\xE6\xB6\x93\xEF\xBF\xBD";
  const struct {
    const char* path;
    std::string body;
    std::vector<std::string> headerLines;
    bool takenAsUtf8;
  } cases[] = {
      {"/at499", std::string(498, 'a') + "utf-8" + chinese, {}, true},
      {"/at500", std::string(499, 'a') + "utf-8" + chinese, {}, false},
      {"/capitalsInBody", "UTF-8" + chinese, {}, false},
      {"/capitalsInHeader", chinese, {"Content-Type: text/html; charset=UTF-8"}, true},
      {"/at500AndHeader", std::string(499, 'a') + "utf-8" + chinese, {"X-Set: utf-8"}, true},
      {"/none", "plain " + chinese, {}, false},
  };
  LoopbackServer server([&](const RecordedRequest& request) {
    for (const auto& c : cases) {
      if (request.target == c.path) return Reply::Http(200, c.body, c.headerLines);
    }
    return Reply::Http(404, "");
  });
  for (const auto& c : cases) {
    std::string expected = c.body;
    // Only the last three bytes are non-ASCII, so only they change when the body is read as GBK.
    if (!c.takenAsUtf8) expected.replace(expected.size() - 3, 3, readAsGbk);
    EXPECT_EQ(WebRequest(server.Url(c.path)), expected) << c.path;
  }
}

// The charset in Content-Type overrides the early "utf-8" in the body. The body is converted to
// UTF-8, the "&amp;" entity is left undecoded, and the report names the charset as GB18030.
TEST_F(WebRequestTest, DecodesAGbkPageByItsContentTypeToUtf8) {
  LoopbackServer server([](const RecordedRequest&) {
    // "两江四湖 & 灯光" in GBK, with a "utf-8" early in the page that no longer decides.
    return Reply::Http(200, "utf-8 \xC1\xBD\xBD\xAD\xCB\xC4\xBA\xFE &amp; \xB5\xC6\xB9\xE2",
                       {"Content-Type: text/html; charset=gbk"});
  });
  WebRequestReport report;
  const std::string body = WebRequestWithReport(server.Url("/gbk"), NetworkSettings(), report);
  EXPECT_EQ(body,
            "utf-8 \xE4\xB8\xA4\xE6\xB1\x9F\xE5\x9B\x9B\xE6\xB9\x96 &amp; "
            "\xE7\x81\xAF\xE5\x85\x89");
  EXPECT_EQ(report.charset, "GB18030");
}

// The three paths cover chunked framing, no length with reading until close, and a Content-Length
// reply split mid-field with 30 ms pauses. Each must give "abcde".
TEST_F(WebRequestTest, ReadsEveryFramingOfTheBody) {
  LoopbackServer server([](const RecordedRequest& request) {
    if (request.target == "/chunked") {
      return Reply::Bytes(
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
    }
    if (request.target == "/untilClose") return Reply::Bytes("HTTP/1.1 200 OK\r\n\r\nabcde");
    Reply reply;  // Content-Length, sent in pieces with pauses between them
    reply.pieces = {
        {"HTTP/1.1 200 OK\r\nContent-", 0ms}, {"Length: 5\r\n\r\nab", 30ms}, {"cde", 30ms}};
    return reply;
  });
  for (const char* path : {"/chunked", "/untilClose", "/pieces"}) {
    std::string headers;
    // The eleventh argument receives the answer's header block.
    EXPECT_EQ(WebRequest(server.Url(path), 0, {}, nullptr, nullptr, nullptr, nullptr, false,
                         nullptr, std::nullopt, &headers),
              "abcde")
        << path;
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n")) << path;
    // The header block keeps the status line and fields, each ending in CRLF, but drops the blank
    // line that ends the block.
    EXPECT_TRUE(headers.ends_with("\r\n") && !headers.ends_with("\r\n\r\n")) << path;
  }
}

// With no Location, the redirect output receives the whole header block. A later Location replaces
// an earlier one, and Content-Location is never taken. Set-Cookie values are collected as
// name=value pairs.
TEST_F(WebRequestTest, ScansTheHeaderBlockForLocationAndCookies) {
  LoopbackServer server([](const RecordedRequest& request) {
    if (request.target == "/scan/plain") return Reply::Http(200, "p");
    if (request.target == "/scan/content") {
      return Reply::Http(200, "c", {"Location: first", "Location: y", "Content-Location: x"});
    }
    if (request.target == "/scan/only-content")
      return Reply::Http(200, "o", {"Content-Location: x"});
    // Path-scoped, so that the cookies stay away from the other tests.
    return Reply::Http(200, "k",
                       {"Set-Cookie: a=1; path=/scan/cookies", "Set-Cookie: b=2",
                        "set-cookie: c=3; path=/scan/cookies", "Set-Cookie: ; path=/scan/cookies",
                        "X-Set-Cookie: d=4"});
  });
  {
    std::string redirect, headers;
    WebRequest(server.Url("/scan/plain"), 0, {}, nullptr, nullptr, nullptr, &redirect, false,
               nullptr, std::nullopt, &headers);
    // For a one-byte body, Content-Length is the only field Reply::Http adds.
    EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n");
    EXPECT_EQ(redirect, headers);
  }
  {
    std::string redirect;
    WebRequest(server.Url("/scan/content"), 0, {}, nullptr, nullptr, nullptr, &redirect);
    EXPECT_EQ(redirect, "y");  // a later Location field replaces an earlier one
  }
  {
    // Content-Location names the body's own address, no redirect target.
    std::string redirect, headers;
    WebRequest(server.Url("/scan/only-content"), 0, {}, nullptr, nullptr, nullptr, &redirect, false,
               nullptr, std::nullopt, &headers);
    EXPECT_EQ(redirect, headers);
  }
  {
    std::string returned = "old";
    // "old" is replaced, not appended to, and only "; " joins the pairs, with attributes dropped.
    WebRequest(server.Url("/scan/cookies/page"), 0, {}, nullptr, &returned);
    // Set-Cookie fields in any letter case, with or without attributes; an empty
    // pair adds nothing, and a field of another name is no Set-Cookie.
    EXPECT_EQ(returned, "a=1; b=2; c=3");
  }
}

// When a cookies string is passed, the store is skipped. The cookies string is written back with
// "; " between pairs, while returned cookies use ";" alone. On the next call the string goes out
// as a single Cookie line. After it, new cookies come first, then old ones not replaced: t=deleted
// removes t and u=3 joins, giving "u=3; s=1".
TEST_F(WebRequestTest, CallersCookiesBypassTheStoreAndAreMerged) {
  LoopbackServer server([](const RecordedRequest& request) {
    if (request.target == "/jar/set") {
      return Reply::Http(200, "", {"Set-Cookie: s=1; path=/jar", "Set-Cookie: t=2; path=/jar"});
    }
    if (request.target == "/jar/next") {
      return Reply::Http(200, "",
                         {"Set-Cookie: t=deleted; path=/jar", "Set-Cookie: u=3; path=/jar"});
    }
    return Reply::Http(200, "");
  });
  std::string cookies;  // passed, empty
  std::string returned;
  WebRequest(server.Url("/jar/set"), 0, {}, &cookies, &returned);
  EXPECT_EQ(cookies, "s=1; t=2");
  EXPECT_EQ(returned, "s=1;t=2");
  EXPECT_FALSE(server.Requests()[0].HasHeader("Cookie"));

  WebRequest(server.Url("/jar/next"), 0, {}, &cookies, &returned);
  EXPECT_EQ(server.Requests()[1].Header("Cookie"), "s=1; t=2");
  EXPECT_EQ(CountOf(server.Requests()[1].headers, "Cookie:"), 1u);
  EXPECT_EQ(cookies, "u=3; s=1");

  // Nothing of this went into the store: a request using the store sends none.
  WebRequest(server.Url("/jar/quiet"));
  EXPECT_FALSE(server.Requests()[2].HasHeader("Cookie"));
}

// The first call's z=9 reaches the second call through the store. The third call passes an empty
// cookies string, which skips the store, so no Cookie line is sent.
TEST_F(WebRequestTest, TheProcessCookieStoreCarriesCookiesToTheNextRequest) {
  LoopbackServer server([](const RecordedRequest& request) {
    if (request.target == "/store/set") {
      return Reply::Http(200, "", {"Set-Cookie: z=9; path=/store"});
    }
    return Reply::Http(200, "");
  });
  WebRequest(server.Url("/store/set"));
  WebRequest(server.Url("/store/check"));
  std::string cookies;
  WebRequest(server.Url("/store/check"), 0, {}, &cookies);  // passing cookies bypasses it
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].Header("Cookie"), "z=9");
  EXPECT_FALSE(requests[2].HasHeader("Cookie"));
}

// Four threads make five requests each, so each of the numbers 0-4, 10-14, 20-24 and 30-34 sets a
// distinct cookie. All 20 must arrive together in the final Cookie line, which shows that no
// concurrent store was lost.
TEST_F(WebRequestTest, TheCookieStoreIsSharedSafelyBetweenThreads) {
  LoopbackServer server([](const RecordedRequest& request) {
    if (request.target == "/threads/check") return Reply::Http(200, "");
    // substr(9) strips "/threads/", so "/threads/12" sets "n12=1".
    return Reply::Http(200, "", {"Set-Cookie: n" + request.target.substr(9) + "=1; path=/threads"});
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&server, t] {
      for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(WebRequest(server.Url("/threads/" + std::to_string(t * 10 + i))).empty());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  WebRequest(server.Url("/threads/check"));
  EXPECT_EQ(CountOf(server.Requests().back().Header("Cookie"), "=1"), 20u);
}

// Method 1 sends POST, method 2 sends GET with a body, and method 0 sends GET with no body and no
// Content-Length. Non-empty post bytes win over the post text and may hold NUL bytes. Afterwards
// the post bytes hold the body that was sent, or stay as given when none was sent.
TEST_F(WebRequestTest, SendsTheBodyForEveryMethodButZero) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "ok"); });
  const struct {
    int method;
    std::string postText;
    std::string postBytes;
    const char* verb;
    bool hasBody;
    std::string body;
  } cases[] = {
      {1, "a=1", "", "POST", true, "a=1"},
      {1, "", "", "POST", true, ""},
      {1, "ignored", "x\0y"s, "POST", true, "x\0y"s},
      {2, "b=2", "", "GET", true, "b=2"},
      {0, "c=3", "", "GET", false, ""},
      {1, "", std::string(3000, 'p'), "POST", true, std::string(3000, 'p')},
  };
  for (const auto& c : cases) {
    std::string postBytes = c.postBytes;
    EXPECT_EQ(WebRequest(server.Url("/form"), c.method, c.postText, nullptr, nullptr, nullptr,
                         nullptr, false, &postBytes),
              "ok");
    const RecordedRequest sent = server.Requests().back();
    SCOPED_TRACE(testing::Message() << "method " << c.method << " text " << c.postText);
    EXPECT_EQ(sent.method, c.verb);
    EXPECT_EQ(sent.body, c.body);
    EXPECT_EQ(sent.HasHeader("Content-Length"), c.hasBody);
    EXPECT_EQ(postBytes, c.hasBody ? c.body : c.postBytes);
    EXPECT_EQ(CountOf(sent.headers, "Content-Type:"), 1u);
    EXPECT_FALSE(sent.HasHeader("Expect"));
  }
}

// The eighth argument, true, turns off the client's own redirects. The program then follows an
// "HTTP/1.1 301" itself, reusing the completed header text and the cookies.
TEST_F(WebRequestTest, FollowsA301ToTheLocationPlusThePathOfTheCall) {
  LoopbackServer server([&](const RecordedRequest& request) {
    if (request.target == "/P") return Reply::Http(301, "gone", {"Location: " + server.Url("/L")});
    return Reply::Http(200, "moved here \xE4\xB8\xAD", {"Content-Type: text/html; charset=utf-8"});
  });
  Outputs out;
  out.cookies = "k=v";
  const std::string address = server.Url("/P");
  const std::string body = WebRequest(address, 0, {}, &out.cookies, &out.returnedCookies,
                                      &out.extraHeaders, &out.redirectAddress, true);
  EXPECT_EQ(body, "moved here \xE4\xB8\xAD");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The Location path /L plus the called path /P gives /L/P.
  EXPECT_EQ(requests[1].target, "/L/P");
  // The follow-up starts from the completed header text: the first address as
  // Referer, no second Accept line, one more Cookie line.
  EXPECT_EQ(requests[1].Header("Referer"), address);
  EXPECT_EQ(CountOf(requests[1].headers, "Accept: */*"), 1u);
  EXPECT_EQ(CountOf(requests[1].headers, "Cookie: k=v"), 2u);
  EXPECT_TRUE(out.redirectAddress.starts_with("HTTP/1.1 200 OK\r\n"));
}

// Each follow-up appends the previous target's path to the Location, so /x becomes /m/x, then
// /m/m/x. The final target's ten "/m" segments and the request count together fix the bound, and
// the call then gives up with an empty body.
TEST_F(WebRequestTest, StopsFollowingA301LoopAtTheBound) {
  LoopbackServer server([&](const RecordedRequest&) {
    return Reply::Http(301, "again", {"Location: " + server.Url("/m")});
  });
  std::string redirect;
  EXPECT_EQ(WebRequest(server.Url("/x"), 0, {}, nullptr, nullptr, nullptr, &redirect, true), "");
  EXPECT_EQ(server.RequestCount(), 1u + kMaxMovedFollowUps);
  EXPECT_EQ(server.Requests().back().target, "/m/m/m/m/m/m/m/m/m/m/x");
}

// Without suppression, the client follows the 301 and 302 to the Location as given, with no path
// appended, and the redirect output gets the final header block. With suppression, the 302's own
// body comes back and the redirect output holds the Location. An HTTP/1.0 301 starts no follow-up
// of the program's own. A loop stops after 11 requests, and an unreachable target fails.
TEST_F(WebRequestTest, RedirectsAreTheClientsUnlessSuppressed) {
  const uint16_t closedPort = ClosedPort();
  LoopbackServer server([&](const RecordedRequest& request) {
    if (request.target == "/302") {
      return Reply::Bytes("HTTP/1.1 302 Moved Temporarily\r\nLocation: " + server.Url("/to") +
                          "\r\nContent-Length: 4\r\n\r\n302!");
    }
    if (request.target == "/301") {
      return Reply::Http(301, "301!", {"Location: " + server.Url("/to")});
    }
    if (request.target == "/10") {
      return Reply::Bytes("HTTP/1.0 301 Moved Permanently\r\nLocation: " + server.Url("/to") +
                          "\r\nContent-Length: 4\r\n\r\n1.0!");
    }
    if (request.target == "/loop") return Reply::Http(302, "", {"Location: /loop"});
    if (request.target == "/dead") {
      return Reply::Http(302, "", {"Location: http://127.0.0.1:" + std::to_string(closedPort)});
    }
    return Reply::Http(200, "final");
  });
  enum Redirect { kLocation, kFinalHeaders, kSpaces };
  const struct {
    const char* path;
    bool noRedirect;
    const char* body;
    size_t requests;
    Redirect redirect;
  } cases[] = {
      {"/302", false, "final", 2, kFinalHeaders}, {"/302", true, "302!", 1, kLocation},
      {"/301", false, "final", 2, kFinalHeaders},  // the client's: to the Location as it is
      {"/10", true, "1.0!", 1, kLocation},         // not "HTTP/1.1 301": no follow-up of our own
      {"/loop", false, "", 11, kSpaces},           // the client gives up after 10 redirects
      {"/dead", false, "", 1, kSpaces},            // a target that cannot be reached
  };
  for (const auto& c : cases) {
    const size_t before = server.RequestCount();
    std::string redirect;
    EXPECT_EQ(
        WebRequest(server.Url(c.path), 0, {}, nullptr, nullptr, nullptr, &redirect, c.noRedirect),
        c.body)
        << c.path;
    // Counting only this server's requests gives /dead a count of 1, because the closed port
    // belongs to no server.
    EXPECT_EQ(server.RequestCount() - before, c.requests) << c.path;
    switch (c.redirect) {
      case kLocation:
        EXPECT_EQ(redirect, server.Url("/to")) << c.path;
        break;
      case kFinalHeaders:
        EXPECT_TRUE(redirect.starts_with("HTTP/1.1 200 OK\r\n")) << c.path;
        break;
      case kSpaces:
        // Five thousand spaces is what the header and redirect outputs hold after a failed
        // request.
        EXPECT_EQ(redirect, std::string(5000, ' ')) << c.path;
        break;
    }
  }
}

// An answer whose header block has exactly `blockBytes` bytes.
Reply ReplyWithHeaderBlockOf(size_t blockBytes, const std::string& body) {
  // The pad length subtracts the CRLF that ends the X-Pad line. The final blank line is not
  // counted, matching the header output: a block of 4999 gives headers.size() == 4999.
  const std::string start = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\nSet-Cookie: big=1; path=/big\r\nX-Pad: ";
  const std::string pad(blockBytes - start.size() - 2, 'p');
  return Reply::Bytes(start + pad + "\r\n\r\n" + body);
}

// A 4999-byte block passes through. At 5000 bytes, the headers and redirect outputs become 5000
// spaces and the returned cookies empty, yet the body still comes back.
TEST_F(WebRequestTest, AHeaderBlockBeyond4999BytesIsFiveThousandSpaces) {
  LoopbackServer server([](const RecordedRequest& request) {
    return ReplyWithHeaderBlockOf(request.target == "/big/fits" ? 4999 : 5000, "utf-8 body");
  });
  {
    std::string headers, redirect, returned;
    EXPECT_EQ(WebRequest(server.Url("/big/fits"), 0, {}, nullptr, &returned, nullptr, &redirect,
                         false, nullptr, std::nullopt, &headers),
              "utf-8 body");
    EXPECT_EQ(headers.size(), 4999u);
    EXPECT_EQ(returned, "big=1");
  }
  {
    std::string headers, redirect, returned = "x";
    EXPECT_EQ(WebRequest(server.Url("/big/over"), 0, {}, nullptr, &returned, nullptr, &redirect,
                         false, nullptr, std::nullopt, &headers),
              "utf-8 body");
    EXPECT_EQ(headers, std::string(5000, ' '));
    EXPECT_EQ(redirect, std::string(5000, ' '));
    EXPECT_EQ(returned, "");
  }
}

// The addresses cover a closed port, an empty port (0), a port above 65535 and a host under
// .invalid. Each gives an empty body and leaves every output as initialised, including empty post
// bytes, because no request went out.
TEST_F(WebRequestTest, AFailedConnectionChangesNoParameter) {
  const std::string addresses[] = {
      "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x",
      "127.0.0.1:/x",  // port 0
      "http://127.0.0.1:70000/x",
      "http://no-such-host.invalid/x",
  };
  for (const std::string& address : addresses) {
    Outputs out;
    out.extraHeaders = "X-A: 1";
    out.redirectAddress = "keep";
    EXPECT_EQ(
        WebRequest(address, 1, "a=1", &out.cookies, &out.returnedCookies, &out.extraHeaders,
                   &out.redirectAddress, false, &out.postBytes, std::nullopt, &out.responseHeaders),
        "")
        << address;
    EXPECT_EQ(out.cookies, "c=keep");
    EXPECT_EQ(out.returnedCookies, "keep");
    EXPECT_EQ(out.extraHeaders, "X-A: 1");
    EXPECT_EQ(out.redirectAddress, "keep");
    EXPECT_EQ(out.postBytes, "");
    EXPECT_EQ(out.responseHeaders, "keep");
  }
}

// One server closes without answering and the other goes silent for 30 s. With a 1 s stall
// timeout, both calls fail within 10 s. The header text and post bytes show the request was sent,
// while the failure markers and cleared returned cookies show the answer never came.
TEST_F(WebRequestTest, AnAnswerThatNeverComesIsAFailedRequest) {
  LoopbackServer server([](const RecordedRequest& request) {
    Reply reply;
    if (request.target == "/closed") {
      reply.closeWithoutAnswer = true;
    } else {
      reply.silenceAfter = 30s;
    }
    return reply;
  });
  Change([](HttpSettings& settings) { settings.stallTimeoutSeconds = 1; });
  for (const char* path : {"/closed", "/silent"}) {
    Outputs out;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(WebRequest(server.Url(path), 1, "a=1", &out.cookies, &out.returnedCookies,
                         &out.extraHeaders, &out.redirectAddress, false, &out.postBytes,
                         std::nullopt, &out.responseHeaders),
              "")
        << path;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // The request went out: the header text and body bytes are the caller's now.
    EXPECT_TRUE(out.extraHeaders.starts_with("Referer: "));
    EXPECT_EQ(out.postBytes, "a=1");
    EXPECT_EQ(out.responseHeaders, std::string(5000, ' '));
    EXPECT_EQ(out.redirectAddress, std::string(5000, ' '));
    EXPECT_EQ(out.returnedCookies, "");
    EXPECT_EQ(out.cookies, "c=keep");
  }
}

// A stall after 3 of 10 promised bytes returns what arrived, together with the header block, not a
// failure.
TEST_F(WebRequestTest, ABodyThatStallsPartWayKeepsWhatCame) {
  LoopbackServer server([](const RecordedRequest&) {
    Reply reply = Reply::Bytes("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    reply.silenceAfter = 30s;
    return reply;
  });
  Change([](HttpSettings& settings) { settings.stallTimeoutSeconds = 1; });
  std::string headers;
  EXPECT_EQ(WebRequest(server.Url("/"), 0, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                       std::nullopt, &headers),
            "abc");
  EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n");
}

// With a limit of 64 KiB, a body of exactly the limit passes. One byte more, or a body that never
// ends, fails with the failure marker.
TEST_F(WebRequestTest, ABodyBeyondTheSizeLimitFailsTheRequest) {
  constexpr size_t kLimit = 64 * 1024;
  LoopbackServer server([](const RecordedRequest& request) {
    if (request.target == "/endless") {
      Reply reply = Reply::Bytes("HTTP/1.1 200 OK\r\n\r\n");
      reply.endless = true;
      return reply;
    }
    return Reply::Http(200, std::string(request.target == "/limit" ? kLimit : kLimit + 1, 'b'));
  });
  Change([](HttpSettings& settings) { settings.maxBodyBytes = kLimit; });
  EXPECT_EQ(WebRequest(server.Url("/limit")).size(), kLimit);
  for (const char* path : {"/over", "/endless"}) {
    std::string headers;
    EXPECT_EQ(WebRequest(server.Url(path), 0, {}, nullptr, nullptr, nullptr, nullptr, false,
                         nullptr, std::nullopt, &headers),
              "")
        << path;
    EXPECT_EQ(headers, std::string(5000, ' ')) << path;
  }
}

// Given as host:port, the proxy receives the request target in absolute form with the host
// lower-cased, and the Host field lower-cased as well.
TEST_F(WebRequestTest, GoesThroughTheProxyForHttpAddressesOnly) {
  LoopbackServer proxy([](const RecordedRequest&) { return Reply::Http(200, "via proxy"); });
  const std::string proxyText = "127.0.0.1:" + std::to_string(proxy.port());
  EXPECT_EQ(WebRequest("http://Far.Example/p?q", 0, {}, nullptr, nullptr, nullptr, nullptr, false,
                       nullptr, proxyText),
            "via proxy");
  ASSERT_EQ(proxy.RequestCount(), 1u);
  EXPECT_EQ(proxy.Requests()[0].target, "http://far.example/p?q");
  EXPECT_EQ(proxy.Requests()[0].Header("Host"), "far.example");

  // Left out, the proxy is not used: the address is reached directly.
  LoopbackServer direct([](const RecordedRequest&) { return Reply::Http(200, "direct"); });
  // Without the proxy argument the request goes direct, so the proxy's count stays at 1.
  EXPECT_EQ(WebRequest(direct.Url("/d")), "direct");
  EXPECT_EQ(proxy.RequestCount(), 1u);
}

class WebRequestTlsTest : public WebRequestTest {
 protected:
  // Each test gets a fresh self-signed certificate and key under the test's temporary directory;
  // TearDown deletes both files before restoring the settings.
  void SetUp() override {
    WebRequestTest::SetUp();
    const auto directory = std::filesystem::path(testing::TempDir()) / "web_request_tls";
    std::filesystem::create_directories(directory);
    identity_ = test::MakeSelfSignedIdentity(directory.string());
  }
  void TearDown() override {
    std::filesystem::remove(identity_.certificatePemPath);
    std::filesystem::remove(identity_.privateKeyPemPath);
    WebRequestTest::TearDown();
  }
  test::TlsIdentity identity_;
};

// Without caFile the handshake is refused before any request reaches the server, which leaves the
// count at 0 and the failure marker in the headers. With caFile pointing at the certificate, the
// fetch succeeds, and the Host field shows the TLS server is reached as localhost.
TEST_F(WebRequestTlsTest, RefusesAnUntrustedCertificateAndFetchesWithATrustedOne) {
  LoopbackServer server([](const RecordedRequest&) { return Reply::Http(200, "secret"); },
                        identity_);
  std::string headers;
  EXPECT_EQ(WebRequest(server.Url("/s"), 0, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                       std::nullopt, &headers),
            "");
  EXPECT_EQ(headers, std::string(5000, ' '));
  EXPECT_EQ(server.RequestCount(), 0u);

  const std::string caFile = identity_.certificatePemPath;
  HttpSettings settings = GetHttpSettings();
  settings.caFile = caFile;
  SetHttpSettings(settings);
  EXPECT_EQ(WebRequest(server.Url("/s")), "secret");
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("Host"), "localhost:" + std::to_string(server.port()));

  // A proxy is for http addresses only: an https one goes direct.
  LoopbackServer proxy([](const RecordedRequest&) { return Reply::Http(200, "via proxy"); });
  // The proxy argument is ignored for https: the answer comes from the TLS server and the proxy's
  // count stays at 0.
  EXPECT_EQ(WebRequest(server.Url("/s"), 0, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                       "127.0.0.1:" + std::to_string(proxy.port())),
            "secret");
  EXPECT_EQ(proxy.RequestCount(), 0u);
}

// The client follows the 302 from plain http to https. The certificate is trusted through caFile,
// and the header output holds only the final answer's block.
TEST_F(WebRequestTlsTest, FollowsARedirectFromHttpToHttps) {
  LoopbackServer secure([](const RecordedRequest&) { return Reply::Http(200, "secure"); },
                        identity_);
  LoopbackServer plain([&](const RecordedRequest&) {
    return Reply::Http(302, "", {"Location: " + secure.Url("/in")});
  });
  HttpSettings settings = GetHttpSettings();
  settings.caFile = identity_.certificatePemPath;
  SetHttpSettings(settings);
  std::string headers;
  EXPECT_EQ(WebRequest(plain.Url("/out"), 0, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                       std::nullopt, &headers),
            "secure");
  EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n");
}

// The text after the first colon is trimmed at both ends. Tab and CR survive, but the three-byte
// sequence around "v" is trimmed. No colon, or nothing after it, gives an empty string.
TEST(ValueAfterColonTest, IsTheTrimmedTextAfterTheFirstColon) {
  const std::pair<const char*, const char*> cases[] = {
      {"Location:  http://a/b ", "http://a/b"},
      {"a:b:c", "b:c"},
      {"no colon", ""},
      {"x:\xE3\x80\x80v\xE3\x80\x80", "v"},
      {"x:\tv\r", "\tv\r"},  // only spaces are trimmed
      {"x:", ""},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ValueAfterColon(text), value) << text;
}

}  // namespace
}  // namespace yj
