/*
 * Tests the partial download file and the record of where it came from. Each test runs twice: once
 * with the record in an extended attribute, once in a hidden file beside the partial file. SetUp
 * makes a fresh temporary folder holding a ten-byte partial file, and skips the attribute run
 * where the file system refuses user attributes. The tests cover writing and reading the record,
 * the resumable size that depends on it, promotion to the target name, and PartialWriter's
 * buffering and error handling, with injected write functions that report a full disk.
 */
#include "net/download/partial_file.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace yj {
namespace {

using test::ReadFile;
using test::WriteFile;

namespace fs = std::filesystem;

// Sets and removes a throwaway user attribute on the given file; if the set fails, the attribute
// run has nothing it could test on this file system.
bool FileSystemKeepsAttributes(const fs::path& file) {
  if (setxattr(file.c_str(), "user.yunjing.probe", "1", 1, 0) != 0) return false;
  // The result of the removal is not checked; only the set decides the answer.
  removexattr(file.c_str(), "user.yunjing.probe");
  return true;
}

// Each test runs twice: with extended attributes where the file system keeps
// them, and with the hidden record file that stands in for them elsewhere.
class PartialFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the array must be writable, and afterwards
    // it holds the created path.
    char pattern[] = "/tmp/yj-partial-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    partial = PartialPathFor(dir / "5.jpg");
    // Ten bytes, so a resumable partial file reports size 10 in the tests below.
    WriteFile(partial, "0123456789");
    useAttributes = GetParam();
    // The probe runs on the partial file itself, so it tests the same file system the records go
    // to.
    if (useAttributes && !FileSystemKeepsAttributes(partial)) {
      GTEST_SKIP() << "this file system keeps no user extended attributes";
    }
    // In the false run, attributes are switched off so the record goes to the hidden file even
    // where attributes work.
    SetExtendedAttributesDisabledForTesting(!useAttributes);
  }
  void TearDown() override {
    // Both hooks are reset after every test, so a disabled attribute store or an injected write
    // function never reaches the next one.
    SetExtendedAttributesDisabledForTesting(false);
    SetPartialWriteFunctionForTesting(nullptr);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during teardown.
    fs::remove_all(dir, ignored);
  }

  // Counts every entry in the temporary folder, hidden record files included, so tests can prove
  // nothing is left behind.
  size_t FileCount() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }

  fs::path dir;
  fs::path partial;
  bool useAttributes = true;
};

TEST_P(PartialFileTest, PartialPathAddsTheSuffix) {
  EXPECT_EQ(PartialPathFor("/a/b/1.jpg"), fs::path("/a/b/1.jpg.tmp"));
  // The hidden record lives in the same folder, named by a leading dot, the partial file's full
  // name and an .origin suffix.
  EXPECT_EQ(OriginRecordPathFor("/a/b/1.jpg.tmp"), fs::path("/a/b/.1.jpg.tmp.origin"));
}

TEST_P(PartialFileTest, OriginIsRecordedAndReadBack) {
  // A fresh partial file has no record yet.
  EXPECT_FALSE(ReadOrigin(partial).has_value());
  ASSERT_TRUE(WriteOrigin(partial, {"http://h/5.jpg", "\"etag-1\""}));
  const std::optional<PartialOrigin> origin = ReadOrigin(partial);
  ASSERT_TRUE(origin.has_value());
  EXPECT_EQ(origin->url, "http://h/5.jpg");
  EXPECT_EQ(origin->validator, "\"etag-1\"");
  // The hidden file appears only in the run without attributes.
  EXPECT_EQ(fs::exists(OriginRecordPathFor(partial)), !useAttributes)
      << "the hidden record only where attributes are missing";

  // A new record replaces the old one; an empty validator stays empty.
  ASSERT_TRUE(WriteOrigin(partial, {"http://h/6.jpg", ""}));
  EXPECT_EQ(ReadOrigin(partial)->url, "http://h/6.jpg");
  EXPECT_EQ(ReadOrigin(partial)->validator, "");
}

TEST_P(PartialFileTest, LineBreaksNeverSplitTheRecord) {
  // A line feed in the address and a CR LF pair in the validator must not let either value spill
  // onto another line of the record.
  ASSERT_TRUE(WriteOrigin(partial, {"http://h/a\nb", "W/\"x\"\r\nEvil: 1"}));
  const std::optional<PartialOrigin> origin = ReadOrigin(partial);
  ASSERT_TRUE(origin.has_value());
  // Each line-break byte reads back as one space: the single line feed gives one space, and the CR
  // LF pair in the validator gives two.
  EXPECT_EQ(origin->url, "http://h/a b");
  EXPECT_EQ(origin->validator, "W/\"x\"  Evil: 1");
}

