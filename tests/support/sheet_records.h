// Statements and texts for putting records into a real attendance sheet, shared by the fixtures
// and benchmarks that fill sheets directly rather than through the program.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/jet_sql.h"

namespace vn::test_support {

// The thirteen columns of a record after its ID, in sheet order.
inline constexpr std::string_view kRecordColumns =
    " ([姓名],[日期],[正班工时],[加班时长],[加班时间],[件数],[旷工天数],[迟到分钟],[请假时长],"
    "[请假时间],[年],[月],[日])";

// "insert into [table] (...)" with the thirteen columns; the caller adds " values (...)".
inline std::string record_insert_head(std::string_view table) {
  return "insert into " + bracketed_identifier(table) + std::string(kRecordColumns);
}

// The same with a "?" parameter for each column.
inline std::string record_insert(std::string_view table) {
  return record_insert_head(table) + " values (?,?,?,?,?,?,?,?,?,?,?,?,?)";
}

// The record's 日期 text, "2024年3月1日".
inline std::string record_date_text(int year, int month, int day) {
  return std::to_string(year) + "年" + std::to_string(month) + "月" + std::to_string(day) + "日";
}

}  // namespace vn::test_support
