// The one judgement of a resume answer, from its head alone.
#include "net/download/resume_decision.h"

#include <gtest/gtest.h>

namespace yj {
namespace {

// Each row gives an answer head and the validator recorded with a 1000-byte partial file, and
// expects one step and one total, with -1 where no total is known or none applies.
TEST(ResumeDecisionTest, EachAnswerToARangeRequestHasOneMeaning) {
  struct Case {
    const char* name;
    const char* head;
    const char* recordedValidator;
    ResumeStep step;
    int64_t total;
  };
  // Every row resumes from byte 1000, so a 206 must start exactly there and a 416 must report
  // exactly this size.
  constexpr int64_t kPartial = 1000;
  const Case cases[] = {
      {"206 at the end", "HTTP/1.1 206 Partial\r\nContent-Range: bytes 1000-4999/5000", "",
       ResumeStep::kAppend, 5000},
      {"206 with an unknown total", "HTTP/1.1 206 Partial\r\nContent-Range: bytes 1000-4999/*", "",
       ResumeStep::kAppend, -1},
      {"206 same validator",
       "HTTP/1.1 206 P\r\nETag: \"v1\"\r\nContent-Range: bytes 1000-1999/2000", "\"v1\"",
       ResumeStep::kAppend, 2000},
      {"206 without a validator now", "HTTP/1.1 206 P\r\nContent-Range: bytes 1000-1999/2000",
       "\"v1\"", ResumeStep::kAppend, 2000},
      {"206 changed validator",
       "HTTP/1.1 206 P\r\nETag: \"v2\"\r\nContent-Range: bytes 1000-1999/2000", "\"v1\"",
       ResumeStep::kStartAfresh, -1},
      {"206 changed Last-Modified",
       "HTTP/1.1 206 P\r\nLast-Modified: Tue, 01 Dec 2026 00:00:00 GMT\r\n"
       "Content-Range: bytes 1000-1999/2000",
       "Mon, 30 Nov 2026 00:00:00 GMT", ResumeStep::kStartAfresh, -1},
      {"206 at another offset", "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-4999/5000", "",
       ResumeStep::kStartAfresh, -1},
      {"206 without a range", "HTTP/1.1 206 Partial\r\nContent-Length: 4000", "",
       ResumeStep::kStartAfresh, -1},
      {"416 at the size", "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */1000", "",
       ResumeStep::kComplete, 1000},
      {"416 with another total", "HTTP/1.1 416 R\r\nContent-Range: bytes */999", "",
       ResumeStep::kStartAfresh, -1},
      {"416 without a range", "HTTP/1.1 416 R", "", ResumeStep::kStartAfresh, -1},
      {"200 with a length", "HTTP/1.1 200 OK\r\nContent-Length: 5000", "", ResumeStep::kReplace,
       5000},
      {"200 chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked", "", ResumeStep::kReplace,
       -1},
      {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9", "", ResumeStep::kFail, -1},
      {"503", "HTTP/1.1 503 Busy", "", ResumeStep::kFail, -1},
      {"no HTTP", "SSH-2.0-OpenSSH", "", ResumeStep::kFail, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the parsed head is judged, never a body. For example, bytes 1000-4999/5000 starts at
    // the partial size and appends with total 5000, while bytes 0-4999/5000 starts elsewhere and
    // starts afresh.
    const ResumeDecision decision =
        DecideResume(ParseAnswerHead(c.head), kPartial, c.recordedValidator);
    // A changed ETag or Last-Modified restarts. A 206 that carries no validator still appends
    // against a recorded one.
    EXPECT_EQ(decision.step, c.step);
    EXPECT_EQ(decision.total, c.total);
  }
}

}  // namespace
}  // namespace yj
