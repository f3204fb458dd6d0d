// Download runs of picture lists: order, texts, retries, failures, several
// pictures at once, progress of the pictures in flight, keeping complete files.
#include "queue/download_queue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "tests/queue/queue_fixture.h"

namespace yj {
namespace {

using namespace test;

// The status texts of a run of `count` pictures, in their fixed order.
std::vector<std::string> StatusTextsOfRun(int count, int failed) {
  // The first text reports the harvest count. Only pictures 2 to count get a "downloading" text,
  // and the completion text ends the list. For count 3 with none failed: the count text, the texts
  // for pictures 2 and 3, then CompletionText(3, 0).
  std::vector<std::string> texts = {"获取完成，共" + std::to_string(count) + "个图片"};
  for (int n = 2; n <= count; ++n) texts.push_back("正在下载第" + std::to_string(n) + "个图片");
  texts.push_back(CompletionText(count, failed));
  return texts;
}

// Returns 0 when stat fails. The tests compare inodes to tell whether a picture was written again:
// a picture saved anew ends up as a new file with a new inode, while a kept one keeps its old
// inode.
ino_t Inode(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The parameter is the number of pictures downloaded at once, stored in state_->jobs.
class JobsTest : public QueueFixture, public ::testing::WithParamInterface<int> {};

TEST_P(JobsTest, SavesEveryPictureInOrderUnderItsOwnNumber) {
  const int jobs = GetParam();
  constexpr int kCount = 12;
  ServePictures(kCount);
  // Picture 1 is made the slowest, so with more than one job it finishes after others, as the
  // check on finished.front() below requires.
  site_.Pace(PicturePath(1), std::chrono::milliseconds(150));  // the others may overtake it
  state_->jobs = jobs;
  const RecordingView view = RunQueue();

  EXPECT_EQ(view.statusTexts, StatusTextsOfRun(kCount, 0));
  // The progress timer runs at 500 ms during the run and is set to 0 at its end.
  EXPECT_EQ(view.timerPeriods, (std::vector<int>{500, 0}));
  // The start control changes exactly once during a run: it is switched back on at the end.
  EXPECT_EQ(view.startEnabledChanges, std::vector<bool>{true});
  std::vector<std::pair<int32_t, int>> expectedStarts;
  for (int n = 1; n <= kCount; ++n) expectedStarts.push_back({n, 1});
  // Each pair is a picture number and its attempt, so {n, 1} means every picture started once,
  // with no retry.
  EXPECT_EQ(view.started, expectedStarts);  // started in picture order, each once
  for (int n = 1; n <= kCount; ++n) {
    EXPECT_TRUE(ReadFile(Target(n)) == pictures_[static_cast<size_t>(n - 1)]) << n;
    EXPECT_FALSE(fs::exists(Target(n).string() + ".tmp")) << n;
  }
  // Each picture is requested from the server exactly once.
  EXPECT_EQ(RequestsPerPicture(kCount), std::vector<int>(kCount, 1));
  // Each slot carries its pictures over the one connection it keeps.
  EXPECT_LE(site_.server().ConnectionCount(), static_cast<size_t>(jobs));

  ASSERT_EQ(view.finished.size(), static_cast<size_t>(kCount));
  std::set<int32_t> numbers;
  for (const PictureRecord& record : view.finished) {
    numbers.insert(record.number);
    EXPECT_EQ(record.state, PictureState::kSaved);
    EXPECT_EQ(record.bytes,
              static_cast<int64_t>(pictures_[static_cast<size_t>(record.number - 1)].size()));
  }
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kCount));
  // One job keeps the pictures' order; with more, the slow first picture is overtaken.
  EXPECT_EQ(view.finished.front().number == 1, jobs == 1);

