// The archive of saved articles: lookups, files it must refuse untouched, and
// two runs writing to it at once.
#include "cli/download_archive.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"

namespace yj {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

ArticleRecord Article(const std::string& page, int pictures = 2) {
  ArticleRecord article;
  article.pageAddress = page;
  article.finalAddress = page + "?final";
  article.title = "西湖 " + page;
  article.folder = "/pictures/西湖";
  article.pictures.resize(pictures);
  return article;
}

// Open returns either the archive or a string giving why it refused. On a refusal this records a
// non-fatal failure and returns null, so callers check the result with ASSERT_TRUE before using
// it.
std::unique_ptr<DownloadArchive> OpenOrFail(const fs::path& file, DownloadArchive::Access access) {
  auto opened = DownloadArchive::Open(file, access);
  if (const std::string* problem = std::get_if<std::string>(&opened)) {
    ADD_FAILURE() << *problem;
    return nullptr;
  }
  return std::move(std::get<std::unique_ptr<DownloadArchive>>(opened));
}

class DownloadArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is named by process id and test name, so concurrent test binaries or tests do
    // not share files. It is removed first in case an earlier run left it behind.
    directory_ = fs::temp_directory_path() /
                 ("yunjing-archive-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    file_ = directory_ / "saved.sqlite";
  }
  void TearDown() override { fs::remove_all(directory_); }

  fs::path directory_;
  fs::path file_;
};

TEST_F(DownloadArchiveTest, FindsAnArticleByItsPageOrFinalAddress) {
  {
    // The inner scope closes the writable archive before the same file is reopened read-only
    // below.
    auto archive = OpenOrFail(file_, DownloadArchive::Access::kReadWrite);
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->Find("http://a").article);
    // An empty optional from Record means the record was written.
    EXPECT_EQ(archive->Record(Article("http://a", 3)), std::nullopt);
    // Saved again (say after its folder was removed): the newer record counts.
    ArticleRecord again = Article("http://a", 4);
    again.title = "新标题";
    EXPECT_EQ(archive->Record(again), std::nullopt);
  }
  auto archive = OpenOrFail(file_, DownloadArchive::Access::kReadOnly);
  ASSERT_TRUE(archive);
  for (const std::string address : {"http://a", "http://a?final"}) {
    const ArchiveLookup lookup = archive->Find(address);
    ASSERT_TRUE(lookup.article) << address << lookup.error;
    EXPECT_EQ(lookup.article->pageAddress, "http://a");
    EXPECT_EQ(lookup.article->title, "新标题");
    EXPECT_EQ(lookup.article->folder, "/pictures/西湖");
    EXPECT_EQ(lookup.article->pictures, 4);
    // Only the length of savedAt is compared with a fixed UTC timestamp of that form, so the check
    // holds whatever the clock reads.
    EXPECT_EQ(lookup.article->savedAt.size(), std::string("2026-12-17T08:30:00Z").size());
  }
  EXPECT_FALSE(archive->Find("http://b").article);
  EXPECT_FALSE(archive->Find("").article);
}

TEST_F(DownloadArchiveTest, ReadOnlyWritesNothing) {
  {
    // A read-only open of a file that does not exist still succeeds, as an empty archive.
    auto missing = OpenOrFail(file_, DownloadArchive::Access::kReadOnly);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->Find("http://a").article);
    // A non-empty result from Record is the refusal to write in read-only mode.
    EXPECT_NE(missing->Record(Article("http://a")), std::nullopt);
  }
  // The read-only session must not have created the file.
  EXPECT_FALSE(fs::exists(file_));

  OpenOrFail(file_, DownloadArchive::Access::kReadWrite)->Record(Article("http://a"));
  // This byte snapshot shows that the read-only session below changes nothing in the file.
  const std::string before = ReadFile(file_);
  {
    auto archive = OpenOrFail(file_, DownloadArchive::Access::kReadOnly);
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->Find("http://a").article);
    EXPECT_NE(archive->Record(Article("http://b")), std::nullopt);
  }
  EXPECT_EQ(ReadFile(file_), before);
  EXPECT_FALSE(OpenOrFail(file_, DownloadArchive::Access::kReadOnly)->Find("http://b").article);
}

