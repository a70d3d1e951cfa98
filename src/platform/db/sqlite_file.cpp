#include "platform/db/sqlite_file.h"

#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>

namespace vn {

SqliteFile& SqliteFile::operator=(SqliteFile&& other) noexcept {
  if (this != &other) {
    reset();
    db_ = other.release();
  }
  return *this;
}

void SqliteFile::reset() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool exec_sql(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteFile open_database_file(const std::string& path, std::string_view password, OpenMode mode) {
  if (path.empty()) return {};
  if (mode == OpenMode::existing) {
    // SQLite takes an empty file for an empty database and would write a new one into it under
    // any key; a file with no database in it is no database.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return {};
  }
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (mode == OpenMode::create) flags |= SQLITE_OPEN_CREATE;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  SqliteFile db(raw);
  if (rc != SQLITE_OK) return {};
  if (!password.empty() &&
      sqlite3_key(raw, password.data(), static_cast<int>(password.size())) != SQLITE_OK)
    return {};
  // The key is only tried when a page is read.
  if (!exec_sql(raw, "SELECT count(*) FROM sqlite_master")) return {};
  sqlite3_busy_timeout(raw, 5000);
  return db;
}

FileCheck check_database_file(const std::string& path, std::string_view password) {
  const SqliteFile file = open_database_file(path, password, OpenMode::existing);
  if (!file) return FileCheck::does_not_open;
  // A sound file gives one row "ok"; a damaged one a row per fault, or an error.
  sqlite3_stmt* stmt = nullptr;
  bool sound =
      sqlite3_prepare_v2(file.get(), "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW;
  if (sound) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sound = text != nullptr && std::string_view(text) == "ok" && sqlite3_step(stmt) == SQLITE_DONE;
  }
  sqlite3_finalize(stmt);
  return sound ? FileCheck::sound : FileCheck::damaged;
}

}  // namespace vn
