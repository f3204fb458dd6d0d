#include "queue/download_queue.h"

#include <thread>

#include "net/web/fetch_picture.h"
#include "queue/download_run.h"
#include "text/codepage.h"

namespace yj {
namespace {

const Text kHarvestDonePrefix = Utf8ToGbkText("获取完成，共");
const Text kDownloadingPrefix = Utf8ToGbkText("正在下载第");
const Text kPicturesSuffix = Utf8ToGbkText("个图片");
const Text kAllDonePrefix = Utf8ToGbkText("下载完成，共");
const Text kFailedPrefix = Utf8ToGbkText("，失败");
const Text kFailedSuffix = Utf8ToGbkText("个");

void SetCurrentPicture(ProgramState& state, int32_t number) {
  state.currentUrl = state.pictureUrls[static_cast<size_t>(number - 1)];
  state.currentPath = state.picturePaths[static_cast<size_t>(number - 1)];
}

void DownloadWorker(const std::shared_ptr<ProgramState>& state,
                    const std::shared_ptr<WindowPort>& window,
                    const std::shared_ptr<DownloadRun>& run, const Text& address,
                    const std::filesystem::path& targetPath) {
  PictureRequest request;
  request.address = address;
  request.target = targetPath;
  request.connectTimeoutSeconds = state->receiveTimeoutSeconds;
  request.receiveTimeoutSeconds = state->receiveTimeoutSeconds;
  const DownloadOutcome outcome =
      FetchPicture(run->session(), state->tcpSocket, request, state->progress);
  state->lastDownloadResult.store(ResultCode(outcome.result), std::memory_order_relaxed);
  state->workerRunning.store(false, std::memory_order_release);
  window->RequestTick();
}

void SpawnWorker(const std::shared_ptr<ProgramState>& state,
                 const std::shared_ptr<WindowPort>& window) {
  // A download writes the counters only once its first block has arrived; until
  // then they would still show the previous picture. The tick does not go by them.
  state->progress.Set(0, 0);
  // The worker gets its own copies: a later change of the current picture cannot reach it.
  std::thread(DownloadWorker, state, window, state->run, state->currentUrl, state->currentPath)
      .detach();
}

}  // namespace

Text CompletionText(int32_t pictureCount, int32_t failedCount) {
  Text text = kAllDonePrefix + IntegerToText(pictureCount) + kPicturesSuffix;
  if (failedCount > 0) text += kFailedPrefix + IntegerToText(failedCount) + kFailedSuffix;
  return text;
}

void StartDownloadWorker(const std::shared_ptr<ProgramState>& state,
                         const std::shared_ptr<WindowPort>& window) {
  state->workerRunning.store(true, std::memory_order_release);
  SpawnWorker(state, window);
}

void StartDownloadRun(const std::shared_ptr<ProgramState>& state,
                      const std::shared_ptr<WindowPort>& window) {
  state->run = std::make_shared<DownloadRun>(MakePictureSession(state->network));
  state->downloadCursor = 0;
  state->attemptsOfCurrent = 1;
  state->failedCount = 0;
  SetCurrentPicture(*state, 1);
  // The worker counts as running from here, so no tick can take picture 1 for
  // finished before it has even started. The timer and the status text come
  // before the thread so that a quick first picture cannot reach the tick (and its
  // status text and timer stop) ahead of them.
  state->workerRunning.store(true, std::memory_order_release);
  state->downloadRunActive.store(true, std::memory_order_release);
  window->SetTimerPeriod(kTimerPeriodMs);
  window->SetStatusText(kHarvestDonePrefix + IntegerToText(state->pictureCount) + kPicturesSuffix);
  SpawnWorker(state, window);
}

void OnTimerTick(const std::shared_ptr<ProgramState>& state,
                 const std::shared_ptr<WindowPort>& window) {
  ProgramState& s = *state;
  // Processing pending messages below may deliver another tick; it must not re-enter.
  if (s.tickRunning) return;
  s.tickRunning = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{s.tickRunning};

  window->ProcessPendingMessages();
  if (!s.downloadRunActive.load(std::memory_order_acquire)) return;
  // Still arriving, or the worker has not yet returned from the download.
  if (s.workerRunning.load(std::memory_order_acquire)) return;
  // The worker has returned, so its result tells how the picture ended; unequal
  // counters alone could not tell an early end from bytes still on their way.
  const auto result =
      static_cast<DownloadResult>(s.lastDownloadResult.load(std::memory_order_relaxed));
  if (IsWorthRetrying(result) && s.attemptsOfCurrent < kDownloadAttempts) {
    ++s.attemptsOfCurrent;
    StartDownloadWorker(state, window);
    return;
  }
  if (result != DownloadResult::kOk) ++s.failedCount;

  ++s.downloadCursor;
  if (s.downloadCursor >= s.pictureCount) {
    window->SetTimerPeriod(0);
    s.downloadCursor = 0;
    s.downloadRunActive.store(false, std::memory_order_relaxed);
    s.run.reset();
    window->SetStartEnabled(true);
    window->SetStatusText(CompletionText(s.pictureCount, s.failedCount));
    s.busy.store(false, std::memory_order_release);
    return;
  }
  const int32_t next = s.downloadCursor + 1;
  window->SetStatusText(kDownloadingPrefix + IntegerToText(next) + kPicturesSuffix);
  window->ProcessPendingMessages();
  s.attemptsOfCurrent = 1;
  SetCurrentPicture(s, next);
  StartDownloadWorker(state, window);
}

}  // namespace yj