// A database of another program, a file of another kind or a damaged archive:
// refused with a reason that names the file, and not changed by a single byte.
TEST_F(DownloadArchiveTest, RefusesFilesThatAreNotAnIntactArchiveAndLeavesThemAlone) {
  // This is a valid SQLite database holding a table of its own. The archive must refuse it as
  // belonging to another program.
  const fs::path foreign = directory_ / "foreign.sqlite";
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(foreign.c_str(), &database), SQLITE_OK);
  sqlite3_exec(database, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')",
               nullptr, nullptr, nullptr);
  sqlite3_close(database);

  // Enough articles for several pages, then one page in the middle overwritten.
  const fs::path damaged = directory_ / "damaged.sqlite";
  {
    auto archive = OpenOrFail(damaged, DownloadArchive::Access::kReadWrite);
    ASSERT_TRUE(archive);
    for (int i = 0; i < 300; ++i) archive->Record(Article("http://a/" + std::to_string(i)));
  }
  std::string bytes = ReadFile(damaged);
  ASSERT_GT(bytes.size(), 4u * 4096);
  // This overwrites 2000 bytes with one repeated byte, starting 8 bytes into the third page
  // (2*4096+8 = 8200). The first page stays intact, so only deeper checks can find the damage.
  bytes.replace(2 * 4096 + 8, 2000, std::string(2000, '\xA5'));
  WriteFile(damaged, bytes);

  const fs::path text = directory_ / "list.txt";
  WriteFile(text, "http://yunjingji.com/a\nhttp://yunjingji.com/b\n");
  const fs::path folder = directory_ / "folder";
  fs::create_directories(folder);

  struct Case {
    fs::path file;
    std::string why;
  };
  // Each case pairs a file with the phrase its refusal must contain. The damaged database and the
  // plain text file share one phrase, and the directory gets its own.
  for (const Case& c : {Case{foreign, "别的程序"}, Case{damaged, "已损坏"}, Case{text, "已损坏"},
                        Case{folder, "不是普通文件"}}) {
    SCOPED_TRACE(c.file.filename().string());
    const std::string before = fs::is_regular_file(c.file) ? ReadFile(c.file) : "";
    for (const auto access :
         {DownloadArchive::Access::kReadWrite, DownloadArchive::Access::kReadOnly}) {
      auto opened = DownloadArchive::Open(c.file, access);
      ASSERT_TRUE(std::holds_alternative<std::string>(opened));
      const std::string& problem = std::get<std::string>(opened);
      EXPECT_NE(problem.find(c.file.string()), std::string::npos) << problem;
      EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
    }
    if (fs::is_regular_file(c.file)) {
      EXPECT_EQ(ReadFile(c.file), before);
    }
  }
  // No write-ahead log may appear beside the foreign database, since creating one would already
  // change the directory.
  EXPECT_FALSE(fs::exists(directory_ / "foreign.sqlite-wal"));
}

// Two processes create the archive and write to it at the same moment; each
// waits for the other instead of failing, and nothing recorded is lost.
TEST_F(DownloadArchiveTest, TwoRunsAtOnceKeepEveryRecord) {
  constexpr int kArticles = 40;
  int start[2];
  // The pipe is a start gate: each process blocks reading one byte, so both begin opening and
  // writing at nearly the same moment.
  ASSERT_EQ(::pipe(start), 0);
  auto recordAll = [&](const std::string& prefix) {
    char go = 0;
    if (::read(start[0], &go, 1) != 1) return false;
    auto opened = DownloadArchive::Open(file_, DownloadArchive::Access::kReadWrite);
    if (!std::holds_alternative<std::unique_ptr<DownloadArchive>>(opened)) return false;
    auto& archive = std::get<std::unique_ptr<DownloadArchive>>(opened);
    for (int i = 0; i < kArticles; ++i) {
      // A non-empty result from Record is a failed write, for example giving up on a busy
      // database. Each record is also read back at once.
      if (archive->Record(Article(prefix + std::to_string(i)))) return false;
      if (!archive->Find(prefix + std::to_string(i)).article) return false;
    }
    return true;
  };
  // The fork comes after pipe(), so both processes share the gate. The child runs the same lambda
  // with its own prefix and reports the outcome through its exit status.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without returning into the test, so the child never runs the fixture's
  // TearDown, which would delete the directory the parent is still using.
  if (child == 0) ::_exit(recordAll("http://child/") ? 0 : 1);
  // Both sides blocked on the pipe: two bytes release them together.
  ASSERT_EQ(::write(start[1], "gg", 2), 2);
  const bool parentDone = recordAll("http://parent/");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(start[0]);
  ::close(start[1]);
  EXPECT_TRUE(parentDone);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The archive is reopened only after both sides have finished, and all 80 records (40 per
  // prefix) must be there.
  auto archive = OpenOrFail(file_, DownloadArchive::Access::kReadOnly);
  ASSERT_TRUE(archive);
  for (const std::string prefix : {"http://child/", "http://parent/"}) {
    for (int i = 0; i < kArticles; ++i) {
      EXPECT_TRUE(archive->Find(prefix + std::to_string(i)).article) << prefix << i;
    }
  }
}

}  // namespace
}  // namespace yj
