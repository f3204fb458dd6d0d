// What a resume answer means for the partial file it answers: one judgement
// that both picture transfers follow, so a picture resumes, completes or starts
// afresh alike over either.
//
// The partial file holds `partialSize` bytes of a picture and records the
// validator (ETag or Last-Modified) of the answer it came from. The answer to
// "Range: bytes=<partialSize>-" is:
// - 206 whose range starts at the partial file's end and whose validator does
//   not contradict the recorded one: its body continues the file (kAppend);
// - 416 whose total is the partial file's size: the file is complete (kComplete);
// - any other 2xx: the whole picture, which replaces the partial file (kReplace);
// - 206 elsewhere, 416 with another total, or a changed validator: the file
//   belongs to another version; it goes and the picture is asked for afresh
//   (kStartAfresh);
// - an error status: the try fails; the partial file stays for a later try (kFail).
#pragma once

#include <cstdint>
#include <string_view>

#include "net/download/answer_head.h"

namespace yj {

enum class ResumeStep { kAppend, kComplete, kReplace, kStartAfresh, kFail };

struct ResumeDecision {
  ResumeStep step = ResumeStep::kFail;
  int64_t total = -1;  // the complete picture's size where the answer tells it, else -1
};

// `answer` is the final answer's head (redirects followed); a validator is
// only taken as changed when both the record and the answer carry one.
ResumeDecision DecideResume(const AnswerHead& answer, int64_t partialSize,
                            std::string_view recordedValidator);

// The validator an answer carries for its body: ETag, else Last-Modified.
std::string_view ValidatorOf(const AnswerHead& answer);

}  // namespace yj
