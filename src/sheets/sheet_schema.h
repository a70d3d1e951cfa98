// The columns of an attendance sheet, written down once: their names (which are also the grid's
// titles), types and positions, the statement that creates them, the select and insert of whole
// records, the conditions on them, and the fill of a grid row from a record. Window-free.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/attendance_db.h"
#include "platform/gridctl/grid_model.h"

namespace vn {

// Positions of the fields of a "select *": the key ID comes first, then the sheet's columns in
// the order they were created.
namespace sheet_field {
constexpr int id = 1;
constexpr int name = 2;
constexpr int date = 3;
constexpr int regular_hours = 4;
constexpr int overtime_duration = 5;
constexpr int overtime_periods = 6;
constexpr int piece_count = 7;
constexpr int absence_days = 8;
constexpr int late_minutes = 9;
constexpr int leave_duration = 10;
constexpr int leave_periods = 11;
constexpr int year = 12;
constexpr int month = 13;
constexpr int day = 14;
}  // namespace sheet_field

struct SheetColumn {
  std::string_view name;  // also its title in the grid
  std::string_view type;  // as the create statement writes it
  bool number;            // refuses a text that is not a number
};

// The columns after ID, field 2 onwards.
inline constexpr std::array<SheetColumn, 13> kSheetColumns = {{
    {"姓名", "VARCHAR(20)", false},
    {"日期", "VARCHAR(14)", false},
    {"正班工时", "DOUBLE", true},
    {"加班时长", "DOUBLE", true},
    {"加班时间", "VARCHAR(100)", false},
    {"件数", "DOUBLE", true},
    {"旷工天数", "REAL", true},
    {"迟到分钟", "REAL", true},
    {"请假时长", "REAL", true},
    {"请假时间", "VARCHAR(100)", false},
    {"年", "INTEGER", true},
    {"月", "INTEGER", true},
    {"日", "INTEGER", true},
}};

// The column of a field position (sheet_field::name onwards).
constexpr const SheetColumn& sheet_column(int field) {
  return kSheetColumns[static_cast<std::size_t>(field - sheet_field::name)];
}

// The name of a field's column, the key's included.
constexpr std::string_view field_name(int field) {
  return field == sheet_field::id ? std::string_view("ID") : sheet_column(field).name;
}

// Fields 1 to 11 are shown in the grid; 年, 月 and 日 are not.
inline constexpr int kShownFields = sheet_field::leave_periods;

// The attendance layout's grid column that shows a field.
constexpr int grid_column(int field) { return field - 1; }

namespace schema_detail {

constexpr std::size_t column_list_size() {
  std::size_t size = kSheetColumns.size() - 1;  // the commas
  for (const SheetColumn& c : kSheetColumns) size += c.name.size() + c.type.size() + 3;
  return size;
}

constexpr std::array<char, column_list_size()> column_list() {
  std::array<char, column_list_size()> out{};
  std::size_t at = 0;
  const auto put = [&](std::string_view text) {
    for (char c : text) out[at++] = c;
  };
  for (const SheetColumn& c : kSheetColumns) {
    if (at != 0) put(",");
    put("[");
    put(c.name);
    put("] ");
    put(c.type);
  }
  return out;
}

inline constexpr std::array<char, column_list_size()> kColumnListText = column_list();

constexpr std::size_t totalled_count() {
  std::size_t count = 0;
  for (int field = sheet_field::name; field <= kShownFields; ++field)
    count += sheet_column(field).number ? 1 : 0;
  return count;
}

constexpr std::array<int, totalled_count()> totalled_fields() {
  std::array<int, totalled_count()> out{};
  std::size_t at = 0;
  for (int field = sheet_field::name; field <= kShownFields; ++field)
    if (sheet_column(field).number) out[at++] = field;
  return out;
}

}  // namespace schema_detail

// The columns of a sheet after its key column, used unchanged when a sheet is created:
// "[姓名] VARCHAR(20),[日期] VARCHAR(14),...".
inline constexpr std::string_view kSheetColumnList{schema_detail::kColumnListText.data(),
                                                   schema_detail::kColumnListText.size()};

// The shown number fields, in field order: the query totals them, the wages sum them.
inline constexpr std::array<int, schema_detail::totalled_count()> kTotalledFields =
    schema_detail::totalled_fields();

constexpr bool is_totalled_field(int field) {
  for (int f : kTotalledFields)
    if (f == field) return true;
  return false;
}

// "[name]" of the field's column, the key's included; the names need no doubling of "]".
std::string column_identifier(int field);

// "select * from [sheet]"
std::string select_all_statement(std::string_view table);

// "insert into [table] ([姓名],...,[日]) values (?,...,?)": one value for each column after ID,
// in column order.
std::string insert_record_statement(std::string_view table);

// Comparisons of columns joined by " and ", each "[column]=" followed by "?" with a bound value
// or by a literal written into the statement (for a statement that is kept and run again).
class SheetCondition {
 public:
  void equals(int field, std::string value);
  void equals_literal(int field, std::string_view literal);
  // The field equals one of the values (at least one), each bound.
  void equals_any(int field, const std::vector<std::string>& values);
  // Adds the other's comparisons after these, with their values.
  void also(const SheetCondition& other);

  bool empty() const { return terms_.empty(); }
  // The comparisons alone; empty without any.
  const std::string& terms() const { return terms_; }
  // " where " and the comparisons; empty without any.
  std::string where() const;
  // The bound values, in the order of their comparisons.
  const std::vector<std::string>& params() const { return params_; }

 private:
  void add(int field, std::string_view right);

  std::string terms_;
  std::vector<std::string> params_;
};

// The records of the sheet whose 月 is the month, of any year.
std::string select_month_statement(std::string_view table, int month);

// Running sums of the totalled fields, indexed by field position.
using FieldTotals = std::array<double, kShownFields + 1>;

// Writes the set's records from its first to grid rows 1 to `shown`: fields 1 to kShownFields to
// columns 0 to 10, each as its text.
void fill_record_rows(AttendanceDb& db, const RecordSet& records, GridModel& grid, int shown);
// The same, except that each totalled field goes as its number (a missing value as 0) and is
// added to the totals; the records after the shown ones, up to `counted` in all, are only added.
void fill_record_rows(AttendanceDb& db, const RecordSet& records, GridModel& grid, int shown,
                      std::int64_t counted, FieldTotals& totals);

}  // namespace vn
