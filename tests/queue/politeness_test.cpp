// Politeness towards the picture servers: how often a picture is tried, how
// long a silent server is waited for, and the pause between pictures.
#include <chrono>
#include <set>

#include "net/download/failure_reason.h"
#include "queue/picture_pause.h"
#include "tests/queue/queue_fixture.h"
#include "tests/support/file_bytes.h"

namespace yj::test {
namespace {

class RetriesTest : public QueueFixture, public ::testing::WithParamInterface<int> {};

TEST_P(RetriesTest, APictureIsTriedAsOftenAsTheRetriesAllow) {
  const int attempts = GetParam();
  ServePictures(2);
  state_->downloadAttempts = attempts;
  site_.BreakNext(PicturePath(1), 10, 1000);  // broken every time
  site_.BreakNext(PicturePath(2), 1, 1000);   // whole at the second try
  const RecordingView view = RunQueue();
  ASSERT_EQ(view.runsFinished.size(), 1u);
  const auto& pictures = view.runsFinished[0].pictures;
  EXPECT_EQ(pictures[0].state, PictureState::kFailed);
  EXPECT_EQ(pictures[0].attempts, attempts);
  EXPECT_EQ(pictures[1].state, attempts >= 2 ? PictureState::kSaved : PictureState::kFailed);
  EXPECT_EQ(RequestsPerPicture(2), (std::vector<int>{attempts, std::min(attempts, 2)}));
}

INSTANTIATE_TEST_SUITE_P(Tries, RetriesTest, ::testing::Values(1, 2, 5));

TEST_F(QueueFixture, ASilentServerIsWaitedForOnlyAsLongAsTheTimeout) {
  ServePictures(1);
  state_->receiveTimeoutSeconds = 1;
  state_->downloadAttempts = 1;
  // The head would come long after the time-out; the server is stopped at the end.
  site_.Pace(PicturePath(1), std::chrono::seconds(30));
  const auto start = std::chrono::steady_clock::now();
  const RecordingView view = RunQueue();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kRunTimeout);
  const PictureRecord& record = view.runsFinished.at(0).pictures.at(0);
  EXPECT_EQ(record.result, DownloadResult::kIncomplete);
  EXPECT_EQ(record.reason, ReasonTimeout());
}

TEST_F(QueueFixture, EveryPictureButTheFirstWaitsItsPause) {
  constexpr auto kWait = std::chrono::milliseconds(150);
  ServePictures(3);
  state_->pause.wait = kWait;
  const auto start = std::chrono::steady_clock::now();
  const RecordingView view = RunQueue();
  // A lower bound only: the pauses were taken, however busy the machine.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 2 * kWait);
  ASSERT_EQ(view.runsFinished.size(), 1u);
  for (const PictureRecord& record : view.runsFinished[0].pictures) {
    EXPECT_EQ(record.state, PictureState::kSaved);
  }
}

TEST(PicturePause, ARandomPauseLiesBetweenHalfAndOneAndAHalfTimesTheWait) {
  std::mt19937 random(7);
  const PicturePause steady{std::chrono::milliseconds(1000), false};
  EXPECT_EQ(NextPause(steady, random), std::chrono::milliseconds(1000));
  const PicturePause varied{std::chrono::milliseconds(1000), true};
  std::set<long> seen;
  for (int i = 0; i < 200; ++i) {
    const auto pause = NextPause(varied, random);
    EXPECT_GE(pause, std::chrono::milliseconds(500));
    EXPECT_LE(pause, std::chrono::milliseconds(1500));
    seen.insert(pause.count());
  }
  EXPECT_GT(seen.size(), 100u);
  EXPECT_EQ(NextPause({std::chrono::milliseconds(0), true}, random), std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace yj::test
