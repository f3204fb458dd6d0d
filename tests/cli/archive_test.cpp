// The command line with --download-archive: articles saved whole are skipped
// by later runs without a request, unfinished ones are not, and an archive
// that cannot be trusted stops the run before anything is fetched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli/command_line.h"
#include "tests/cli/cli_test_streams.h"
#include "tests/support/article_page.h"
#include "tests/support/article_site.h"
#include "tests/support/file_bytes.h"

namespace yj {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Each test gets a directory and an archive named after the process id and the test, so concurrent
// runs and leftovers of earlier ones do not meet.
class ArchiveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() /
                 ("yunjing-cli-archive-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    // The archive lies beside the directory, not in it, so the directory can be wiped while the
    // archive keeps its own lifetime.
    archive_ = directory_.string() + ".sqlite";
    fs::remove(archive_);
  }
  void TearDown() override {
    fs::remove_all(directory_);
    // Besides the database, SQLite may leave -wal and -shm companions; they go too, so the next
    // test opens no stale journal.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(archive_ + suffix);
  }

  // Runs `yunjing --no-config --dir <directory> --download-archive <archive> arguments...`.
  int Run(std::vector<std::string> arguments) {
    // Every run uses this archive and ignores any configuration file, whatever the arguments add.
    arguments.insert(arguments.begin(),
                     {"--no-config", "--dir", directory_.string(), "--download-archive", archive_});
    // Fresh streams each run, so Out and Err hold only the latest run's text.
    streams_ = std::make_unique<test::CapturedStreams>();
    return test::RunYunjing(std::move(arguments), *streams_);
  }
  std::string Out() { return streams_->Out(); }
  std::string Err() { return streams_->Err(); }

  // An article at `path` with one picture for each entry; an empty one is missing (404).
  std::string ServeArticle(const std::string& path, const std::string& title,
                           const std::vector<std::string>& pictures) {
    std::vector<test::ArticlePhoto> photos;
    for (size_t i = 0; i < pictures.size(); ++i) {
      const std::string picturePath = path + "-p/" + std::to_string(i + 1) + ".jpg";
      // A picture with empty bytes is never served and answers 404, yet it stays listed on the
      // page.
      if (!pictures[i].empty()) site_.Serve(picturePath, pictures[i]);
      photos.push_back({site_.Url(picturePath), "图"});
    }
    site_.Serve(path, test::ArticlePageUtf8(title, "甲", "乙", photos), "text/html; charset=utf-8");
    return site_.Url(path);
  }
  // The server's record spans every run of the test, so counts add up across runs.
  size_t Requests(const std::string& path) {
    const std::vector<std::string> targets = site_.RequestedTargets();
    return static_cast<size_t>(std::count(targets.begin(), targets.end(), path));
  }

  fs::path directory_;
  std::string archive_;
  test::ArticleSite site_;
  std::unique_ptr<test::CapturedStreams> streams_;
};

TEST_F(ArchiveRun, SkipsAnArticleSavedBeforeWithoutFetchingItsPage) {
  const std::string saved =
      ServeArticle("/yunjingji.com/a.html", "存过", {test::JpegBytes(3000, 1)});
  const std::string fresh =
      ServeArticle("/yunjingji.com/b.html", "新的", {test::JpegBytes(3000, 2)});
  ASSERT_EQ(Run({saved}), kExitAllSaved) << Err();
  ASSERT_EQ(Requests("/yunjingji.com/a.html"), 1u);

  // The second run skips a without asking for its page or picture again (both stay at 1) and
  // fetches only b.
  EXPECT_EQ(Run({saved, fresh}), kExitAllSaved) << Err();
  EXPECT_EQ(Requests("/yunjingji.com/a.html"), 1u);
  EXPECT_EQ(Requests("/yunjingji.com/a.html-p/1.jpg"), 1u);
  EXPECT_EQ(Requests("/yunjingji.com/b.html"), 1u);
  // The skipped article is named by its address and by its title; the title can only come from the
  // archive, since the page was not fetched.
  EXPECT_NE(Out().find("[1/2] " + saved + "：已保存过"), std::string::npos) << Out();
  EXPECT_NE(Out().find("[1/2] 存过：已保存过"), std::string::npos) << Out();
  EXPECT_NE(Out().find("[2/2] 新的：已保存 1 个"), std::string::npos) << Out();

  // Both are on record now; scripts reading the JSON see which were skipped.
  EXPECT_EQ(Run({"--json", fresh, saved}), kExitAllSaved) << Err();
  // b is on record after the second run, so the third run does not fetch it either.
  EXPECT_EQ(Requests("/yunjingji.com/b.html"), 1u);
  const std::string json = Out();
  // --json writes one line per article: two articles, two newlines.
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 2) << json;
  EXPECT_NE(json.find("\"title\":\"存过\""), std::string::npos) << json;
  // savedBefore is the last member of a skipped article's line.
  EXPECT_NE(json.find("\"savedBefore\":true}\n"), std::string::npos) << json;
}

