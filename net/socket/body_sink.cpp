#include "net/socket/body_sink.h"

#include <cerrno>

#include "net/download/download_types.h"

namespace yj {

BodySink::BodySink(SinkPlace place) : place_(std::move(place)) {
  if (place_.flushThreshold == 0) place_.flushThreshold = kDefaultFlushThreshold;
}

bool BodySink::Start() {
  started_ = true;
  if (place_.memoryMode) {
    if (place_.data != nullptr) place_.data->clear();
    return true;
  }
  if (!writer_.Open(place_.partial, place_.startAfresh)) return Fail(writer_.error());
  // Without its record the partial file would later be resumed for any other
  // address and stitched into a wrong picture: no record, no bytes.
  if (place_.startAfresh && !WriteOrigin(place_.partial, place_.origin)) {
    const int error = errno;
    writer_.Close();
    RemovePartial(place_.partial);
    return Fail(error);
  }
  return true;
}

bool BodySink::Write(std::string_view bytes) {
  if (!started_ && !Start()) return false;
  if (place_.memoryMode) {
    if (place_.data != nullptr) place_.data->append(bytes);
    return true;
  }
  // The first bytes go to disk at once, so that the partial file holds
  // something to resume from as early as possible.
  const bool first = !wroteAny_;
  wroteAny_ = true;
  if (!writer_.Append(bytes, first ? 0 : place_.flushThreshold)) return Fail(writer_.error());
  return true;
}

bool BodySink::Close() {
  if (place_.memoryMode || !writer_.IsOpen()) return error_ == 0;
  if (!writer_.Close()) return Fail(writer_.error());
  return true;
}

bool BodySink::Fail(int error) {
  error_ = error == 0 ? EIO : error;
  return false;
}

}  // namespace yj
