// Shared fixtures of the start-up and sheet tests: a temporary program folder and real
// encrypted attendance databases in it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/attendance_db.h"
#include "sheets/database_file.h"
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
  const std::string insert =
      "insert into " + bracketed_identifier(table) +
      " ([姓名],[日期],[正班工时],[加班时长],[加班时间],[件数],[旷工天数],[迟到分钟],"
      "[请假时长],[请假时间],[年],[月],[日]) values (?,?,?,?,?,?,?,?,?,?,?,?,?)";
  for (const Record& r : records) {
    const std::string date = std::to_string(r.year) + "年" + std::to_string(r.month) + "月" +
                             std::to_string(r.day) + "日";
    if (!db.db_execute(
            insert, {r.name, date, r.regular, r.overtime, "", r.pieces, r.absence, r.late, r.leave,
                     "", std::to_string(r.year), std::to_string(r.month), std::to_string(r.day)}))
      return false;
  }
  db.db_close();
  return true;
}

}  // namespace vn::testing
