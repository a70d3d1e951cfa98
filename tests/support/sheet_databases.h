// Shared fixtures of the start-up and sheet tests: a temporary program folder and real
// encrypted attendance databases in it.
#pragma once

#include <sqlcipher/sqlite3.h>
#include <filesystem>

#include <string>
#include <utility>
#include <vector>

#include "platform/db/attendance_db.h"
#include "platform/db/sqlite_file.h"
#include "sheets/database_file.h"
#include "support/sheet_records.h"
#include "support/temp_folder.h"

namespace vn::test_support {

// Temporary folders come from the database tests' helper; this is the folder with its "/".
inline std::string folder_path(const TempFolder& folder) { return folder.file(""); }

// One attendance record; the date parts are its 年, 月 and 日.
struct Record {
  std::string name;
  int year = 2024, month = 3, day = 1;
  std::string regular = "8", overtime = "0", pieces = "0";
  std::string absence = "0", late = "0", leave = "0";
};

// Creates the sheet (and the file, when missing) and inserts the records; false on any failure.
inline bool make_sheet(const std::string& path, const std::string& password,
                       const std::string& table, const std::vector<Record>& records = {}) {
  AttendanceDb db;
  const bool exists = std::filesystem::exists(path);
  if (!create_database_table(db, path, table, kSheetColumnList, password, exists)) return false;
  if (!db.db_open(path, "", password)) return false;
  const std::string insert = record_insert(table);
  for (const Record& r : records) {
    const std::string date = record_date_text(r.year, r.month, r.day);
    if (!db.db_execute(
            insert, {r.name, date, r.regular, r.overtime, "", r.pieces, r.absence, r.late, r.leave,
                     "", std::to_string(r.year), std::to_string(r.month), std::to_string(r.day)}))
      return false;
  }
  db.db_close();
  return true;
}

// Appends `count` records to an existing sheet in one statement, as a large sheet for the
// tests and benchmarks: record i (from 1) is named "员工i", dated 2024年3月(i % 28 + 1)日 in
// month 3, with 8 + (i % 3) * 0.5 regular hours, i % 7 pieces and a fixed overtime range.
inline bool add_numbered_records(const std::string& path, const std::string& password,
                                 const std::string& table, std::int64_t count) {
  SqliteFile db = open_database_file(path, password, OpenMode::existing);
  if (!db || !exec_sql(db.get(), "BEGIN")) return false;
  // The sheet's number triggers would check every generated value, which are numbers anyway;
  // they are put back as they were before the records are committed.
  std::vector<std::pair<std::string, std::string>> triggers;
  sqlite3_stmt* list = nullptr;
  sqlite3_prepare_v2(db.get(),
                     "select name, sql from sqlite_master where type = 'trigger' and tbl_name = ?",
                     -1, &list, nullptr);
  sqlite3_bind_text(list, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(list) == SQLITE_ROW)
    triggers.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)),
                          reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
  sqlite3_finalize(list);
  bool ok = true;
  for (const auto& [name, sql] : triggers)
    ok = ok && exec_sql(db.get(), ("drop trigger " + bracketed_identifier(name)).c_str());
  const std::string insert =
      record_insert_head(table) + " with recursive n(i) as (select 1 union all select i + 1 " +
      "from n where i < " + std::to_string(count) +
      ") select '员工' || i, '2024年3月' || (i % 28 + 1) || '日', 8 + (i % 3) * 0.5, " +
      "(i % 5) * 0.25, '18:00-19:30', i % 7, (i % 2) * 0.5, i % 11, (i % 4) * 0.25, '', 2024, " +
      "3, i % 28 + 1 from n";
  ok = ok && exec_sql(db.get(), insert.c_str());
  for (const auto& [name, sql] : triggers) ok = ok && exec_sql(db.get(), sql.c_str());
  return exec_sql(db.get(), ok ? "COMMIT" : "ROLLBACK") && ok;
}

}  // namespace vn::test_support
