// Whether the first bytes of a body are those of a picture.
#pragma once

#include <cstddef>
#include <string_view>

namespace yj {

enum class ImageCheck {
  kImage,     // JPEG, PNG, GIF, WebP, BMP, AVIF or HEIF
  kNotImage,  // decided: no picture starts like this
  kNeedMore,  // too few bytes to tell; ask again with more (or at the end of the body)
};

// The most bytes the check looks at.
inline constexpr size_t kImageSignatureBytes = 16;

// `atEnd`: no more bytes will come, so kNeedMore becomes kNotImage.
ImageCheck CheckImageSignature(std::string_view firstBytes, bool atEnd = false);

}  // namespace yj
