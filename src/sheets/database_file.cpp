#include "sheets/database_file.h"

#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/db/attendance_db.h"
#include "platform/db/jet_sql.h"
#include "platform/db/sqlite_file.h"
#include "platform/files/temporary_files.h"

namespace vn {
namespace {

// Names of the tables the user made, in the order they were made.
std::vector<std::string> read_table_names(sqlite3* db) {
  std::vector<std::string> names;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                         "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                         -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      names.emplace_back(text != nullptr ? text : "");
    }
  }
  sqlite3_finalize(stmt);
  return names;
}

void remove_database_files(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    std::filesystem::remove(path + suffix, ignored);
}

// Copies every table, index, trigger and counter into a new file under the new key.
bool export_with_key(sqlite3* db, const std::string& target, const std::string& password) {
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS vn_rekey KEY ?2", -1, &stmt, nullptr) ==
            SQLITE_OK;
  if (ok) {
    sqlite3_bind_text(stmt, 1, target.data(), static_cast<int>(target.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, password.data(), static_cast<int>(password.size()), SQLITE_STATIC);
    ok = sqlite3_step(stmt) == SQLITE_DONE;
  }
  sqlite3_finalize(stmt);
  if (!ok) return false;
  ok = exec_sql(db, "SELECT sqlcipher_export('vn_rekey')");

  return exec_sql(db, "DETACH DATABASE vn_rekey") && ok;
}

}  // namespace

std::string database_base_name(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos) return {};
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  if (dot < start) return {};
  return std::string(path.substr(start, dot - start));
}

bool list_catalog_tables(const std::string& path, std::vector<std::string>& tables,
                         const std::string& password) {
  tables.clear();
  SqliteFile file = open_database_file(path, password, OpenMode::existing);
  if (!file) return true;
  for (std::string& name : read_table_names(file.get()))
    if (name.compare(0, 4, "MSys") != 0) tables.push_back(std::move(name));
  return true;
}

bool list_schema_tables(const std::string& path, const std::string& password,
                        std::vector<std::string>& tables) {
  tables.clear();
  SqliteFile file = open_database_file(path, password, OpenMode::existing);
  if (!file) return false;
  tables = read_table_names(file.get());
  return true;
}

bool create_database_table(AttendanceDb& db, const std::string& path, const std::string& table_name,
                           std::string_view column_list, const std::string& password,
                           bool file_exists) {
  std::error_code error;
  const bool existed = std::filesystem::exists(path, error);
  if (file_exists && !existed) return false;
  if (!existed) {
    SqliteFile file = open_database_file(path, password, OpenMode::create);
    // Write the header now, so that the file holds the key from its first byte.
    if (!file || !exec_sql(file.get(), "PRAGMA journal_mode=WAL") ||
        !exec_sql(file.get(), "PRAGMA user_version=1")) {
      file.reset();
      remove_database_files(path);
      return false;
    }
  }
  // Run the statement only on this file: when it does not open, a connection left open on
  // another database must not receive the table.
  bool created = false;
  if (db.db_open(path, "", password)) {
    created = db.db_execute("create Table " + bracketed_identifier(table_name) +
                            " ([ID] Counter PRIMARY KEY ," + std::string(column_list) + ")");
  }
  db.db_close();
  if (!created && !existed) remove_database_files(path);
  return created;
}

bool set_database_password(const std::string& path, const std::string& old_password,
                           const std::string& new_password) {
  SqliteFile file = open_database_file(path, old_password, OpenMode::existing);
  if (!file) return false;
  if (old_password == new_password) return true;
  // sqlite3_rekey cannot turn a plain file into an encrypted one or back; a keyed copy that
  // replaces the file in one rename handles every case and leaves the old file whole on failure.
  remove_stale_temporaries_beside(path);
  // ATTACH opens with the flags of the main file, which may not create one: an empty file is
  // an empty database. The file keeps its permissions.
  struct stat info {};
  const mode_t mode = stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0600;
  std::string target;
  const int fd = create_temporary_beside(path, target, 0600);
  if (fd >= 0) fchmod(fd, mode);
  if (fd < 0) return false;
  close(fd);
  const bool exported = export_with_key(file.get(), target, new_password);
  file.reset();
  std::error_code error;
  if (exported) std::filesystem::rename(target, path, error);
  if (!exported || error) {
    remove_database_files(target);
    return false;
  }
  sync_folder_of(path);
  return true;
}

}  // namespace vn
