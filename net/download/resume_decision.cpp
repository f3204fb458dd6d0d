/*
 * Turns the head of an answer to a ranged request into one resume step by comparing its
 * Content-Range with the partial file's size and its validator with the recorded one.
 */
#include "net/download/resume_decision.h"

namespace yj {

std::string_view ValidatorOf(const AnswerHead& answer) {
  if (auto tag = answer.Field("ETag")) return *tag;
  return answer.Field("Last-Modified").value_or(std::string_view());
}

ResumeDecision DecideResume(const AnswerHead& answer, int64_t partialSize,
                            std::string_view recordedValidator) {
  const int status = answer.status;
  const std::optional<AnswerHead::Range> range = answer.ContentRange();
  if (status == 206) {
    const std::string_view validator = ValidatorOf(answer);
    // An empty validator on either side never counts as a change, so a record without one still
    // resumes.
    const bool changed =
        !recordedValidator.empty() && !validator.empty() && validator != recordedValidator;
    if (!range || range->first != partialSize || changed) return {ResumeStep::kStartAfresh};
    return {ResumeStep::kAppend, range->total >= 0 ? range->total : -1};
  }
  if (status == 416) {
    if (range && range->first < 0 && range->total == partialSize) {
      return {ResumeStep::kComplete, partialSize};
    }
    return {ResumeStep::kStartAfresh};
  }
  if (status >= 200 && status < 300) {
    // A chunked body has no known length, so its total is -1.
    return {ResumeStep::kReplace, answer.IsChunked() ? -1 : answer.ContentLength().value_or(-1)};
  }
  return {ResumeStep::kFail};
}

}  // namespace yj