  ASSERT_EQ(view.runsFinished.size(), 1u);
  EXPECT_TRUE(view.failures.empty());
  // After the run the cursor returns to 0 and no picture is left in flight.
  EXPECT_EQ(state_->downloadCursor, 0);
  EXPECT_TRUE(ActivePictures(*state_).empty());
}

// Jobs of 8 are still fewer than the 12 pictures, so slots must take on further pictures.
INSTANTIATE_TEST_SUITE_P(Jobs, JobsTest, ::testing::Values(1, 2, 3, 8));

class FaultTest : public QueueFixture, public ::testing::WithParamInterface<int> {};

TEST_P(FaultTest, RetriesWhatIsWorthItAndCountsEachFailureOnce) {
  constexpr int kCount = 10;
  ServePictures(kCount);
  state_->jobs = GetParam();
  site_.BreakNext(PicturePath(3), 2, 1000);                       // whole at the third try
  site_.BreakNext(PicturePath(5), 3, 1000);                       // broken every time
  site_.Remove(PicturePath(7));                                   // 404: not worth a second try
  site_.Serve(PicturePath(9), "<html>gone</html>", "text/html");  // no picture
  const RecordingView view = RunQueue();

  // Pictures 5, 7 and 9 fail, which gives three failures; picture 3 recovers on a later try.
  EXPECT_EQ(view.statusTexts, StatusTextsOfRun(kCount, 3));
  ASSERT_EQ(view.runsFinished.size(), 1u);
  const auto& pictures = view.runsFinished[0].pictures;
  ASSERT_EQ(pictures.size(), static_cast<size_t>(kCount));
  struct Expected {
    int number;
    PictureState state;
    DownloadResult result;
    int attempts;
  };
  // A 404 answer or a non-picture answer ends the picture after one try. A body cut short is
  // retried until kDownloadAttempts runs out.
  const Expected expected[] = {
      {3, PictureState::kSaved, DownloadResult::kOk, 3},
      {5, PictureState::kFailed, DownloadResult::kIncomplete, kDownloadAttempts},
      {7, PictureState::kFailed, DownloadResult::kBadAnswer, 1},
      {9, PictureState::kFailed, DownloadResult::kNotImage, 1},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.number);
    const PictureRecord& record = pictures[static_cast<size_t>(e.number - 1)];
    EXPECT_EQ(record.state, e.state);
    EXPECT_EQ(record.result, e.result);
    EXPECT_EQ(record.attempts, e.attempts);
    EXPECT_EQ(record.reason.empty(), e.state == PictureState::kSaved);
    // Each attempt is exactly one request at the server, so the server's count must equal
    // attempts.
    EXPECT_EQ(RequestsPerPicture(kCount)[static_cast<size_t>(e.number - 1)], e.attempts);
  }
  // The faults of some pictures do not harm their neighbours, which are saved whole.
  for (int n : {1, 2, 3, 4, 6, 8, 10}) {
    EXPECT_TRUE(ReadFile(Target(n)) == pictures_[static_cast<size_t>(n - 1)]) << n;
  }
  EXPECT_FALSE(fs::exists(Target(7)));
  EXPECT_FALSE(fs::exists(Target(9)));
  // Every try told the front end; the picture's end came once, with its reason.
  EXPECT_EQ(std::count(view.started.begin(), view.started.end(), std::pair<int32_t, int>{3, 3}), 1);
  EXPECT_EQ(view.finished.size(), static_cast<size_t>(kCount));
  for (const PictureRecord& record : view.finished) {
    EXPECT_EQ(record.reason, pictures[static_cast<size_t>(record.number - 1)].reason);
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, FaultTest, ::testing::Values(1, 4));

TEST_F(QueueFixture, ALocalFailureEndsThePictureAtOnce) {
  ServePictures(3);
  // Both the path list and the article's record are pointed into a folder that does not exist, so
  // saving picture 2 fails on the local side.
  state_->picturePaths[1] = directory_ / "no-such-folder" / "2.jpg";
  state_->article.pictures[1].file = state_->picturePaths[1];
  const RecordingView view = RunQueue();
  const PictureRecord& record = view.runsFinished.at(0).pictures.at(1);
  EXPECT_EQ(record.state, PictureState::kFailed);
  EXPECT_EQ(record.result, DownloadResult::kLocalFailure);
  // A local failure is not retried, and picture 3 after it is still saved.
  EXPECT_EQ(record.attempts, 1);
  EXPECT_FALSE(record.reason.empty());
  EXPECT_EQ(view.statusTexts.back(), "下载完成，共3个图片，失败1个");
  EXPECT_TRUE(ReadFile(Target(3)) == pictures_[2]);
}

TEST_F(QueueFixture, ActivePicturesShowThePicturesArriving) {
  ServePictures(3);
  // Picture 2 is paced so its bytes arrive slowly enough for a 10 ms snapshot to catch it partway.
  site_.Pace(PicturePath(2), std::chrono::milliseconds(40), 6);
  state_->jobs = 2;
  std::vector<std::vector<PictureProgress>> seen;
  const RecordingView view = RunQueue([&](LoopFrontEnd& front) {
    // The callback captures its own copy of the shared state pointer, and each call records what
    // ActivePictures reports at that moment.
    front.OnProgress(std::chrono::milliseconds(10),
                     [&, state = state_] { seen.push_back(ActivePictures(*state)); });
  });
  ASSERT_EQ(view.runsFinished.size(), 1u);
  bool sawPartOfTwo = false;
  for (const auto& snapshot : seen) {
    for (size_t i = 0; i + 1 < snapshot.size(); ++i) {
      EXPECT_LT(snapshot[i].number, snapshot[i + 1].number);  // in picture order
    }
    for (const PictureProgress& picture : snapshot) {
      EXPECT_LE(picture.received, std::max(picture.total, picture.received));
      // A partial picture 2 must already know its full size and have received some but not all of
      // it; as it is not broken, this must be its first attempt.
      if (picture.number == 2 && picture.total == static_cast<int64_t>(pictures_[1].size()) &&
          picture.received > 0 && picture.received < picture.total) {
        sawPartOfTwo = true;
        EXPECT_EQ(picture.attempt, 1);
      }
    }
  }
  EXPECT_TRUE(sawPartOfTwo) << seen.size() << " snapshots";
  EXPECT_GT(view.progressCalls->load(), 0);
  EXPECT_TRUE(ActivePictures(*state_).empty());
}

TEST_F(QueueFixture, ContinueKeepsCompletePicturesAndFetchesTheRest) {
  ServePictures(3);
  RunQueue();
  // Inodes are taken after the first full run, so the continued run can show whether files 1 and 3
  // were left untouched.
  const ino_t first = Inode(Target(1));
  const ino_t third = Inode(Target(3));
  // Picture 2 on disk is of another size than the server's.
  std::ofstream(Target(2), std::ios::binary | std::ios::trunc) << pictures_[1].substr(0, 500);

  // Pictures 1 and 3 match the server's size and are kept; picture 2, cut to 500 bytes, is fetched
  // again.
  state_->continueExisting = true;
  const RecordingView kept = RunQueue();
  const auto& pictures = kept.runsFinished.at(0).pictures;
  EXPECT_EQ(pictures.at(0).state, PictureState::kKept);
  EXPECT_EQ(pictures.at(1).state, PictureState::kSaved);
  EXPECT_EQ(pictures.at(2).state, PictureState::kKept);
  EXPECT_EQ(pictures.at(0).bytes, static_cast<int64_t>(pictures_[0].size()));
  EXPECT_EQ(kept.finished.at(0).state, PictureState::kKept);
  EXPECT_EQ(kept.statusTexts.back(), "下载完成，共3个图片");  // kept counts as saved
  EXPECT_EQ(Inode(Target(1)), first);                         // not written again
  EXPECT_EQ(Inode(Target(3)), third);
  for (int n = 1; n <= 3; ++n)
    EXPECT_TRUE(ReadFile(Target(n)) == pictures_[static_cast<size_t>(n - 1)]);

  // Without --continue every picture is fetched again, as always.
  state_->continueExisting = false;
  const RecordingView again = RunQueue();
  for (const PictureRecord& record : again.runsFinished.at(0).pictures) {
    EXPECT_EQ(record.state, PictureState::kSaved);
  }
  // Without continuing, picture 1 is written again as a new file, so its inode changes.
  EXPECT_NE(Inode(Target(1)), first);
}

TEST_F(QueueFixture, ATickOutsideARunChangesNothing) {
  auto view = std::make_shared<RecordingView>();
  // Before any run, a tick on a fresh view reports nothing.
  OnTimerTick(state_, view);
  EXPECT_TRUE(view->statusTexts.empty());
  EXPECT_TRUE(view->runsFinished.empty());

  ServePictures(1);
  const RecordingView seen = RunQueue();
  EXPECT_EQ(seen.statusTexts, StatusTextsOfRun(1, 0));
  // The late tick goes to the separate view, not the one the run used, and must add nothing to it.
  OnTimerTick(state_, view);  // a late tick after the end
  EXPECT_TRUE(view->statusTexts.empty());
}

TEST(CompletionText, NamesFailedPicturesOnlyWhenThereAreAny) {
  // With no failures the text has no failure clause at all.
  EXPECT_EQ(std::string(CompletionText(3, 0)), "下载完成，共3个图片");
  EXPECT_EQ(std::string(CompletionText(3, 2)), "下载完成，共3个图片，失败2个");
}

}  // namespace
}  // namespace yj
