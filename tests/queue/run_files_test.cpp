// The files of a run (summary, album, metadata) are replaced whole: a full disk
// or a symbolic link in their place never costs the user a good file.
#include "queue/run_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "article/whole_file.h"
#include "tests/support/scratch_directory.h"
#include "text/codepage.h"

namespace yj {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// A disk that takes five bytes of each file, then is full.
long FullAfterFiveBytes(int fd, const void* bytes, size_t size) {
  // The file position is the number of bytes this descriptor has taken so far; once five are in,
  // each call fails the way write(2) does on a full disk, with -1 and errno set to ENOSPC.
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at >= 5) {
    errno = ENOSPC;
    return -1;
  }
  // Below five bytes, only what still fits is written: a 20000-byte call at position 0 writes 5,
  // and the next call, at position 5, fails.
  return static_cast<long>(::write(fd, bytes, std::min<size_t>(size, 5 - static_cast<size_t>(at))));
}

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override { directory_ = test::ScratchDirectory("yunjing-whole-file-"); }
  void TearDown() override {
    // Passing nullptr brings back the ordinary write, which the second half of each test relies
    // on; doing it here as well covers a test that stops early.
    SetWholeFileWriteFunctionForTesting(nullptr);
    fs::remove_all(directory_);
  }
  // Counts the entries in the scratch directory, so a temporary file left by a failed replacement
  // shows up as one entry too many.
  size_t FileCount() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(directory_), fs::directory_iterator()));
  }
  fs::path directory_;
};

TEST_F(WholeFileTest, AFullDiskLeavesTheOldFileWholeAndNothingElse) {
  const fs::path file = directory_ / "index.html";
  WriteFile(file, "the good album");
  SetWholeFileWriteFunctionForTesting(FullAfterFiveBytes);
  // The failed write comes back as its errno, here ENOSPC, and 0 means success, as the second half
  // of the test checks.
  EXPECT_EQ(WriteWholeFile(file, std::string(20000, 'n')), ENOSPC);
  EXPECT_EQ(ReadFile(file), "the good album");
  EXPECT_EQ(FileCount(), 1u) << "no half-written file is left behind";

  SetWholeFileWriteFunctionForTesting(nullptr);
  EXPECT_EQ(WriteWholeFile(file, "new"), 0);
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(WholeFileTest, ASymbolicLinkIsReplacedNotWrittenThrough) {
  const fs::path elsewhere = directory_ / "elsewhere.txt";
  WriteFile(elsewhere, "not ours");
  const fs::path file = directory_ / "index.html";
  // index.html is now a link to elsewhere.txt, so a write that followed the link would change
  // elsewhere.txt instead.
  fs::create_symlink(elsewhere, file);
  EXPECT_EQ(WriteWholeFile(file, "album"), 0);
  EXPECT_EQ(ReadFile(elsewhere), "not ours");
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(ReadFile(file), "album");
}

TEST_F(WholeFileTest, RunFilesThatCannotBeWrittenAreNotedWithTheirReason) {
  ProgramState state;
  state.writeAlbum = true;
  state.writeMetadata = true;
  state.article.title = "标题";
  state.article.folderName = "标题";
  state.article.folder = directory_;
  WriteFile(directory_ / "index.html", "the good album");
  WriteFile(directory_ / "标题.json", "{\"good\":true}\n");
  SetWholeFileWriteFunctionForTesting(FullAfterFiveBytes);
  WriteRunFiles(state);

  // Both the album and the metadata file fail, and they are noted in that order, the album first.
  ASSERT_EQ(state.article.unwrittenFiles.size(), 2u);
  const std::string album = state.article.unwrittenFiles[0];
  // The note holds the full path of the file, then a full-width colon, then the reason given for
  // ENOSPC.
  EXPECT_EQ(album, "无法写入 " + (directory_ / "index.html").string() + "：磁盘已满");
  // For the metadata note, only the file name is checked.
  EXPECT_NE(state.article.unwrittenFiles[1].find("标题.json"), std::string::npos);
  EXPECT_EQ(ReadFile(directory_ / "index.html"), "the good album");
  EXPECT_EQ(ReadFile(directory_ / "标题.json"), "{\"good\":true}\n");
  // Two entries and no temporaries: the failed writes left nothing beside the original files.
  EXPECT_EQ(FileCount(), 2u);

  SetWholeFileWriteFunctionForTesting(nullptr);
  state.article.unwrittenFiles.clear();
  WriteRunFiles(state);
  EXPECT_TRUE(state.article.unwrittenFiles.empty());
  // With the ordinary write back, the album is replaced; the test checks only that it changed, not
  // what it now holds.
  EXPECT_NE(ReadFile(directory_ / "index.html"), "the good album");
}

}  // namespace
}  // namespace yj
