// Failures of the local file system: reported with their reason, before the
// network where possible, never passed off as a saved article; and any
// directory the system can hold works.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/harvest/harvest_fixture.h"

namespace yj {
namespace {

using namespace test;

using LocalFailureTest = HarvestFixture;

TEST_F(LocalFailureTest, AnOutputDirectoryThatCannotTakeFilesIsReportedBeforeThePage) {
  ServeThreePhotoArticle();
  std::ofstream(directory_ / "a-file") << "x";
  struct Case {
    const char* name;
    fs::path base;
  };
  std::vector<Case> cases = {
      {"missing", directory_ / "missing"},
      {"a file", directory_ / "a-file"},
      {"below a file", directory_ / "a-file" / "below"},
  };
  if (::geteuid() != 0) {  // permissions do not stop root
    fs::create_directory(directory_ / "read-only");
    ::chmod((directory_ / "read-only").c_str(), 0555);
    cases.push_back({"read-only", directory_ / "read-only"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_->baseDirectory = c.base;
    const RecordingView view = Run(site_.Url(kArticlePath));
    ASSERT_EQ(view.failures.size(), 1u);
    const std::string reason = view.failures[0];
    EXPECT_NE(reason.find("无法写入输出目录"), std::string::npos) << reason;
    EXPECT_NE(reason.find(c.base.string()), std::string::npos) << reason;
    EXPECT_TRUE(view.messages.empty());  // the address was fine
    EXPECT_TRUE(view.statusTexts.empty());
    EXPECT_TRUE(view.runsFinished.empty());
  }
  EXPECT_EQ(site_.server().RequestCount(), 0u);
}

TEST_F(LocalFailureTest, AFolderOrSummaryThatCannotBeWrittenEndsTheHarvest) {
  ServeThreePhotoArticle();
  struct Case {
    const char* name;
    std::function<void()> block;
    const char* reasonStart;
  };
  const fs::path folder = ArticleDirectory("西湖 晨光");
  const std::vector<Case> cases = {
      // A file where the folder should be.
      {"folder", [&] { std::ofstream(folder) << "x"; }, "无法创建文件夹"},
      // A directory where the summary file should be.
      {"summary",
       [&] {
         fs::remove_all(folder);
         fs::create_directories(folder / "西湖 晨光.txt");
       },
       "无法写入"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.block();
    const RecordingView view = Run(site_.Url(kArticlePath));
    ASSERT_EQ(view.failures.size(), 1u);
    EXPECT_EQ(view.failures[0].rfind(c.reasonStart, 0), 0u) << view.failures[0];
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.statusTexts.back(), "就绪！");
    EXPECT_TRUE(view.runsFinished.empty());
    EXPECT_TRUE(view.started.empty());
    // Start is usable again when the harvest had taken it.
    EXPECT_TRUE(view.startEnabledChanges.empty() || view.startEnabledChanges.back());
  }
  for (const auto& target : RequestedTargets()) EXPECT_EQ(target, kArticlePath);
}

TEST_F(LocalFailureTest, AnyDirectoryTheSystemCanHoldWorks) {
  ServeThreePhotoArticle();
  for (const char* name : {"Ærø", "사진 모음", "照片 ✓"}) {
    SCOPED_TRACE(name);
    state_->baseDirectory = directory_ / name;
    fs::create_directories(state_->baseDirectory);
    const RecordingView view = Run(site_.Url(kArticlePath));
    ASSERT_EQ(view.runsFinished.size(), 1u);
    const fs::path folder = state_->baseDirectory / "西湖 晨光";
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(ReadFile(folder / (std::to_string(i) + ".jpg")) ==
                  pictures_[static_cast<size_t>(i - 1)]);
    }
    EXPECT_TRUE(fs::exists(folder / "西湖 晨光.txt"));
    EXPECT_EQ(view.runsFinished[0].folder, folder);
  }
}

}  // namespace
}  // namespace yj
