// The queue's tick on its own; whole runs against a server are in the harvest tests.
#include "queue/download_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "queue/download_run.h"
#include "tests/support/recording_view.h"
#include "text/codepage.h"

namespace yj {
namespace {

class TickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = std::make_shared<ProgramState>();
    view_ = std::make_shared<test::RecordingView>();
    // Two pictures on a port where nothing listens: a worker fails at once.
    state_->pictureUrls = {"http://127.0.0.1:1/1.jpg", "http://127.0.0.1:1/2.jpg"};
    state_->picturePaths = {"/nonexistent/1.jpg", "/nonexistent/2.jpg"};
    state_->pictureCount = 2;
    state_->busy = true;
    state_->downloadRunActive = true;
    state_->attemptsOfCurrent = 1;
    state_->run = std::make_shared<DownloadRun>(MakePictureSession({}));
  }
  void TearDown() override { WaitForWorker(); }

  void WaitForWorker() {
    while (state_->workerRunning.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  void Tick() { OnTimerTick(state_, view_); }

  std::shared_ptr<ProgramState> state_;
  std::shared_ptr<test::RecordingView> view_;
};

TEST_F(TickTest, DoesNothingOutsideARunOrWhileThePictureIsArriving) {
  state_->workerRunning = true;
  state_->progress.Set(100, 40);
  Tick();
  state_->progress.Set(100, 100);  // counters equal, but the worker has not returned yet
  Tick();
  state_->workerRunning = false;
  state_->downloadRunActive = false;
  Tick();
  EXPECT_TRUE(view_->statusTexts.empty());
  EXPECT_EQ(state_->downloadCursor, 0);
  EXPECT_TRUE(state_->busy);
}

TEST_F(TickTest, CountsAFinishedPictureAndStartsTheNext) {
  state_->lastDownloadResult = ResultCode(DownloadResult::kOk);
  Tick();
  EXPECT_EQ(state_->downloadCursor, 1);
  EXPECT_EQ(GbkToUtf8(view_->statusTexts.at(0)), "正在下载第2个图片");
  EXPECT_EQ(state_->currentUrl, "http://127.0.0.1:1/2.jpg");
  EXPECT_EQ(state_->currentPath, "/nonexistent/2.jpg");
}

TEST_F(TickTest, EndsTheRunAfterTheLastPicture) {
  state_->downloadCursor = 1;
  state_->lastDownloadResult = ResultCode(DownloadResult::kOk);
  Tick();
  EXPECT_EQ(view_->timerPeriods, std::vector<int>{0});
  EXPECT_EQ(view_->startEnabledChanges, std::vector<bool>{true});
  EXPECT_EQ(GbkToUtf8(view_->statusTexts.at(0)), "下载完成，共2个图片");
  EXPECT_EQ(state_->downloadCursor, 0);
  EXPECT_FALSE(state_->busy);
  EXPECT_FALSE(state_->downloadRunActive);
  Tick();  // a late tick after the end changes nothing
  EXPECT_EQ(view_->statusTexts.size(), 1u);
}

TEST_F(TickTest, RetriesOnlyFailuresWorthRetryingAndAtMostThreeTimes) {
  struct Case {
    DownloadResult result;
    int attempts;
    bool retried;
  };
  const Case cases[] = {
      {DownloadResult::kConnectFailed, 1, true}, {DownloadResult::kSendFailed, 2, true},
      {DownloadResult::kIncomplete, 1, true},    {DownloadResult::kIncomplete, 3, false},
      {DownloadResult::kBadAnswer, 1, false},    {DownloadResult::kBadAddress, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ResultCode(c.result));
    SetUp();
    state_->lastDownloadResult = ResultCode(c.result);
    state_->attemptsOfCurrent = c.attempts;
    Tick();
    EXPECT_EQ(state_->downloadCursor, c.retried ? 0 : 1);
    EXPECT_EQ(state_->failedCount, c.retried ? 0 : 1);
    EXPECT_EQ(view_->statusTexts.empty(), c.retried);  // a retry shows nothing new
    EXPECT_EQ(state_->attemptsOfCurrent, c.retried ? c.attempts + 1 : 1);
    WaitForWorker();
  }
}

TEST(CompletionText, NamesFailedPicturesOnlyWhenThereAreAny) {
  EXPECT_EQ(GbkToUtf8(CompletionText(3, 0)), "下载完成，共3个图片");
  EXPECT_EQ(GbkToUtf8(CompletionText(3, 2)), "下载完成，共3个图片，失败2个");
}

}  // namespace
}  // namespace yj
