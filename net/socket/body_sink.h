// Where the body of a picture goes: the caller's buffer in memory mode, else
// the partial file, which is opened (and, when new, given its origin record)
// on the first bytes written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "net/download/partial_file.h"
#include "text/text_operations.h"

namespace yj {

struct SinkPlace {
  bool memoryMode = false;
  std::string* data = nullptr;  // memory mode: replaced by the body; may be null
  std::filesystem::path partial;
  PartialOrigin origin;      // recorded when the partial file starts afresh
  bool startAfresh = false;  // truncate the partial file instead of continuing it
  int32_t flushThreshold = 0;
};

class BodySink {
 public:
  explicit BodySink(SinkPlace place);

  bool Started() const { return started_; }
  int error() const { return error_; }  // errno of the first failure

  bool Start();
  bool Write(std::string_view bytes);
  bool Close();

 private:
  bool Fail(int error);

  SinkPlace place_;
  PartialWriter writer_;
  bool started_ = false;
  bool wroteAny_ = false;
  int error_ = 0;
};

}  // namespace yj
