/*
 * The lock is tied to one open directory descriptor: Acquire opens and flocks it, Release and the
 * destructor close it, and a move hands the descriptor over and leaves the source holding none.
 */
#include "article/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace yj {

// Any lock this object already holds is dropped before it takes over the other's.
FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int FolderLock::Acquire(const std::filesystem::path& folder, const std::function<void()>& onWait) {
  Release();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The non-blocking try comes first so that onWait runs once, and only when another holder really
  // exists. A signal during the blocking wait does not end it: EINTR just retries.
  int locked = ::flock(fd, LOCK_EX | LOCK_NB);
  if (locked != 0 && errno == EWOULDBLOCK) {
    if (onWait) onWait();
    do {
      locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
  }
  // On failure the descriptor is closed and fd_ stays -1, so held() is false.
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  fd_ = fd;
  return 0;
}

void FolderLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

}  // namespace yj
