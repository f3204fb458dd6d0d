#include "article/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace yj {

int WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = 0;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<size_t>(count);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace yj
