// An answer's head read as fields, by name and only at the start of a line.
#include "net/web/answer_fields.h"

#include "gtest/gtest.h"

namespace yj {
namespace {

TEST(AnswerFieldsTest, ReadsTheStatusAndFieldsByName) {
  const AnswerFields answer = ParseAnswerFields(
      "HTTP/1.1 206 Partial Content\r\n"
      "content-length:  12 \r\n"
      "X-Content-Length: 99\r\n"
      "Content-Location: /elsewhere\r\n"
      "Set-Cookie: a=1\r\n"
      "SET-COOKIE: b=2; path=/\r\n"
      "X-Folded: one\r\n"
      "\ttwo\r\n"
      "no colon here\r\n"
      "\r\n"
      "Late: after the blank line\r\n");
  EXPECT_EQ(answer.status, 206);
  EXPECT_EQ(answer.reasonPhrase, "Partial Content");
  EXPECT_EQ(answer.Field("Content-Length").value_or(""), "12");
  EXPECT_FALSE(answer.Field("Location"));
  EXPECT_EQ(answer.Fields("set-cookie"), (std::vector<std::string_view>{"a=1", "b=2; path=/"}));
  EXPECT_EQ(answer.Field("x-folded").value_or(""), "one two");
  EXPECT_FALSE(answer.Field("Late"));
  EXPECT_EQ(ParseAnswerFields("HTTP/2 200\r\n").status, 200);
  EXPECT_EQ(ParseAnswerFields("ICY 200 OK\r\n").status, 0);
}

TEST(AnswerFieldsTest, ReadsLengthsAndRangesStrictly) {
  EXPECT_EQ(ParseLength("0"), 0);
  EXPECT_EQ(ParseLength(" 1234 "), 1234);
  for (const char* bad : {"", "-1", "12a", "1 2", "99999999999999999999"}) {
    EXPECT_FALSE(ParseLength(bad)) << bad;
  }
  const auto range = ParseContentRange("bytes 1000-1499/1500");
  ASSERT_TRUE(range);
  EXPECT_EQ(range->first, 1000);
  EXPECT_EQ(range->last, 1499);
  EXPECT_EQ(range->total, 1500);
  const auto unsatisfied = ParseContentRange("bytes */1500");
  ASSERT_TRUE(unsatisfied);
  EXPECT_EQ(unsatisfied->first, -1);
  EXPECT_EQ(unsatisfied->total, 1500);
  EXPECT_EQ(ParseContentRange("bytes 0-9/*")->total, -1);
  for (const char* bad : {"bytes 9-0/10", "bytes 0-10/10", "items 0-1/2", "bytes */*", "0-1/2"}) {
    EXPECT_FALSE(ParseContentRange(bad)) << bad;
  }
}

}  // namespace
}  // namespace yj
