#include "article/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

namespace yj {
namespace {

std::atomic<WholeFileWriteFunction> writeFunction{nullptr};

long Write(int fd, const void* bytes, size_t size) {
  const WholeFileWriteFunction injected = writeFunction.load();
  return injected != nullptr ? injected(fd, bytes, size)
                             : static_cast<long>(::write(fd, bytes, size));
}

// A new hidden file beside `path`, made with O_EXCL so that nothing already
// there (a link planted under a guessed name included) is ever opened.
int CreateSibling(const std::filesystem::path& path, std::filesystem::path& sibling) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int tries = 0; tries < 100; ++tries) {
    // Not named after `path`: its name may already take all a name can hold.
    sibling = path.parent_path() / (".yunjing-new-" + std::to_string(random() % 1000000000));
    const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long count = Write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) return ENOSPC;  // takes nothing and says nothing: no room
    bytes.remove_prefix(static_cast<size_t>(count));
  }
  return 0;
}

}  // namespace

void SetWholeFileWriteFunctionForTesting(WholeFileWriteFunction write) {
  writeFunction.store(write);
}

int WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path sibling;
  const int fd = CreateSibling(path, sibling);
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  // The bytes must be on the disk before the name points at them, or a crash
  // could leave an empty file where the old one was whole.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(sibling.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(sibling.c_str());
  return error;
}

}  // namespace yj
