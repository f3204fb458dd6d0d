// Captures what the command line and the terminal view write to their streams.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace yj::test {

class CapturedStreams {
 public:
  CapturedStreams()
      : out_(open_memstream(&outText_, &outSize_)), err_(open_memstream(&errText_, &errSize_)) {}
  ~CapturedStreams() {
    Close();
    std::free(outText_);
    std::free(errText_);
  }
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;

  std::FILE* out() { return out_; }
  std::FILE* err() { return err_; }
  // What was written so far; the streams stay open.
  std::string Out() {
    std::fflush(out_);
    return std::string(outText_, outSize_);
  }
  std::string Err() {
    std::fflush(err_);
    return std::string(errText_, errSize_);
  }

 private:
  void Close() {
    if (out_ != nullptr) std::fclose(out_);
    if (err_ != nullptr) std::fclose(err_);
    out_ = err_ = nullptr;
  }
  char* outText_ = nullptr;
  char* errText_ = nullptr;
  size_t outSize_ = 0;
  size_t errSize_ = 0;
  std::FILE* out_;
  std::FILE* err_;
};

}  // namespace yj::test
