/*
 * These tests check ParseAnswerHead and the accessors of the AnswerHead it returns: the status
 * line, field lookup by name, Content-Length, Transfer-Encoding and Content-Range. Each test
 * builds a raw head string, parses it once and compares what the accessors report. Bad input never
 * throws in these tests. The status parts come back as zeros with an empty phrase, and the other
 * accessors return no value. The last test cuts heads at every length to check that parsing stays
 * within the given bytes.
 */
#include "net/download/answer_head.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace yj {
namespace {

// A status must be exactly three digits from 100 up, after one space. "HTTP/2" with no minor gives
// minor 0, and trailing spaces are cut from the phrase.
TEST(AnswerHeadTest, StatusLineGivesVersionStatusAndPhrase) {
  struct Case {
    std::string line;
    int major, minor, status;
    const char* phrase;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK", 1, 1, 200, "OK"},
      {"HTTP/1.0 404 Not Found", 1, 0, 404, "Not Found"},
      {"HTTP/1.1 204", 1, 1, 204, ""},
      {"HTTP/1.1 206 Partial Content  ", 1, 1, 206, "Partial Content"},
      {"HTTP/2 200", 2, 0, 200, ""},
      {"HTTP/2 404 Not Found", 2, 0, 404, "Not Found"},
      {"HTTP/1. 200 OK", 0, 0, 0, ""},
      {"HTTP/1.1200 OK", 0, 0, 0, ""},
      {"HTTP/1.1 2000 OK", 0, 0, 0, ""},
      {"HTTP/1.1 20 OK", 0, 0, 0, ""},
      {"HTTP/11 200 OK", 0, 0, 0, ""},
      {"http/1.1 200 OK", 0, 0, 0, ""},
      {"ICY 200 OK", 0, 0, 0, ""},
      {"HTTP/1.1 000 OK", 0, 0, 0, ""},
      {"HTTP/1.1 099 Odd", 0, 0, 0, ""},
      {"", 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A field is appended so the status line is always followed by another line, as in real heads.
    const AnswerHead head = ParseAnswerHead(c.line + "\r\nContent-Length: 1");
    EXPECT_EQ(head.versionMajor, c.major);
    EXPECT_EQ(head.versionMinor, c.minor);
    EXPECT_EQ(head.status, c.status);
    EXPECT_EQ(head.reasonPhrase, c.phrase);
  }
}

// Lookup ignores case and takes the first match. A name must start the line, so "X-Content-Type"
// and a folded line starting with a space do not count. Names with spaces are rejected, and values
// are trimmed of spaces and tabs.
TEST(AnswerHeadTest, FieldsAreFoundByNameAtTheStartOfALine) {
  const AnswerHead head = ParseAnswerHead(
      "HTTP/1.1 200 OK\r\nX-Content-Type: text/plain\r\ncontent-TYPE:image/jpeg \r\n"
      "Content-Type: text/html\r\n folded continuation: no\r\nNo colon here\r\n"
      "Bad Name: x\r\nETag:\t\"abc\"\t\r\nLast-Modified: Mon\n");
  EXPECT_EQ(head.Field("Content-Type"), "image/jpeg") << "the first one, case-blind";
  EXPECT_EQ(head.Field("ETag"), "\"abc\"");
  EXPECT_EQ(head.Field("Last-Modified"), "Mon") << "a lone LF ends a line too";
  EXPECT_FALSE(head.Field("folded continuation").has_value());
  EXPECT_FALSE(head.Field("Bad Name").has_value());
  EXPECT_FALSE(head.Field("Location").has_value());
  EXPECT_FALSE(head.Field("HTTP/1.1 200 OK").has_value());
}

// Only plain digits that fit in int64 are accepted: INT64_MAX passes, and one more gives no value.
// Repeated fields are accepted only when they agree, so 5 with 5 gives 5 while 5 with 6 gives
// none.
TEST(AnswerHeadTest, ContentLengthIsANonNegativeNumberThatFits) {
  struct Case {
    const char* fields;
    std::optional<int64_t> length;
  };
  const Case cases[] = {
      {"Content-Length: 10", 10},
      {"content-length: 10", 10},
      {"Content-Length:10", 10},
      {"CONTENT-LENGTH:   0  ", 0},
      {"Content-Length: 3000000000", 3000000000},
      {"Content-Length: 9223372036854775807", INT64_MAX},
      {"X-Content-Length: 5\r\nContent-Length: 7", 7},
      {"X-Content-Length: 5", std::nullopt},
      {"Content-Length: 9223372036854775808", std::nullopt},
      {"Content-Length: 99999999999999999999999", std::nullopt},
      {"Content-Length: -5", std::nullopt},
      {"Content-Length: +5", std::nullopt},
      {"Content-Length: 5 6", std::nullopt},
      {"Content-Length: 5x", std::nullopt},
      {"Content-Length: ", std::nullopt},
      {"Content-Length: 5\r\nContent-Length: 6", std::nullopt},
      {"Content-Length: 5\r\nContent-Length: 5", 5},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const AnswerHead head = ParseAnswerHead(std::string("HTTP/1.1 200 OK\r\n") + c.fields);
    EXPECT_EQ(head.ContentLength(), c.length);
  }
}

// The coding list is comma-separated and compared case-blind. The literal is split after "\x81" so
// the hex escape does not swallow the 'c' of "chunked".
TEST(AnswerHeadTest, ChunkedIsNamedByTransferEncoding) {
  EXPECT_TRUE(ParseAnswerHead("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked").IsChunked());
  EXPECT_FALSE(ParseAnswerHead("HTTP/1.1 200 OK\r\nX-Note: chunked").IsChunked());
  // A high byte before the name is a byte of the value, not half of a character.
  EXPECT_TRUE(ParseAnswerHead("HTTP/1.1 200 OK\r\nTransfer-Encoding: \x81"
                              "chunked")
                  .IsChunked());
}

TEST(AnswerHeadTest, ContentRangeGivesFirstLastAndTotal) {
  struct Case {
    const char* value;
    bool valid;
    int64_t first, last, total;
  };
  const Case cases[] = {
      {"bytes 1000-1499/1500", true, 1000, 1499, 1500},
      {"bytes 0-0/*", true, 0, 0, -1},
      {"BYTES 5-9/10", true, 5, 9, 10},
      {"bytes */1000", true, -1, -1, 1000},
      {"*/1000", true, -1, -1, 1000},
      {"bytes 0-9223372036854775806/9223372036854775807", true, 0, INT64_MAX - 1, INT64_MAX},
      {"bytes */*", false, 0, 0, 0},
      {"bytes 10-5/100", false, 0, 0, 0},
      {"bytes 0-100/100", false, 0, 0, 0},
      {"bytes 0-9223372036854775808/*", false, 0, 0, 0},
      {"bytes -5-9/10", false, 0, 0, 0},
      {"bytes 5-9", false, 0, 0, 0},
      {"bytes x-9/10", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const AnswerHead head =
        ParseAnswerHead(std::string("HTTP/1.1 206 Partial Content\r\nContent-Range: ") + c.value);
    const std::optional<AnswerHead::Range> range = head.ContentRange();
    ASSERT_EQ(range.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(range->first, c.first);
    EXPECT_EQ(range->last, c.last);
    EXPECT_EQ(range->total, c.total);
  }
  // Only the exact field name counts, so "X-Range" gives no range.
  EXPECT_FALSE(ParseAnswerHead("HTTP/1.1 206 x\r\nX-Range: bytes 0-1/2").ContentRange());
}

TEST(AnswerHeadTest, ParsingIsTotalOverOddBytes) {
  // Each of these is cut at every length: the parser must neither crash nor
  // read outside the given bytes (AddressSanitizer watches the copies).
  const std::string heads[] = {
      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 1-2/3\r\nContent-Length: 2",
      std::string("HTTP/1.1 200\0OK\r\n:\r\n::\r\n\r\r\n\n\nA:\0\r\n", 30),
      "\xFF\xFE\r\n\xC4\xE3: \xBA\xC3\r\nContent-Range: bytes 5-/",
  };
  for (const std::string& whole : heads) {
    for (size_t size = 0; size <= whole.size(); ++size) {
      const std::string cut = whole.substr(0, size);
      const AnswerHead head = ParseAnswerHead(cut);
      // The results are discarded; only that each call returns on every cut matters.
      head.ContentLength();
      head.ContentRange();
      head.IsChunked();
    }
  }
}

}  // namespace
}  // namespace yj
