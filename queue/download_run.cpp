/*
 * Sets up one run's picture slots: a single slot that shares the program's socket and progress, or
 * several slots that each own theirs.
 */
#include "queue/download_run.h"

#include <algorithm>

#include "program/program_state.h"

namespace yj {

DownloadRun::DownloadRun(std::shared_ptr<PictureSession> session, int jobs, TcpSocket& sharedSocket,
                         DownloadProgress& sharedProgress, FolderLock lock)
    : folderLock(std::move(lock)), session_(std::move(session)) {
  // Out-of-range counts are pulled into range: 0 gives 1.
  jobs = std::clamp(jobs, 1, kMaxJobs);
  if (jobs == 1) {
    slots_.push_back(std::make_unique<PictureSlot>(sharedSocket, sharedProgress));
    return;
  }
  for (int i = 0; i < jobs; ++i) slots_.push_back(std::make_unique<PictureSlot>());
}

}  // namespace yj