// Some thousand bytes pass what ext4 keeps in an attribute, and 64 KiB what
// any file system does: the record must still hold the whole address.
TEST_P(PartialFileTest, AddressesOfAnyLengthAreRecordedAndReadBack) {
  // Each length is written and read back in turn, and the resumable size must stay at the ten
  // bytes from SetUp, because the asked address matches the record.
  for (const size_t length : {4000u, 5000u, 70000u}) {
    SCOPED_TRACE(length);
    const std::string url = "http://example.org/" + std::string(length, 'a') + ".jpg";
    ASSERT_TRUE(WriteOrigin(partial, PartialOrigin{url, "\"v1\""}));
    const std::optional<PartialOrigin> origin = ReadOrigin(partial);
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->url, url);
    EXPECT_EQ(origin->validator, "\"v1\"");
    EXPECT_EQ(ResumableSize(partial, url), 10);
  }
  // A long address recorded after a short one replaces it.
  ASSERT_TRUE(WriteOrigin(partial, PartialOrigin{"http://example.org/short.jpg", {}}));
  const std::string longUrl = "http://example.org/" + std::string(70000, 'b') + ".jpg";
  ASSERT_TRUE(WriteOrigin(partial, PartialOrigin{longUrl, {}}));
  // After the long address replaced the short one, asking with the short address is a mismatch:
  // the size is 0 and the partial file is deleted.
  EXPECT_EQ(ResumableSize(partial, "http://example.org/short.jpg"), 0);
  EXPECT_FALSE(fs::exists(partial));
}

TEST_P(PartialFileTest, ResumableSizeFollowsTheRecordedAddress) {
  // A partial file without any record is taken as resumable for whatever address is asked.
  EXPECT_EQ(ResumableSize(partial, "http://h/5.jpg"), 10) << "no record: an earlier version's";
  ASSERT_TRUE(WriteOrigin(partial, {"http://h/5.jpg", ""}));
  EXPECT_EQ(ResumableSize(partial, "http://h/5.jpg"), 10);
  // A different address gives 0 and removes the partial file together with its record, as the next
  // two checks show.
  EXPECT_EQ(ResumableSize(partial, "http://h/other.jpg"), 0);
  EXPECT_FALSE(fs::exists(partial)) << "another picture's partial file goes";
  EXPECT_EQ(FileCount(), 0u) << "and its record with it";
  // Once removed, nothing is left to resume, even for the address that matched before.
  EXPECT_EQ(ResumableSize(partial, "http://h/5.jpg"), 0) << "none at all";
}

TEST_P(PartialFileTest, DirectoryInThePartialFilesPlaceIsNotResumed) {
  fs::remove(partial);
  fs::create_directory(partial);
  // A directory where the partial file should be gives 0 and is left in place, unlike a mismatched
  // file, which is deleted.
  EXPECT_EQ(ResumableSize(partial, "http://h/5.jpg"), 0);
  EXPECT_TRUE(fs::is_directory(partial));
}

TEST_P(PartialFileTest, RemovePartialTakesTheRecordAlong) {
  ASSERT_TRUE(WriteOrigin(partial, {"http://h/5.jpg", "v"}));
  RemovePartial(partial);
  // The folder ends empty in both runs, so the hidden record went with the partial file.
  EXPECT_EQ(FileCount(), 0u);
}

TEST_P(PartialFileTest, PromotionKeepsTheAddressAndDropsTheValidator) {
  const fs::path target = dir / "5.jpg";
  // An existing target must be replaced by the partial file's bytes.
  WriteFile(target, "older");
  ASSERT_TRUE(WriteOrigin(partial, {"http://h/5.jpg", "\"v1\""}));
  ASSERT_TRUE(PromoteToTarget(partial, target));
  EXPECT_EQ(ReadFile(target), "0123456789");
  // The single remaining entry is the target itself.
  EXPECT_EQ(FileCount(), 1u) << "no partial file, no hidden record";
  // Only where attributes are used does the target carry a record: the address stays and the
  // validator is cleared.
  if (useAttributes) {
    const std::optional<PartialOrigin> origin = ReadOrigin(target);
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->url, "http://h/5.jpg");
    EXPECT_EQ(origin->validator, "");
  }
}

