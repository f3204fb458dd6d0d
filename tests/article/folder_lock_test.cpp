// One run per article folder: a second run on the same folder waits for the
// first instead of writing the same files at the same time.
#include "article/folder_lock.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/harvest/harvest_fixture.h"

namespace yj {
namespace {

using namespace test;

using FolderLockTest = HarvestFixture;

TEST_F(FolderLockTest, ASecondRunOnTheSameFolderWaitsForTheFirst) {
  ServeThreePhotoArticle();
  for (int i = 1; i <= 3; ++i) {
    site_.Pace("/photos/" + std::to_string(i) + ".jpg", std::chrono::milliseconds(60));
  }
  // Two programs (two states, two front ends) on one output directory.
  const auto other = NewState();
  auto firstView = std::make_shared<RecordingView>(site_.Url(kArticlePath));
  auto secondView = std::make_shared<RecordingView>(site_.Url(kArticlePath));
  LoopFrontEnd first(state_, firstView);
  LoopFrontEnd second(other, secondView);
  first.RunOnUiThread([&] { RequestStart(state_, first.port()); });
  // The first run holds the folder once its first picture is asked for.
  ASSERT_TRUE(site_.server().WaitForRequests(2, std::chrono::seconds(5)));
  second.RunOnUiThread([&] { RequestStart(other, second.port()); });
  ASSERT_TRUE(first.WaitForRunsEnded(1, kRunTimeout));
  ASSERT_TRUE(second.WaitForRunsEnded(1, kRunTimeout));

  std::vector<std::string> pictureRequests;
  for (const auto& target : RequestedTargets()) {
    if (target != kArticlePath) pictureRequests.push_back(target);
  }
  EXPECT_EQ(pictureRequests,
            (std::vector<std::string>{"/photos/1.jpg", "/photos/2.jpg", "/photos/3.jpg",
                                      "/photos/1.jpg", "/photos/2.jpg", "/photos/3.jpg"}));
  RecordingView seenFirst, seenSecond;
  first.RunOnUiThread([&] { seenFirst = *firstView; });
  second.RunOnUiThread([&] { seenSecond = *secondView; });
  EXPECT_TRUE(seenFirst.notices.empty());
  ASSERT_EQ(seenSecond.notices.size(), 1u);
  EXPECT_EQ(seenSecond.notices[0], "正在等待另一个运行保存同一篇文章…");
  ASSERT_EQ(seenSecond.runsFinished.size(), 1u);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(ReadFile(ArticleDirectory("西湖 晨光") / (std::to_string(i) + ".jpg")) ==
                pictures_[static_cast<size_t>(i - 1)]);
  }

  // Both have let go: a third run does not wait.
  const RecordingView third = Run(site_.Url(kArticlePath));
  EXPECT_TRUE(third.notices.empty());
}

TEST_F(FolderLockTest, TheLockIsHeldUntilReleasedAndReportsWhyItCannotBeTaken) {
  FolderLock held;
  ASSERT_EQ(held.Acquire(directory_, {}), 0);
  // Released only once the second one has said it waits: it must wait.
  std::promise<void> waiting;
  std::thread releaser([&] {
    waiting.get_future().wait();
    held.Release();
  });
  FolderLock second;
  EXPECT_EQ(second.Acquire(directory_, [&] { waiting.set_value(); }), 0);
  releaser.join();
  EXPECT_TRUE(second.held());
  EXPECT_FALSE(held.held());

  FolderLock missing;
  EXPECT_EQ(missing.Acquire(directory_ / "missing", {}), ENOENT);
  EXPECT_FALSE(missing.held());
}

}  // namespace
}  // namespace yj
