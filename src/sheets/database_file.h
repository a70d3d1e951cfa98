// Routines on an attendance database file itself: its name key, its tables, creating a sheet
// table (and the file), and its password.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sheets/sheet_schema.h"  // kSheetColumnList, the columns of a new sheet

namespace vn {

class AttendanceDb;

// The bytes after the last "/" (from the start when there is none) up to the last "."; empty
// when there is no "." or it lies before the last "/". "\" is an ordinary file-name byte here.
std::string database_base_name(std::string_view path);

// The user tables of the file in the order they were created, names beginning with exactly
// "MSys" left out. A wrong password or a missing file gives an empty list and true; the file
// is never created.
bool list_catalog_tables(const std::string& path, std::vector<std::string>& tables,
                         const std::string& password);

// The tables of the file; false (and an empty list) when the file does not open with the
// password.
bool list_schema_tables(const std::string& path, const std::string& password,
                        std::vector<std::string>& tables);

// Closes `db`, takes the remembered password of the current database when `password` is empty
// (and hands it back through `password`), lists its tables, then opens it again on `db`.
// Returns the result of that open.
bool list_current_database_tables(AttendanceDb& db, const std::string& current_database_path,
                                  const std::string& settings_path,
                                  std::vector<std::string>& tables, std::string& password);

// The tables of the current database for a window that offers them: when `db` has that file
// open, they are listed with the connection's own password and the connection stays as it is;
// otherwise as list_current_database_tables with the remembered password.
void list_open_database_tables(AttendanceDb& db, const std::string& current_database_path,
                               const std::string& settings_path, std::vector<std::string>& tables);

// Creates the sheet table "create Table [name] ([ID] Counter PRIMARY KEY ," + columns + ")" in
// the file, creating the file first (encrypted with the password) unless `file_exists`. The
// file is opened on `db` and closed again. When the table is not created, a file this call
// created is deleted; a file that was there before is never deleted.
bool create_database_table(AttendanceDb& db, const std::string& path, const std::string& table_name,
                           std::string_view column_list, const std::string& password,
                           bool file_exists);

// Changes the password of a file that is not open elsewhere; an empty password stands for a
// plain file. false when the old password does not open it or the file cannot be rewritten.
bool set_database_password(const std::string& path, const std::string& old_password,
                           const std::string& new_password);

}  // namespace vn