TEST_P(PartialFileTest, FailedPromotionKeepsThePartialFile) {
  const fs::path target = dir / "5.jpg";
  // A directory at the target name makes the promotion fail; the subfolder below makes it
  // non-empty.
  fs::create_directory(target);
  fs::create_directory(target / "inside");  // a directory that is not empty
  ASSERT_TRUE(WriteOrigin(partial, {"http://h/5.jpg", "\"v1\""}));
  // errno is cleared first, so the next check proves the failed promotion set it.
  errno = 0;
  EXPECT_FALSE(PromoteToTarget(partial, target));
  EXPECT_NE(errno, 0);
  // The failed promotion leaves both the partial bytes and their record as they were.
  EXPECT_EQ(ReadFile(partial), "0123456789");
  EXPECT_EQ(ReadOrigin(partial)->url, "http://h/5.jpg");
}

TEST_P(PartialFileTest, WriterGathersSmallPiecesUpToTheThreshold) {
  PartialWriter writer;
  // Opening without truncation keeps the ten bytes from SetUp, and appends go after them.
  ASSERT_TRUE(writer.Open(partial, /*truncate=*/false));
  // The second argument is the threshold: 2 bytes against 5 are held back, so the file stays at
  // 10.
  EXPECT_TRUE(writer.Append("ab", 5));
  EXPECT_EQ(fs::file_size(partial), 10u) << "held until the threshold";
  // The 2 held bytes plus 3 more reach the threshold of 5, so all five go out together: 10 + 5 =
  // 15.
  EXPECT_TRUE(writer.Append("cde", 5));
  EXPECT_EQ(fs::file_size(partial), 15u);
  // 10 bytes exceed the threshold of 5 and are written at once: 15 + 10 = 25.
  EXPECT_TRUE(writer.Append("0123456789", 5)) << "a big piece goes straight out";
  EXPECT_EQ(fs::file_size(partial), 25u);
  EXPECT_TRUE(writer.Append("x", 0)) << "no threshold: written at once";
  EXPECT_EQ(fs::file_size(partial), 26u);
  // These 2 bytes are held under a threshold of 100 and reach the file only through Close.
  EXPECT_TRUE(writer.Append("yz", 100));
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(ReadFile(partial), "0123456789abcde0123456789xyz");

  // Reopening with truncation empties the file even though nothing is appended.
  ASSERT_TRUE(writer.Open(partial, /*truncate=*/true));
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(fs::file_size(partial), 0u);
}

// Write hook that fails every call with a full disk and writes nothing.
long FullDisk(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

// State for HalfThenFull, which is a plain function with no state of its own, so the flag is reset
// before each use.
bool halfWriteDone = false;

// Takes half of the first write, then reports a full disk.
long HalfThenFull(int fd, const void* bytes, size_t size) {
  if (!halfWriteDone) {
    halfWriteDone = true;
    // Half of four bytes is two, so "ab" reaches the file before the failure.
    return static_cast<long>(::write(fd, bytes, size / 2));
  }
  errno = ENOSPC;
  return -1;
}

TEST_P(PartialFileTest, WriteFailureKeepsItsErrnoAndTheBytesWritten) {
  PartialWriter writer;
  ASSERT_TRUE(writer.Open(partial, /*truncate=*/true));
  // The hook is installed after Open, so only the write fails.
  SetPartialWriteFunctionForTesting(FullDisk);
  EXPECT_FALSE(writer.Append("abcd", 0));
  EXPECT_EQ(writer.error(), ENOSPC);
  EXPECT_FALSE(writer.Append("more", 0)) << "a failed writer stays failed";
  // Close reports the earlier failure too.
  EXPECT_FALSE(writer.Close());

  halfWriteDone = false;
  SetPartialWriteFunctionForTesting(HalfThenFull);
  ASSERT_TRUE(writer.Open(partial, /*truncate=*/true));
  // The first call writes 2 of the 4 bytes; the next call for the rest gets ENOSPC, and that errno
  // is what Append reports.
  EXPECT_FALSE(writer.Append("abcd", 0));
  EXPECT_EQ(writer.error(), ENOSPC);
  writer.Close();
  EXPECT_EQ(ReadFile(partial), "ab") << "what was written stays a clean beginning";
}

TEST_P(PartialFileTest, OpenFailureKeepsItsErrno) {
  PartialWriter writer;
  // The folder does not exist, so the open fails with ENOENT and the writer stays closed.
  EXPECT_FALSE(writer.Open(dir / "missing-folder" / "5.jpg.tmp", false));
  EXPECT_EQ(writer.error(), ENOENT);
  EXPECT_FALSE(writer.IsOpen());
}

// Runs the suite with true and with false, named Attributes and HiddenFile in the test output.
INSTANTIATE_TEST_SUITE_P(Records, PartialFileTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& case_) {
                           return case_.param ? "Attributes" : "HiddenFile";
                         });

}  // namespace
}  // namespace yj
