#include "queue/download_queue.h"

#include <algorithm>
#include <thread>

#include "net/download/failure_reason.h"
#include "queue/download_run.h"
#include "queue/run_files.h"

namespace yj {
namespace {

const std::string kHarvestDonePrefix = "获取完成，共";
const std::string kDownloadingPrefix = "正在下载第";
const std::string kPicturesSuffix = "个图片";
const std::string kAllDonePrefix = "下载完成，共";
const std::string kFailedPrefix = "，失败";
const std::string kFailedSuffix = "个";

void SetRun(ProgramState& state, std::shared_ptr<DownloadRun> run) {
  std::lock_guard lock(state.runMutex);
  state.run = std::move(run);
}

// Every picture of the list has its record (the harvest makes them; a list set
// up another way gets plain ones).
void EnsureRecords(ProgramState& state) {
  auto& pictures = state.article.pictures;
  const auto count = static_cast<size_t>(state.pictureCount);
  if (pictures.size() == count) return;
  pictures.resize(count);
  for (size_t i = 0; i < count; ++i) {
    pictures[i].number = static_cast<int32_t>(i + 1);
    if (pictures[i].address.empty()) pictures[i].address = state.pictureUrls[i];
    if (pictures[i].file.empty()) pictures[i].file = state.picturePaths[i];
  }
}

// `state` is only held: the first slot borrows the state's socket and counters,
// so the state must outlive the worker even when the program lets go of it.
void DownloadWorker([[maybe_unused]] const std::shared_ptr<ProgramState>& state,
                    const std::shared_ptr<WindowPort>& window,
                    const std::shared_ptr<DownloadRun>& run, PictureSlot* slot,
                    const PictureJob& job) {
  if (job.pauseBefore.count() > 0) std::this_thread::sleep_for(job.pauseBefore);
  slot->result = TryPicture(run->session(), slot->socket, job, slot->progress, &slot->kept);
  // From here on the slot belongs to the UI thread again.
  slot->running.store(false, std::memory_order_release);
  window->RequestTick();
}

// Puts try `attempt` of picture `number` into `slot` and tells the front end;
// the worker is started by Spawn. On the UI thread (picture 1: the harvest's,
// before the run is active).
PictureJob Claim(ProgramState& state, WindowPort& window, PictureSlot& slot, int32_t number,
                 int attempt) {
  const auto index = static_cast<size_t>(number - 1);
  // The counters would still show the slot's previous picture until the new
  // answer's first block arrives.
  slot.progress.bytesTotal.store(0, std::memory_order_relaxed);
  slot.progress.bytesReceived.store(0, std::memory_order_relaxed);
  slot.number.store(number, std::memory_order_relaxed);
  slot.attempt.store(attempt, std::memory_order_relaxed);
  slot.running.store(true, std::memory_order_release);
  PictureRecord& record = state.article.pictures[index];
  record.state = PictureState::kDownloading;
  record.attempts = attempt;
  window.PictureStarted(number, attempt);
  // The worker gets its own copies: a later change of the picture list cannot reach it.
  // Every picture but the run's first waits its pause (retries too).
  const bool first = number == 1 && attempt == 1;
  return PictureJob{
      number,
      state.pictureUrls[index],
      state.picturePaths[index],
      state.continueExisting,
      state.receiveTimeoutSeconds,
      first ? std::chrono::milliseconds(0) : NextPause(state.pause, state.pauseRandom)};
}

void Spawn(const std::shared_ptr<ProgramState>& state, const std::shared_ptr<WindowPort>& window,
           const std::shared_ptr<DownloadRun>& run, PictureSlot& slot, PictureJob job) {
  std::thread(DownloadWorker, state, window, run, &slot, std::move(job)).detach();
}

void StartPicture(const std::shared_ptr<ProgramState>& state,
                  const std::shared_ptr<WindowPort>& window,
                  const std::shared_ptr<DownloadRun>& run, PictureSlot& slot, int32_t number,
                  int attempt) {
  Spawn(state, window, run, slot, Claim(*state, *window, slot, number, attempt));
}

// A picture's last try is over: its outcome goes into the record.
void FinishPicture(ProgramState& state, WindowPort& window, PictureSlot& slot) {
  const PictureTry& done = slot.result;
  PictureRecord& record =
      state.article.pictures[static_cast<size_t>(slot.number.load(std::memory_order_relaxed) - 1)];
  record.attempts = slot.attempt.load(std::memory_order_relaxed);
  record.result = done.outcome.result;
  if (done.outcome.ok()) {
    record.state = done.kept ? PictureState::kKept : PictureState::kSaved;
    record.bytes = done.outcome.bytes;
    record.reason.clear();
    if (!done.outcome.savedAs.empty()) record.file = done.outcome.savedAs;
  } else {
    record.state = PictureState::kFailed;
    record.bytes = 0;
    record.reason = done.outcome.reason.empty() ? ReasonBadAnswer() : done.outcome.reason;
    ++state.failedCount;
  }
  ++state.downloadCursor;
  slot.number.store(0, std::memory_order_relaxed);
  window.PictureFinished(record);
}

void EndRun(const std::shared_ptr<ProgramState>& state, const std::shared_ptr<WindowPort>& window,
            DownloadRun& run) {
  ProgramState& s = *state;
  window->SetTimerPeriod(0);
  s.downloadCursor = 0;
  s.downloadRunActive.store(false, std::memory_order_relaxed);
  window->SetStartEnabled(true);
  window->SetStatusText(CompletionText(s.pictureCount, s.failedCount));
  WriteRunFiles(s);
  // The front end gets its own copy: a Start from within RunFinished begins a
  // harvest that rewrites the state's record.
  const ArticleRecord finished = s.article;
  run.folderLock.Release();
  s.progress.onChange = nullptr;
  SetRun(s, nullptr);
  s.busy.store(false, std::memory_order_release);
  window->RunFinished(finished);
}

}  // namespace

std::string CompletionText(int32_t pictureCount, int32_t failedCount) {
  std::string text = kAllDonePrefix + IntegerToText(pictureCount) + kPicturesSuffix;
  if (failedCount > 0) text += kFailedPrefix + IntegerToText(failedCount) + kFailedSuffix;
  return text;
}

void StartDownloadRun(const std::shared_ptr<ProgramState>& state,
                      const std::shared_ptr<WindowPort>& window, FolderLock folderLock) {
  ProgramState& s = *state;
  auto run = std::make_shared<DownloadRun>(MakePictureSession(s.network), s.jobs, s.tcpSocket,
                                           s.progress, std::move(folderLock));
  EnsureRecords(s);
  // Progress news goes straight to the front end from the download threads; the
  // front end is held weakly so that a run never keeps it alive.
  const std::weak_ptr<WindowPort> weakWindow = window;
  const auto notify = [weakWindow] {
    if (auto port = weakWindow.lock()) port->ProgressChanged();
  };
  for (const auto& slot : run->slots()) slot->progress.onChange = notify;
  s.downloadCursor = 0;
  s.failedCount = 0;
  SetRun(s, run);

  // The timer and the status text come before the first picture, so that a
  // quick picture cannot reach the tick (and its status text and timer stop)
  // ahead of them. Picture 1 is in its slot before the run counts as active, so
  // no tick can take the slot for free or picture 1 for finished.
  window->SetTimerPeriod(kTimerPeriodMs);
  window->SetStatusText(kHarvestDonePrefix + IntegerToText(s.pictureCount) + kPicturesSuffix);
  PictureSlot& first = *run->slots().front();
  PictureJob job = Claim(s, *window, first, 1, 1);
  run->nextPicture = 2;
  s.downloadRunActive.store(true, std::memory_order_release);
  Spawn(state, window, run, first, std::move(job));
  // With several jobs the next pictures start at once, not at the first tick.
  if (run->slots().size() > 1) window->RequestTick();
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
  const std::shared_ptr<DownloadRun> run = s.run;

  // Pictures whose worker has returned, in picture order. A worker's result
  // tells how its try ended: unequal counters alone could not tell an early end
  // from bytes still on their way.
  std::vector<PictureSlot*> returned;
  for (const auto& slot : run->slots()) {
    if (slot->number.load(std::memory_order_relaxed) != 0 &&
        !slot->running.load(std::memory_order_acquire)) {
      returned.push_back(slot.get());
    }
  }
  std::sort(returned.begin(), returned.end(), [](const PictureSlot* a, const PictureSlot* b) {
    return a->number.load(std::memory_order_relaxed) < b->number.load(std::memory_order_relaxed);
  });
  for (PictureSlot* slot : returned) {
    const int attempt = slot->attempt.load(std::memory_order_relaxed);
    if (IsWorthRetrying(slot->result.outcome.result) && attempt < s.downloadAttempts) {
      StartPicture(state, window, run, *slot, slot->number.load(std::memory_order_relaxed),
                   attempt + 1);
      continue;
    }
    FinishPicture(s, *window, *slot);
  }

  if (s.downloadCursor >= s.pictureCount) {
    EndRun(state, window, *run);
    return;
  }
  for (const auto& slot : run->slots()) {
    if (run->nextPicture > s.pictureCount) break;
    if (slot->number.load(std::memory_order_relaxed) != 0) continue;
    const int32_t next = run->nextPicture++;
    window->SetStatusText(kDownloadingPrefix + IntegerToText(next) + kPicturesSuffix);
    window->ProcessPendingMessages();
    StartPicture(state, window, run, *slot, next, 1);
  }
}

std::vector<PictureProgress> ActivePictures(const ProgramState& state) {
  std::shared_ptr<DownloadRun> run;
  {
    std::lock_guard lock(state.runMutex);
    run = state.run;
  }
  std::vector<PictureProgress> active;
  if (!run) return active;
  for (const auto& slot : run->slots()) {
    if (!slot->running.load(std::memory_order_acquire)) continue;
    PictureProgress picture;
    picture.number = slot->number.load(std::memory_order_relaxed);
    picture.attempt = slot->attempt.load(std::memory_order_relaxed);
    picture.received = slot->progress.bytesReceived.load(std::memory_order_acquire);
    picture.total = slot->progress.bytesTotal.load(std::memory_order_relaxed);
    if (picture.number > 0) active.push_back(picture);
  }
  std::sort(active.begin(), active.end(),
            [](const PictureProgress& a, const PictureProgress& b) { return a.number < b.number; });
  return active;
}

}  // namespace yj
