// The pieces every libcurl transfer shares: heads as libcurl hands them over,
// and which redirects leave HTTPS for plain HTTP.
#include "net/web/curl_support.h"

#include "net/download/answer_head.h"

#include "gtest/gtest.h"

namespace yj {
namespace {

TEST(CurlSupportTest, ReadsHeadsOfEveryHttpVersion) {
  const AnswerHead http2 = ParseAnswerHead("HTTP/2 206 \r\ncontent-range: bytes 5-9/10\r\n");
  EXPECT_EQ(http2.status, 206);
  ASSERT_TRUE(http2.ContentRange());
  EXPECT_EQ(http2.ContentRange()->first, 5);
  EXPECT_EQ(ParseAnswerHead("HTTP/1.0 200 OK\r\n").status, 200);
  EXPECT_EQ(ParseAnswerHead("HTTP/3 404\r\n").status, 404);
  EXPECT_EQ(ParseAnswerHead("ICY 200 OK\r\n").status, 0);
}

TEST(CurlSupportTest, OnlyALeapFromHttpsToPlainHttpIsInsecure) {
  struct Case {
    const char* from;
    const char* location;
    bool insecure;
  };
  const Case cases[] = {
      {"https://a/p", "http://b/q", true}, {"HTTPS://a/p", "HTTP://b/q", true},
      {"https://a/p", "//b/q", false},  // keeps the scheme
      {"https://a/p", "/q", false},        {"https://a/p", "https://b/q", false},
      {"http://a/p", "http://b/q", false}, {"http://a/p", "https://b/q", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInsecureRedirect(c.from, c.location), c.insecure) << c.from << " -> " << c.location;
  }
}

}  // namespace
}  // namespace yj
