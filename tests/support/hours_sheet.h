// A real encrypted attendance sheet in a temporary folder, for the hours-entry tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/attendance_db.h"
#include "sheets/add_hours.h"
#include "sheets/database_file.h"
#include "support/sheet_records.h"
#include "support/temp_folder.h"

namespace vn::test_support {

// The sheet name holds "]" so that every statement must bracket it properly.
inline const std::string kSheet = "考勤[五月]";
inline const std::string kDate = "2024年5月3日";

struct Stored {
  std::string name{}, date{};
  std::string regular = "0", overtime = "0", overtime_periods{};
  std::string pieces = "0", absence = "0", late = "0", leave = "0", leave_periods{};
};

class HoursSheet {
 public:
  // The sheet is opened in `connection` when one is given, else in a connection of its own.
  explicit HoursSheet(AttendanceDb* connection = nullptr) : db(connection ? *connection : own_db_) {
    path_ = folder_.file("kq.mdb");
    EXPECT_TRUE(create_database_table(db, path_, kSheet, kSheetColumnList, "口令", false));
    EXPECT_TRUE(db.db_open(path_, "", "口令"));
  }
  ~HoursSheet() { db.db_close(); }
  HoursSheet(const HoursSheet&) = delete;
  HoursSheet& operator=(const HoursSheet&) = delete;

  std::string file(const std::string& name) const { return folder_.file(name); }

  void add(const Stored& r) {
    ASSERT_TRUE(db.db_execute(record_insert_head(kSheet) + " values (?,?,?,?,?,?,?,?,?,?,2024,5,1)",
                              {r.name, r.date, r.regular, r.overtime, r.overtime_periods, r.pieces,
                               r.absence, r.late, r.leave, r.leave_periods}));
  }

  // Every record of the sheet in key order, numbers as their texts.
  std::vector<Stored> records() {
    std::vector<Stored> out;
    const RecordSet rs =
        db.db_query("select * from " + bracketed_identifier(kSheet) + " order by [ID]");
    for (; !db.at_end(rs); db.move_next(rs)) {
      auto f = [&](int position) { return db.field(rs, position).to_text(); };
      out.push_back({f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10), f(11)});
    }
    return out;
  }

  // One column of one employee's record of kDate, as text; "none" without a record.
  std::string value(const std::string& name, std::string_view column) {
    std::string out = "none";
    read_record_fields(db, kSheet, {kDate, name}, {{column, &out}});
    return out;
  }

  AttendanceDb& db;

 private:
  AttendanceDb own_db_;
  TempFolder folder_;
  std::string path_;
};

}  // namespace vn::test_support
