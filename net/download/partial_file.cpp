#include "net/download/partial_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <system_error>

namespace yj {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> extendedAttributesDisabled{false};
std::atomic<PartialWriteFunction> writeFunction{nullptr};

long SystemWrite(int fd, const void* bytes, size_t size) {
  return static_cast<long>(::write(fd, bytes, size));
}

// Errors that say the file system keeps no (user) extended attributes.
bool MeansNoAttributes(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

std::optional<std::string> GetAttribute(const fs::path& file, const char* name) {
  if (extendedAttributesDisabled.load()) {
    errno = ENOTSUP;
    return std::nullopt;
  }
  // A value of any length: asked for its size first, and again when it grew
  // between the two calls.
  std::string value(256, '\0');
  for (;;) {
    const ssize_t size = getxattr(file.c_str(), name, value.data(), value.size());
    if (size >= 0) {
      value.resize(static_cast<size_t>(size));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
    const ssize_t needed = getxattr(file.c_str(), name, nullptr, 0);
    if (needed < 0) return std::nullopt;
    value.assign(static_cast<size_t>(needed) + 1, '\0');
  }
}

bool SetAttribute(const fs::path& file, const char* name, const std::string& value) {
  if (extendedAttributesDisabled.load()) {
    errno = ENOTSUP;
    return false;
  }
  return setxattr(file.c_str(), name, value.data(), value.size(), 0) == 0;
}

void RemoveAttribute(const fs::path& file, const char* name) {
  if (!extendedAttributesDisabled.load()) removexattr(file.c_str(), name);
}

// The hidden record: the address on the first line, the validator on the second.
std::optional<PartialOrigin> ReadOriginRecord(const fs::path& file) {
  std::ifstream in(OriginRecordPathFor(file), std::ios::binary);
  PartialOrigin origin;
  if (!in || !std::getline(in, origin.url)) return std::nullopt;
  std::getline(in, origin.validator);
  return origin;
}

bool WriteOriginRecord(const fs::path& file, const PartialOrigin& origin) {
  const fs::path record = OriginRecordPathFor(file);
  const int fd = open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string text = origin.url + "\n" + origin.validator + "\n";
  const bool written = SystemWrite(fd, text.data(), text.size()) == static_cast<long>(text.size());
  const int saved = errno;
  close(fd);
  if (!written) {
    unlink(record.c_str());
    errno = saved == 0 ? EIO : saved;
  }
  return written;
}

// Neither the URL nor the validator may carry a line break into the record.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

fs::path PartialPathFor(const fs::path& target) {
  fs::path partial = target;
  partial += kPartialSuffix;
  return partial;
}

fs::path OriginRecordPathFor(const fs::path& file) {
  return file.parent_path() / ("." + file.filename().string() + ".origin");
}

void SetExtendedAttributesDisabledForTesting(bool disabled) {
  extendedAttributesDisabled.store(disabled);
}

void SetPartialWriteFunctionForTesting(PartialWriteFunction write) {
  writeFunction.store(write);
}

std::optional<PartialOrigin> ReadOrigin(const fs::path& file) {
  if (std::optional<std::string> url = GetAttribute(file, kOriginAttribute)) {
    PartialOrigin origin;
    origin.url = std::move(*url);
    origin.validator = GetAttribute(file, kValidatorAttribute).value_or("");
    return origin;
  }
  return ReadOriginRecord(file);
}

bool WriteOrigin(const fs::path& file, const PartialOrigin& origin) {
  const PartialOrigin clean{OneLine(origin.url), OneLine(origin.validator)};
  if (SetAttribute(file, kOriginAttribute, clean.url)) {
    if (clean.validator.empty()) {
      RemoveAttribute(file, kValidatorAttribute);
    } else if (!SetAttribute(file, kValidatorAttribute, clean.validator)) {
      // The address is recorded but the validator is not: the hidden record
      // then carries both, and is read only when the attribute is missing, so
      // the attribute goes again.
      RemoveAttribute(file, kOriginAttribute);
      return WriteOriginRecord(file, clean);
    }
    std::error_code ignored;
    fs::remove(OriginRecordPathFor(file), ignored);  // a record of an earlier partial file
    return true;
  }
  // No attributes here, or none this long (an address of some thousand bytes
  // passes what ext4 keeps beside a file): the hidden record holds it. An
  // attribute of an earlier record must not then stand in its way.
  if (!MeansNoAttributes(errno)) RemoveAttribute(file, kOriginAttribute);
  return WriteOriginRecord(file, clean);
}

int64_t ResumableSize(const fs::path& partial, std::string_view url) {
  struct stat info {};
  // Only a regular file is resumed; anything else in its place is left for the
  // write to fail on, which then names the problem.
  if (stat(partial.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  const std::optional<PartialOrigin> origin = ReadOrigin(partial);
  if (origin && origin->url != url) {
    RemovePartial(partial);
    return 0;
  }
  return static_cast<int64_t>(info.st_size);
}

void RemovePartial(const fs::path& partial) {
  std::error_code ignored;
  fs::remove(partial, ignored);
  fs::remove(OriginRecordPathFor(partial), ignored);
}

bool PromoteToTarget(const fs::path& partial, const fs::path& target) {
  // The address attribute belongs to the file and moves with the rename; the
  // validator only matters while the file is partial.
  RemoveAttribute(partial, kValidatorAttribute);
  if (rename(partial.c_str(), target.c_str()) != 0) return false;
  std::error_code ignored;
  fs::remove(OriginRecordPathFor(partial), ignored);
  return true;
}

PartialWriter::~PartialWriter() {
  if (fd_ >= 0) close(fd_);
}

bool PartialWriter::Open(const fs::path& partial, bool truncate) {
  if (fd_ >= 0) close(fd_);
  pending_.clear();
  error_ = 0;
  fd_ = open(partial.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0),
             0644);
  if (fd_ < 0) error_ = errno;
  return fd_ >= 0;
}

namespace {

// Writes every byte, retrying short writes; errno of the failure stays set (a
// write that takes nothing without an error counts as a full disk).
bool WriteAll(int fd, std::string_view bytes) {
  const PartialWriteFunction injected = writeFunction.load();
  while (!bytes.empty()) {
    const long written = injected != nullptr ? injected(fd, bytes.data(), bytes.size())
                                             : SystemWrite(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

bool PartialWriter::Append(std::string_view bytes, int32_t flushThreshold) {
  if (error_ != 0 || fd_ < 0) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  const size_t threshold = flushThreshold > 0 ? static_cast<size_t>(flushThreshold) : 0;
  if (pending_.empty() && bytes.size() >= threshold) {
    if (WriteAll(fd_, bytes)) return true;
    error_ = errno;
    return false;
  }
  pending_.append(bytes);
  return pending_.size() < threshold || Flush();
}

bool PartialWriter::Flush() {
  if (error_ != 0) return false;
  if (pending_.empty()) return true;
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  const bool written = WriteAll(fd_, pending_);
  if (!written) error_ = errno;
  pending_.clear();
  return written;
}

bool PartialWriter::Close() {
  const bool flushed = Flush();
  if (fd_ >= 0 && close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  return flushed && error_ == 0;
}

}  // namespace yj
