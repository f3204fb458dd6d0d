/*
 * Holds body bytes until CheckImageSignature accepts them, first filling the buffer with bytes
 * already in the partial file, so that a resumed body is judged from its real start.
 */
#include "net/socket/image_gate.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace yj {
namespace {

std::string FirstBytes(const std::filesystem::path& file, int64_t size) {
  std::string bytes(static_cast<size_t>(std::min<int64_t>(size, kImageSignatureBytes)), '\0');
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd < 0 ? -1 : read(fd, bytes.data(), bytes.size());
  if (fd >= 0) close(fd);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

}  // namespace

ImageGate::ImageGate(bool check, int64_t base, const std::filesystem::path& partial) {
  // With at least kImageSignatureBytes already on disk, the partial file's start was checked when
  // it began.
  open_ = !check || base >= static_cast<int64_t>(kImageSignatureBytes);
  if (!open_ && base > 0) held_ = FirstBytes(partial, base);
  fromPartial_ = held_.size();
}

ImageCheck ImageGate::Pass(std::string_view bytes, bool atEnd, std::string& release) {
  release.clear();
  if (open_) return ImageCheck::kImage;
  held_.append(bytes);
  const ImageCheck check = CheckImageSignature(held_, atEnd);
  if (check == ImageCheck::kImage) {
    open_ = true;
    // Bytes read from the partial file are held only for the check; release leaves them out so
    // they are not written twice.
    release = held_.substr(fromPartial_);
    held_.clear();
  }
  return check;
}

}  // namespace yj
