// The download archive (--download-archive FILE): an SQLite database of the
// articles saved completely, so that a later run skips them without fetching
// their pages. Runs at once may share one archive: it is kept in WAL mode and a
// writer waits for another instead of failing.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "article/article_record.h"

struct sqlite3;

namespace yj {

// What the archive holds of one saved article. Texts UTF-8.
struct ArchivedArticle {
  std::string pageAddress;   // as it was given
  std::string finalAddress;  // after redirects
  std::string title;
  std::string folder;
  int pictures = 0;
  std::string savedAt;  // UTC, "2026-12-17T08:30:00Z"
};

// A lookup: the article when it is there; `error` (UTF-8) when the archive
// could not be read.
struct ArchiveLookup {
  std::optional<ArchivedArticle> article;
  std::string error;
};

class DownloadArchive {
 public:
  enum class Access { kReadWrite, kReadOnly };

  // Opens `file`, creating it (read-write only) when it is missing or empty. A
  // file that is no SQLite database, is damaged or belongs to another program
  // is refused with the reason, and left exactly as it was. Read-only: a
  // missing file is an empty archive, and nothing is ever written.
  static std::variant<std::unique_ptr<DownloadArchive>, std::string> Open(
      const std::filesystem::path& file, Access access,
      std::chrono::milliseconds busyWait = std::chrono::seconds(30));

  ~DownloadArchive();
  DownloadArchive(const DownloadArchive&) = delete;
  DownloadArchive& operator=(const DownloadArchive&) = delete;

  // The article saved from `address`, which may be the page address it was
  // saved under or the address it ended at after redirects.
  ArchiveLookup Find(const std::string& address) const;

  // Records `article` as saved now, replacing an earlier record of its page
  // address. The reason (UTF-8) when it could not be written.
  std::optional<std::string> Record(const ArticleRecord& article);

 private:
  DownloadArchive(sqlite3* database, std::filesystem::path file);

  sqlite3* database_;  // null: a read-only archive whose file does not exist
  std::filesystem::path file_;
};

}  // namespace yj
