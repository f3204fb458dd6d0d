// Holds the first body bytes of a picture back until they show a picture, so
// that an error page answered with 200 is never written as one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "net/download/image_signature.h"
#include "text/text_operations.h"

namespace yj {

class ImageGate {
 public:
  // `check` off: every byte passes. A resumed body continues `base` bytes of
  // `partial`, which count as its first bytes; with 16 or more of them the
  // partial file was checked when it started.
  ImageGate(bool check, int64_t base, const std::filesystem::path& partial);

  // Takes body bytes. kImage: `release` holds what may now be written when the
  // check has just been passed (the held bytes and these), else it is empty
  // and `bytes` may be written. kNeedMore: held. kNotImage: refused. `atEnd`:
  // no more bytes come, so the check must decide.
  ImageCheck Pass(std::string_view bytes, bool atEnd, std::string& release);

 private:
  bool open_ = true;
  std::string held_;
  size_t fromPartial_ = 0;  // how many of the held bytes are in the partial file already
};

}  // namespace yj
