/*
 * Each file-system step calls POSIX directly and hands back an errno value, 0 on success, so
 * callers can report the cause of a failure in words of their own.
 */
#include "article/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace yj {

int CreateDirectoryLevel(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  const int error = errno;
  struct stat status {};
  // Only EEXIST gets a second look: a directory already there counts as success, while a file, or
  // a name stat cannot follow, gives ENOTDIR.
  if (error == EEXIST)
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
  return error;
}

int CheckWritableDirectory(const std::filesystem::path& directory) {
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  // mkstemp fills in the six X's in place, so the name must sit in a writable buffer.
  std::string probe = (directory / ".yunjing-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return errno;
  ::close(fd);
  ::unlink(probe.c_str());
  return 0;
}

}  // namespace yj
