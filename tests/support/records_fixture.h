// Shared by the record tests: a real encrypted sheet in a temporary folder, bound as the
// current sheet of a program context, and a message log that answers the notices.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/jet_sql.h"
#include "platform/text/clock.h"
#include "session/program_context.h"
#include "sheets/cell_write_back.h"
#include "sheets/database_file.h"
#include "sheets/record_commands.h"
#include "sheets/sheet_view.h"
#include "support/notice_log.h"
#include "support/sheet_binding.h"
#include "support/sqlcipher_cli.h"
#include "support/temp_folder.h"

namespace vn::test_support {

// One stored record as the tests give and read it.
struct Stored {
  std::string name;
  std::string date_text = "2024年3月1日";
  std::string regular = "8";
  std::string year = "2024", month = "3", day = "1";
};

constexpr const char* kToday = "2024年5月17日";

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { clock_set(DateTimeParts{2024, 5, 17, 9, 30, 0}); }
  void TearDown() override {
    clock_set(std::nullopt);
    // Every routine gives back the record sets it opened.
    EXPECT_EQ(context.attendance_db.open_record_sets(), 0u);
    context.attendance_db.db_close();
  }

  // Creates the sheet with the records, opens it, makes it current and shows it in the grid.
  void open_sheet(const std::vector<Stored>& records, const std::string& table = "一月") {
    ASSERT_TRUE(create_database_table(context.attendance_db, database, table, kSheetColumnList,
                                      "pw", std::filesystem::exists(database)));
    ASSERT_TRUE(context.attendance_db.db_open(database, "", "pw"));
    for (const Stored& r : records)
      ASSERT_TRUE(context.attendance_db.db_execute(
          "insert into " + bracketed_identifier(table) +
              " ([姓名],[日期],[正班工时],[年],[月],[日]) values (?,?,?,?,?,?)",
          {r.name, r.date_text, r.regular, r.year, r.month, r.day}));
    test_support::bind_table(context, table, select_all_statement(table));
    fill_grid_from_records(context);
  }

  // The same in a file of its own, for one case of a table.
  void open_fresh_sheet(const std::vector<Stored>& records) {
    database = folder.file("case" + std::to_string(++fresh_files_) + ".mdb");
    open_sheet(records);
  }

  // A file of its own whose sheet another SQLCipher tool made: the same columns with plain
  // types, no triggers, no collation.
  void open_foreign_sheet(const std::vector<Stored>& records, const std::string& table = "一月") {
    database = folder.file("foreign" + std::to_string(++fresh_files_) + ".mdb");
    std::string script = "PRAGMA key='pw';\nCREATE TABLE " + bracketed_identifier(table) +
                         " ([ID] INTEGER PRIMARY KEY," + std::string(kSheetColumnList) + ");\n";
    for (const Stored& r : records)
      script += "INSERT INTO " + bracketed_identifier(table) +
                " ([姓名],[日期],[正班工时],[年],[月],[日]) VALUES (" + quoted_literal(r.name) +
                "," + quoted_literal(r.date_text) + "," + r.regular + "," + r.year + "," + r.month +
                "," + r.day + ");\n";
    const CliResult made = run_sqlcipher_cli(database, script, folder.file("make.sql"));
    ASSERT_EQ(made.exit_code, 0) << made.output;
    ASSERT_TRUE(context.attendance_db.db_open(database, "", "pw"));
    test_support::bind_table(context, table, select_all_statement(table));
    fill_grid_from_records(context);
  }

  // One column of every record, in ID order, read from the file through a second connection.
  std::vector<std::string> column(const std::string& name) const {
    AttendanceDb reader;
    std::vector<std::string> out;
    if (!reader.db_open(database, "", "pw")) return {"(cannot open)"};
    const RecordSet rs =
        reader.db_query("select " + bracketed_identifier(name) + " from " +
                        bracketed_identifier(context.sheet.current_table()) + " order by [ID]");
    for (; !reader.at_end(rs); reader.move_next(rs)) out.push_back(reader.field(rs, 1).to_text());
    return out;
  }
  std::string cell(int row, int col) const { return context.main_grid.cell_text(row, col); }
  // The user types the text over the cell: as the grid commits an edit, the cell takes it and
  // the write-back learns the cell and the text it showed before.
  void type_over(int row, int col, const std::string& text) {
    const std::string old_text = cell(row, col);
    context.main_grid.set_cell_text(row, col, text);
    write_back_cell_edit(context, row, col, old_text);
  }

  TempFolder folder;
  std::string database = folder.file("考勤.mdb");
  ProgramContext context;
  NoticeLog log;

 private:
  int fresh_files_ = 0;
};

}  // namespace vn::test_support
