// One run per article folder: an exclusive advisory lock (flock) on the folder
// itself, held from the folder's creation until the run ends, so two runs on
// the same article (two windows, a window and a command line) never write the
// same files at once. The second one waits until the first is done.
#pragma once

#include <filesystem>
#include <functional>

namespace yj {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Locks `folder`. When another run holds it, calls `onWait` once and then
  // waits for it. Returns 0, or the errno of why the folder could not be opened
  // or locked.
  int Acquire(const std::filesystem::path& folder, const std::function<void()>& onWait);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace yj
