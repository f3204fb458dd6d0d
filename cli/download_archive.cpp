/*
 * Keeps a SQLite file of the articles already saved, keyed by page address, so that later runs can
 * skip them. Open checks the path and opens the file read-only or read-write. It makes the table
 * in a fresh file, or refuses a file whose application id or contents mark it as another
 * program's. For writers it turns on WAL, and it runs a quick integrity check before handing out
 * the archive. Find matches an address against the page or the final address, and Record inserts
 * or replaces one row. An archive without a connection finds nothing and refuses to record.
 */
#include "cli/download_archive.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

namespace yj {
namespace {

namespace fs = std::filesystem;

// Marks the file as ours in its header ("YJDA"): any other database, however
// alike, is somebody else's and is never written to.
constexpr int kApplicationId = 0x594A4441;
constexpr const char* kTables =
    "CREATE TABLE articles ("
    "  page_address TEXT PRIMARY KEY NOT NULL,"
    "  final_address TEXT NOT NULL,"
    "  title TEXT NOT NULL,"
    "  folder TEXT NOT NULL,"
    "  pictures INTEGER NOT NULL,"
    "  saved_at TEXT NOT NULL);"
    "CREATE INDEX articles_by_final_address ON articles (final_address);"
    "PRAGMA user_version = 1;";

// Closes the connection unless it is handed on.
struct Connection {
  sqlite3* database = nullptr;
  // sqlite3_close_v2 does nothing with a null pointer, so a connection that failed to open or was
  // released closes nothing here.
  ~Connection() { sqlite3_close_v2(database); }
  sqlite3* Release() { return std::exchange(database, nullptr); }
};

// Why the archive cannot be used, in words for the user.
std::string Problem(const fs::path& file, sqlite3* database, int code) {
  const std::string name = file.string();
  // The connection's own message is more specific. Without a connection, only the code's generic
  // text is available.
  const std::string detail = database ? sqlite3_errmsg(database) : sqlite3_errstr(code);
  // Extended result codes are on, so the low byte gives the primary code. For example,
  // SQLITE_BUSY_SNAPSHOT (517) & 0xFF is 5, which is SQLITE_BUSY.
  switch (code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return "下载记录 " + name + " 已损坏或不是数据库，没有改动它（" + detail + "）";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "下载记录 " + name + " 一直被另一个程序占用（" + detail + "）";
    default:
      return "无法使用下载记录 " + name + "：" + detail;
  }
}

// One integer from a query such as a pragma, or the SQLite error code.
std::variant<int64_t, int> QueryInteger(sqlite3* database, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
  int64_t value = 0;
  if (code == SQLITE_OK) {
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  // SQLITE_DONE means the query returned no row. It is reported as SQLITE_ERROR, so the caller
  // never receives a success code as a failure.
  if (code != SQLITE_ROW) return code == SQLITE_DONE ? SQLITE_ERROR : code;
  return value;
}

enum class FileKind { kOurs, kFresh, kForeign };

// Whose file it is: ours, new (no tables, no mark) or another program's.
std::variant<FileKind, int> Inspect(sqlite3* database) {
  const auto id = QueryInteger(database, "PRAGMA application_id");
  if (const int* code = std::get_if<int>(&id)) return *code;
  const auto tables = QueryInteger(database, "SELECT count(*) FROM sqlite_schema");
  if (const int* code = std::get_if<int>(&tables)) return *code;
  if (std::get<int64_t>(id) == kApplicationId) return FileKind::kOurs;
  // Id 0 with no schema entries is what SQLite reports for a new or empty file. A file with id 0
  // that holds tables is treated as foreign.
  if (std::get<int64_t>(id) == 0 && std::get<int64_t>(tables) == 0) return FileKind::kFresh;
  return FileKind::kForeign;
}

// Makes the tables in a new file, or checks that the file is ours; inside one
// write transaction, so that two runs creating the file at once agree.
std::variant<FileKind, std::string> PrepareSchema(sqlite3* database, const fs::path& file,
                                                  bool readOnly) {
  auto run = [&](const std::string& sql) {
    return sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr);
  };
  if (!readOnly) {
    // BEGIN IMMEDIATE takes the write lock before the inspection. A second run creating the same
    // file waits for the busy timeout and then finds the tables already there instead of making
    // them again.
    if (const int code = run("BEGIN IMMEDIATE")) return Problem(file, database, code);
  }
  const std::variant<FileKind, int> kind = Inspect(database);
  int code = SQLITE_OK;
  if (const int* failed = std::get_if<int>(&kind)) {
    code = *failed;
  } else if (std::get<FileKind>(kind) == FileKind::kFresh && !readOnly) {
    code = run("PRAGMA application_id = " + std::to_string(kApplicationId) + ";" + kTables);
  }
  // Read-only, no transaction was opened, so there is nothing to commit.
  if (code == SQLITE_OK && !readOnly) code = run("COMMIT");
  if (code != SQLITE_OK) {
    // The message is built before ROLLBACK, so it describes the statement that failed and not the
    // rollback.
    std::string problem = Problem(file, database, code);
    if (!readOnly) run("ROLLBACK");
    return problem;
  }
  // A foreign file is reported only after the commit; the transaction wrote nothing to it.
  if (std::get<FileKind>(kind) == FileKind::kForeign) {
    return "下载记录 " + file.string() + " 是别的程序的数据库，没有改动它";
  }
  return std::get<FileKind>(kind);
}

// Damage in pages that the lookups would only meet later shows now, before
// anything has been downloaded.
std::optional<std::string> CheckIntact(sqlite3* database, const fs::path& file) {
  sqlite3_stmt* statement = nullptr;
  // quick_check(1) stops at the first problem it finds and returns one row, "ok" when there is
  // none.
  int code = sqlite3_prepare_v2(database, "PRAGMA quick_check(1)", -1, &statement, nullptr);
  std::string verdict;
  if (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
    verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  if (code != SQLITE_ROW) return Problem(file, database, code);
  if (verdict != "ok") return Problem(file, nullptr, SQLITE_CORRUPT);
  return std::nullopt;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

DownloadArchive::DownloadArchive(sqlite3* database, std::filesystem::path file)
    : database_(database), file_(std::move(file)) {}

DownloadArchive::~DownloadArchive() {
  sqlite3_close_v2(database_);
}

std::variant<std::unique_ptr<DownloadArchive>, std::string> DownloadArchive::Open(
    const fs::path& file, Access access, std::chrono::milliseconds busyWait) {
  const bool readOnly = access == Access::kReadOnly;
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  // A directory or any other non-regular file at the path is refused before SQLite touches it.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    return "下载记录 " + file.string() + " 不是普通文件";
  }
  // Read-only with no file at the path: nothing is created, and the archive without a connection
  // simply finds nothing.
  if (readOnly && !fs::exists(status)) {
    return std::unique_ptr<DownloadArchive>(new DownloadArchive(nullptr, file));
  }
  Connection connection;
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int code = sqlite3_open_v2(file.c_str(), &connection.database, flags, nullptr);
  if (code != SQLITE_OK) return Problem(file, connection.database, code);
  // Extended codes are turned on so that Problem's masking and its messages see the detailed code.
  sqlite3_extended_result_codes(connection.database, 1);
  // Instead of failing at once with SQLITE_BUSY, each statement waits up to busyWait for locks
  // held by another run.
  sqlite3_busy_timeout(connection.database, static_cast<int>(busyWait.count()));
  const auto kind = PrepareSchema(connection.database, file, readOnly);
  if (const std::string* problem = std::get_if<std::string>(&kind)) return *problem;
  // A fresh file opened read-only gives the empty archive. The Connection's destructor closes the
  // handle that was opened.
  if (std::get<FileKind>(kind) == FileKind::kFresh && readOnly) {
    return std::unique_ptr<DownloadArchive>(new DownloadArchive(nullptr, file));  // nothing yet
  }
  if (!readOnly) {
    // Readers never wait for a writer, and a run that is killed halfway
    // leaves the last complete state behind.
    const int wal =
        sqlite3_exec(connection.database, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (wal != SQLITE_OK) return Problem(file, connection.database, wal);
  }
  if (auto problem = CheckIntact(connection.database, file)) return *problem;
  // Release hands the handle to the archive, whose destructor closes it. Without the Release, the
  // local Connection would close it too.
  return std::unique_ptr<DownloadArchive>(new DownloadArchive(connection.Release(), file));
}

ArchiveLookup DownloadArchive::Find(const std::string& address) const {
  ArchiveLookup lookup;
  // An archive without a connection has no entries, so the lookup is returned empty and without an
  // error.
  if (database_ == nullptr) return lookup;
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(database_,
                                "SELECT page_address, final_address, title, folder, pictures, "
                                "saved_at FROM articles "
                                "WHERE page_address = ?1 OR final_address = ?1 LIMIT 1",
                                -1, &statement, nullptr);
  if (code == SQLITE_OK) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on `address`
    // staying alive.
    sqlite3_bind_text(statement, 1, address.data(), static_cast<int>(address.size()),
                      SQLITE_TRANSIENT);
    code = sqlite3_step(statement);
  }
  // SQLITE_DONE means no match: both `article` and `error` stay empty, which means not found.
  if (code == SQLITE_ROW) {
    lookup.article = ArchivedArticle{ColumnText(statement, 0),         ColumnText(statement, 1),
                                     ColumnText(statement, 2),         ColumnText(statement, 3),
                                     sqlite3_column_int(statement, 4), ColumnText(statement, 5)};
  } else if (code != SQLITE_DONE) {
    lookup.error = Problem(file_, database_, code);
  }
  sqlite3_finalize(statement);
  return lookup;
}

std::optional<std::string> DownloadArchive::Record(const ArticleRecord& article) {
  if (database_ == nullptr) return "下载记录 " + file_.string() + " 是只读打开的";
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(
      database_,
      "INSERT INTO articles (page_address, final_address, title, folder, pictures, saved_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, strftime('%Y-%m-%dT%H:%M:%SZ', 'now')) "
      "ON CONFLICT (page_address) DO UPDATE SET final_address = excluded.final_address, "
      "title = excluded.title, folder = excluded.folder, pictures = excluded.pictures, "
      "saved_at = excluded.saved_at",
      -1, &statement, nullptr);
  if (code == SQLITE_OK) {
    // Absolute: the record stays true whatever directory a later run starts in.
    std::error_code error;
    // fs::absolute resolves the folder against the current directory. When that fails, the folder
    // is stored as given.
    const fs::path absolute = fs::absolute(article.folder, error);
    const std::string folder = (error ? article.folder : absolute).string();
    int index = 1;
    for (const std::string* text :
         {&article.pageAddress, &article.finalAddress, &article.title, &folder}) {
      sqlite3_bind_text(statement, index++, text->data(), static_cast<int>(text->size()),
                        SQLITE_TRANSIENT);
    }
    // After the four texts are bound, `index` is 5, the placeholder for the picture count.
    sqlite3_bind_int64(statement, index, static_cast<int64_t>(article.pictures.size()));
    code = sqlite3_step(statement);
  }
  sqlite3_finalize(statement);
  // An INSERT that succeeds ends in SQLITE_DONE; any other code becomes a message for the user.
  if (code == SQLITE_DONE) return std::nullopt;
  return Problem(file_, database_, code);
}

}  // namespace yj
