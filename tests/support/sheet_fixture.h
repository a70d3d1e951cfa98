// A real encrypted attendance database in a temporary folder, its sheet bound as the current
// table of the program's global state, for the wage and query tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "session/program_context.h"
#include "sheets/database_file.h"
#include "support/notice_log.h"
#include "support/sheet_binding.h"
#include "support/sheet_records.h"
#include "support/temp_folder.h"

namespace vn::test_support {

// One record; an unset value is stored as NULL.
struct Rec {
  std::optional<std::string> name;
  int year = 2018, month = 11, day = 3;
  std::optional<std::string> regular = "0", overtime = "0", pieces = "0";
  std::optional<std::string> absence = "0", late = "0", leave = "0";
};

constexpr const char* kSheet = "考勤";

constexpr const char* kPassword = "pw";

class SheetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    context.settings_path = folder.file("kqbpz.ini");
    test_support::bind_table(context, kSheet);
    ASSERT_TRUE(create_database_table(context.attendance_db, path, kSheet, kSheetColumnList,
                                      kPassword, false));
    ASSERT_TRUE(context.attendance_db.db_open(path, "", kPassword));
  }
  void TearDown() override {
    // Every routine gives back the record sets it opened.
    EXPECT_EQ(context.attendance_db.open_record_sets(), 0u);
    context.attendance_db.db_close();
  }

  void add(const std::vector<Rec>& records) {
    for (const Rec& r : records) {
      std::string values;
      std::vector<std::string> params;
      auto put = [&](const std::optional<std::string>& v) {
        if (!values.empty()) values += ',';
        values += v ? "?" : "null";
        if (v) params.push_back(*v);
      };
      const std::string date = record_date_text(r.year, r.month, r.day);
      put(r.name);
      put(date);
      put(r.regular);
      put(r.overtime);
      put(std::string());
      put(r.pieces);
      put(r.absence);
      put(r.late);
      put(r.leave);
      put(std::string());
      put(std::to_string(r.year));
      put(std::to_string(r.month));
      put(std::to_string(r.day));
      ASSERT_TRUE(context.attendance_db.db_execute(
          record_insert_head(kSheet) + " values (" + values + ")", params))
          << context.attendance_db.last_error();
    }
  }

  std::string cell(int row, int column) const { return context.main_grid.cell_text(row, column); }
  // The column's texts below the titles, up to the first empty one.
  std::vector<std::string> column_below_titles(int column) const {
    std::vector<std::string> out;
    for (int r = 1; r < context.main_grid.rows() && !cell(r, column).empty(); ++r)
      out.push_back(cell(r, column));
    return out;
  }
  std::vector<std::string> row_texts(int row, int first, int last) const {
    std::vector<std::string> out;
    for (int c = first; c <= last; ++c) out.push_back(cell(row, c));
    return out;
  }

  TempFolder folder;
  std::string path = folder.file("考勤.mdb");
  ProgramContext context;
};

}  // namespace vn::test_support
