// Shared by the backup tests: a temporary program folder holding real encrypted attendance
// databases, and a program context whose current database is one of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "session/program_context.h"
#include "sheets/backups.h"
#include "sheets/sheet_view.h"
#include "support/sheet_binding.h"
#include "support/sheet_databases.h"

namespace vn::test_support {

inline constexpr const char* kBuiltinPassword = "内置密码";
inline constexpr const char* kSheet = "一月";

class BackupFixture : public ::testing::Test {
 protected:
  BackupFixture() {
    context.program_folder = folder_path(folder);
    context.builtin_database_password = kBuiltinPassword;
  }
  ~BackupFixture() { context.attendance_db.db_close(); }

  std::string program_file(std::string_view name) const {
    return context.program_file(std::string(name));
  }
  std::string default_file() const { return program_file(kDefaultDatabaseName); }

  // A database whose one sheet holds a record for each name.
  static void make_database(const std::string& path, const std::vector<std::string>& names,
                            const std::string& password = kBuiltinPassword) {
    std::vector<Record> records;
    for (const std::string& name : names) records.push_back(Record{name});
    ASSERT_TRUE(make_sheet(path, password, kSheet, records)) << path;
  }

  // The names stored in the file's sheet, read through a connection of its own.
  static std::vector<std::string> names_in(const std::string& path,
                                           const std::string& password = kBuiltinPassword) {
    AttendanceDb reader;
    if (!reader.db_open(path, "", password)) return {"(cannot open)"};
    std::vector<std::string> names;
    const RecordSet rs = reader.db_query("select [姓名] from [一月] order by [ID]");
    for (; !reader.at_end(rs); reader.move_next(rs)) names.push_back(reader.field(rs, 1).to_text());
    return names;
  }

  // Opens the file as the current database and shows its sheet, as start-up does.
  void open_current(const std::string& path, const std::string& password = kBuiltinPassword) {
    ASSERT_TRUE(context.attendance_db.db_open(path, "", password)) << path;
    context.current_database_path = path;
    test_support::bind_table(context, kSheet, select_all_statement(kSheet));
    fill_grid_from_records(context);
  }

  // Adds a record through the open connection: it sits in the write-ahead log until a
  // checkpoint.
  void add_record(const std::string& name) {
    ASSERT_TRUE(context.attendance_db.db_execute(
        "insert into [一月] ([姓名],[日期],[年],[月],[日]) values (?,'2024年3月2日',2024,3,2)",
        {name}));
  }

  std::vector<std::string> grid_names() const {
    std::vector<std::string> names;
    for (int row = 1; row < context.main_grid.rows(); ++row)
      if (!context.main_grid.cell_text(row, 1).empty())
        names.push_back(context.main_grid.cell_text(row, 1));
    return names;
  }

  // Every name in the program folder: a failed copy must leave no temporary file behind.
  std::vector<std::string> folder_entries() const { return folder.entries(); }

  TempFolder folder;
  ProgramContext context;
};

}  // namespace vn::test_support
