// The queue's own bookkeeping of one download run: the transfer session the
// run's pictures share, one slot per job with its socket and progress, and the
// lock on the article folder.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "article/folder_lock.h"
#include "net/web/fetch_picture.h"
#include "queue/picture_worker.h"

namespace yj {

// One picture at a time goes through a slot. `number`, `attempt` and `running`
// are set on the UI thread before the worker starts; the worker writes `result`
// and then clears `running`, after which the UI thread reads `result`.
struct PictureSlot {
  PictureSlot(TcpSocket& sharedSocket, DownloadProgress& sharedProgress)
      : socket(sharedSocket), progress(sharedProgress) {}
  PictureSlot() : socket(ownSocket), progress(ownProgress) {}
  PictureSlot(const PictureSlot&) = delete;
  PictureSlot& operator=(const PictureSlot&) = delete;

  TcpSocket ownSocket;
  DownloadProgress ownProgress;
  TcpSocket& socket;
  DownloadProgress& progress;
  // The slot's own connection kept between its pictures; closed with the run.
  KeptConnection kept;
  std::atomic<int32_t> number{0};  // the picture in the slot; 0 when free
  std::atomic<int> attempt{0};
  std::atomic<bool> running{false};
  PictureTry result;
};

class DownloadRun {
 public:
  // With one job the slot uses the program's socket and progress counters (the
  // window's one-picture queue); with more, every slot has its own.
  DownloadRun(std::shared_ptr<PictureSession> session, int jobs, TcpSocket& sharedSocket,
              DownloadProgress& sharedProgress, FolderLock lock = {});

  PictureSession& session() const { return *session_; }
  const std::vector<std::unique_ptr<PictureSlot>>& slots() const { return slots_; }

  int32_t nextPicture = 1;  // the next picture to start (UI thread)
  FolderLock folderLock;

 private:
  std::shared_ptr<PictureSession> session_;
  std::vector<std::unique_ptr<PictureSlot>> slots_;
};

}  // namespace yj
