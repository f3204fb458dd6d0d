#include "net/download/partial_resume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "net/download/image_signature.h"
#include "net/download/partial_file.h"

namespace yj {
namespace {

// The first bytes of `file`; nothing when it cannot be read.
std::string Head(const std::filesystem::path& file) {
  std::string bytes(kImageSignatureBytes, '\0');
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t count = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (count <= 0) break;
    got += static_cast<size_t>(count);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

}  // namespace

int64_t ResumablePictureSize(const std::filesystem::path& partial, std::string_view url,
                             bool checkImage) {
  const int64_t size = ResumableSize(partial, url);
  if (size <= 0 || !checkImage) return size;
  // A head too short to tell is left to the check of the answer's bytes.
  if (CheckImageSignature(Head(partial)) != ImageCheck::kNotImage) return size;
  RemovePartial(partial);
  return 0;
}

void RemoveEmptyPartial(const std::filesystem::path& partial) {
  struct stat info {};
  if (::lstat(partial.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
    RemovePartial(partial);
  }
}

}  // namespace yj
