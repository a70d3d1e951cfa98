// Shared fixtures of the start-up and sheet tests: a temporary program folder and real
// encrypted attendance databases in it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/attendance_db.h"
#include "sheets/database_file.h"
#include "support/sheet_records.h"
#include "support/temp_folder.h"

namespace vn::testing {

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

}  // namespace vn::testing
