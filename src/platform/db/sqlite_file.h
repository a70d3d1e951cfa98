// Opening one SQLCipher file with its key, shared by the connection and the file routines.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace vn {

// Owns one SQLite handle.
class SqliteFile {
 public:
  SqliteFile() = default;
  explicit SqliteFile(sqlite3* db) : db_(db) {}
  SqliteFile(SqliteFile&& other) noexcept : db_(other.release()) {}
  SqliteFile& operator=(SqliteFile&& other) noexcept;
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;
  ~SqliteFile() { reset(); }

  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }
  sqlite3* release() {
    sqlite3* db = db_;
    db_ = nullptr;
    return db;
  }
  void reset();

 private:
  sqlite3* db_ = nullptr;
};

enum class OpenMode { existing, create };

// Opens the file with the password as its key (an empty password: a plain SQLite file) and reads
// its schema, so that a wrong password or a file that is not a database fails here. `existing`
// never creates a file. An empty handle on failure.
SqliteFile open_database_file(const std::string& path, std::string_view password, OpenMode mode);

// How a file that is to take a database's place stands up to its password.
enum class FileCheck { does_not_open, damaged, sound };

// Opens the file with the password as open_database_file does and, when it opens, runs SQLite's
// quick check over it. The file is only read.
FileCheck check_database_file(const std::string& path, std::string_view password);

// Runs statements that take no values; false on the first failure.
bool exec_sql(sqlite3* db, const char* sql);

}  // namespace vn
