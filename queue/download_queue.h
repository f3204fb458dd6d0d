// Saving the pictures of a harvest, in picture order.
//
// The harvest starts picture 1 and the timer; every tick (every 500 ms, and at
// once when a download has returned) looks whether the current download has
// ended and then counts it and starts the next picture, or ends the run. With
// several jobs (the command line's --jobs) up to that many pictures run at
// once, started in picture order.
#pragma once

#include <memory>
#include <vector>

#include "article/folder_lock.h"
#include "program/program_state.h"
#include "program/window_port.h"

namespace yj {

// Starts the run over the complete picture list: the timer, the status text
// "获取完成，共N个图片" and picture 1 (with several jobs the next ones at the
// first tick, at once). Called by the harvest, which hands over the lock on the
// article folder: the run holds it until it ends.
void StartDownloadRun(const std::shared_ptr<ProgramState>& state,
                      const std::shared_ptr<WindowPort>& window, FolderLock folderLock = {});

// The timer's tick, on the UI thread: counts the pictures whose worker has
// returned (or tries them again), starts the next ones in picture order with
// "正在下载第n个图片", and ends the run after the last: the completion text,
// the album and metadata files, RunFinished.
void OnTimerTick(const std::shared_ptr<ProgramState>& state,
                 const std::shared_ptr<WindowPort>& window);

// The status text of a finished run: "下载完成，共N个图片", followed by
// "，失败M个" when M pictures could not be saved.
std::string CompletionText(int32_t pictureCount, int32_t failedCount);

// The progress of the pictures now arriving, in picture order; any thread.
struct PictureProgress {
  int32_t number = 0;
  int attempt = 0;
  int64_t received = 0;
  int64_t total = 0;
};
std::vector<PictureProgress> ActivePictures(const ProgramState& state);

}  // namespace yj
