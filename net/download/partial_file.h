// The partial file of a picture (target + ".tmp") and where it came from.
//
// A partial file records the address it was fetched from (extended attribute
// "user.xdg.origin.url", the freedesktop convention) and the answer's validator
// (ETag, else Last-Modified; attribute "user.yunjing.validator"). Where the file
// system keeps no extended attributes the record is a small hidden file beside
// the partial: "." + partial name + ".origin". A partial file whose record names
// another address belongs to another picture and is never resumed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace yj {

inline constexpr const char* kPartialSuffix = ".tmp";
inline constexpr const char* kOriginAttribute = "user.xdg.origin.url";
inline constexpr const char* kValidatorAttribute = "user.yunjing.validator";

struct PartialOrigin {
  std::string url;        // the address as sent (ASCII, percent-encoded)
  std::string validator;  // ETag or Last-Modified of the answer that started the file; may be empty
};

std::filesystem::path PartialPathFor(const std::filesystem::path& target);

// The record of `file`; nothing when it has none.
std::optional<PartialOrigin> ReadOrigin(const std::filesystem::path& file);
// Records `origin` for `file`; false (errno set) when neither way works.
bool WriteOrigin(const std::filesystem::path& file, const PartialOrigin& origin);

// The size to resume from for a picture at `url`: the partial file's size when
// it exists and its record names `url` (or it has no record at all: a partial
// of an earlier version of the program); 0 after deleting a partial file that
// belongs to another address; 0 when there is none or something other than a
// regular file stands in its place (left alone: opening it for writing fails
// and names the problem).
int64_t ResumableSize(const std::filesystem::path& partial, std::string_view url);

// Deletes the partial file and its record.
void RemovePartial(const std::filesystem::path& partial);

// Renames the complete partial file to `target`, replacing a file there, and
// moves the origin address along (the validator and a hidden record go). False
// with errno set when the rename failed (the partial file stays).
bool PromoteToTarget(const std::filesystem::path& partial, const std::filesystem::path& target);

// The hidden file that holds the record where the file system keeps no
// extended attributes.
std::filesystem::path OriginRecordPathFor(const std::filesystem::path& file);

// Test hooks: pretend the file system keeps no extended attributes; replace
// the write() of PartialWriter (nullptr restores it), to inject a full disk.
using PartialWriteFunction = long (*)(int fd, const void* bytes, size_t size);
void SetExtendedAttributesDisabledForTesting(bool disabled);
void SetPartialWriteFunctionForTesting(PartialWriteFunction write);

// Writes a body at the end of a partial file, opened once, in pieces of at
// least the flush threshold. Every failure keeps its errno for the reason.
class PartialWriter {
 public:
  PartialWriter() = default;
  ~PartialWriter();  // closes without deleting
  PartialWriter(const PartialWriter&) = delete;
  PartialWriter& operator=(const PartialWriter&) = delete;

  // Opens (creating when missing) for appending; `truncate` starts afresh.
  bool Open(const std::filesystem::path& partial, bool truncate);
  // Buffers `bytes`; writes once at least `flushThreshold` bytes are waiting
  // (at once when it is 0 or less). A piece that reaches the threshold by
  // itself is written straight from the caller's buffer, without a copy.
  bool Append(std::string_view bytes, int32_t flushThreshold);
  bool Flush();
  bool Close();  // flushes, then closes
  bool IsOpen() const { return fd_ >= 0; }
  int error() const { return error_; }  // errno of the first failure, 0 when none

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string pending_;
};

}  // namespace yj
