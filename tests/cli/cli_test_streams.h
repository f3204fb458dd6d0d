// Captures what the command line and the terminal view write to their streams,
// and runs the command line with them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"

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

// Runs `yunjing arguments...` with `input` as standard input and `streams` as
// its output; the exit status, or -1 when the window would have been wanted.
inline int RunYunjing(std::vector<std::string> arguments, CapturedStreams& streams,
                      const std::string& input = {}) {
  arguments.insert(arguments.begin(), "yunjing");
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::istringstream in(input);
  const ConsoleStreams console{&in, streams.out(), streams.err()};
  return RunCommandLine(static_cast<int>(arguments.size()), argv.data(), console).value_or(-1);
}

}  // namespace yj::test