// An article with a failed picture is not recorded as saved: the -c run fetches its page again (2
// requests) and still fails.
TEST_F(ArchiveRun, AnArticleWithAFailedPictureIsFinishedByTheNextRun) {
  const std::string picture = test::JpegBytes(4000, 3);
  const std::string url =
      ServeArticle("/yunjingji.com/c.html", "缺图", {test::JpegBytes(3000, 4), ""});
  EXPECT_EQ(Run({url}), kExitSomeFailed);
  EXPECT_EQ(Run({"-c", url}), kExitSomeFailed);
  EXPECT_EQ(Requests("/yunjingji.com/c.html"), 2u);

  // Once picture 2 is served, the next -c run completes and records the article; the run after
  // that skips it, so the page count stops at 3.
  site_.Serve("/yunjingji.com/c.html-p/2.jpg", picture);
  EXPECT_EQ(Run({"-c", url}), kExitAllSaved) << Err();
  EXPECT_EQ(ReadFile(directory_ / "缺图" / "2.jpg"), picture);
  EXPECT_EQ(Run({"-c", url}), kExitAllSaved);
  EXPECT_EQ(Requests("/yunjingji.com/c.html"), 3u);
  EXPECT_NE(Out().find("已保存过"), std::string::npos);
}

TEST_F(ArchiveRun, AnArchiveThatCannotBeTrustedStopsTheRunUntouched) {
  const std::string url = ServeArticle("/yunjingji.com/d.html", "损坏", {test::JpegBytes(3000, 5)});
  // A file that is not a database; it must not be replaced or repaired.
  const std::string garbage = "SQLite format 3 is what this file is not\n";
  WriteFile(archive_, garbage);
  // Both a normal run and a simulation refuse it with the bad-address status.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{url}, {"-s", url}}) {
    EXPECT_EQ(Run(arguments), kExitBadAddress);
    EXPECT_NE(Err().find("下载记录 " + archive_ + " 已损坏"), std::string::npos) << Err();
  }
  // The file keeps its exact bytes and the site saw no request at all.
  EXPECT_EQ(ReadFile(archive_), garbage);
  EXPECT_EQ(site_.server().RequestCount(), 0u);
}

TEST_F(ArchiveRun, SimulateReadsTheArchiveAndWritesNothing) {
  const std::string url = ServeArticle("/yunjingji.com/e.html", "模拟", {test::JpegBytes(3000, 6)});
  // A simulation with no archive leaves none behind.
  EXPECT_EQ(Run({"-s", url}), kExitAllSaved);
  EXPECT_FALSE(fs::exists(archive_));

  ASSERT_EQ(Run({url}), kExitAllSaved);
  // A snapshot of the archive's bytes, to prove the simulation below changes nothing.
  const std::string before = ReadFile(archive_);
  const size_t pages = Requests("/yunjingji.com/e.html");
  // Simulation consults the archive: the article is reported as saved before and its page is not
  // requested again.
  EXPECT_EQ(Run({"-s", url}), kExitAllSaved);
  EXPECT_NE(Out().find(url + "：已保存过"), std::string::npos) << Out();
  EXPECT_EQ(Requests("/yunjingji.com/e.html"), pages);
  EXPECT_EQ(ReadFile(archive_), before);
}

}  // namespace
}  // namespace yj
