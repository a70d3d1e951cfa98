#include "sheets/record_commands.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/jet_sql.h"
#include "platform/text/clock.h"
#include "platform/text/text.h"
#include "sheets/record_texts.h"
#include "sheets/sheet_schema.h"
#include "sheets/sheet_view.h"

namespace vn {
namespace {

std::string sheet(const ProgramContext& context) {
  return bracketed_identifier(context.sheet.current_table());
}

// The ID of the first (or the last) record a "select * ..." finds; none when it fails or finds
// nothing.
std::optional<int> record_id_of(AttendanceDb& db, const std::string& sql,
                                const std::vector<std::string>& params, bool last) {
  const RecordSet records = db.db_query(sql, params);
  if (!records) return std::nullopt;
  if (last) db.move_last(records);
  std::optional<int> id;
  if (!db.at_end(records)) {
    const FieldValue value = db.field(records, 1);
    if (value.is_number()) id = value.to_int();
  }
  return id;
}

// The new record's ID: the one record of its name, or the last record when it has none.
std::optional<int> read_back_record_id(ProgramContext& context, const std::string& name) {
  AttendanceDb& db = context.attendance_db;
  const std::string all = select_all_statement(context.sheet.current_table());
  if (name.empty()) return record_id_of(db, all, {}, true);
  SheetCondition of_name;
  of_name.equals(sheet_field::name, name);
  return record_id_of(db, all + of_name.where(), of_name.params(), false);
}

bool name_has_record(ProgramContext& context, const std::string& name) {
  AttendanceDb& db = context.attendance_db;
  SheetCondition of_name;
  of_name.equals(sheet_field::name, name);
  const RecordSet records = db.db_query("select " + column_identifier(sheet_field::name) +
                                            " from " + sheet(context) + of_name.where(),
                                        of_name.params());
  return !db.at_end(records);
}

// The topmost row of the run of rows with an empty ID cell at the bottom of the grid; -1 when
// the last row has an ID.
int empty_row_at_bottom(const GridModel& grid) {
  // The walk goes upwards and stops at the first row with an ID or at the title row 0. With 6 rows
  // of which 2, 4 and 5 are empty, the result is 4; the gap at row 2 is not used.
  int target = -1;
  for (int row = grid.rows() - 1; row >= 1 && grid.cell_text(row, 0).empty(); --row) target = row;
  return target;
}

void write_record_row(GridModel& grid, int row, const std::string& id, const std::string& date_text,
                      const RecordValues& v) {
  const std::pair<int, const std::string*> cells[] = {
      {sheet_field::id, &id},
      {sheet_field::name, &v.name},
      {sheet_field::date, &date_text},
      {sheet_field::regular_hours, &v.regular_hours},
      {sheet_field::overtime_duration, &v.overtime_duration},
      {sheet_field::piece_count, &v.piece_count},
      {sheet_field::absence_days, &v.absence_days},
      {sheet_field::late_minutes, &v.late_minutes},
      {sheet_field::leave_duration, &v.leave_duration},
  };
  grid.begin_batch();
  for (const auto& [field, text] : cells) grid.set_cell_text(row, grid_column(field), *text);
  grid.end_batch();
}

// A date part as the record stores it: digits (full-width folded, leading zeros allowed), or
// today's part when the box is empty.
bool date_part(const std::string& text, int today, int& out) {
  const std::string folded = trim_name_blanks(fold_full_width(text));
  if (folded.empty()) {
    out = today;
    return true;
  }
  if (folded.size() > 4 || folded.find_first_not_of("0123456789") != std::string::npos)
    return false;
  out = std::stoi(folded);
  return true;
}

// The record's 年, 月 and 日 from the date boxes; false unless they name a real day.
bool record_date(const RecordValues& values, DateTimeParts& out) {
  const DateTimeParts today = clock_now();
  DateTimeParts date;
  if (!date_part(values.year, today.year, date.year) ||
      !date_part(values.month, today.month, date.month) ||
      !date_part(values.day, today.day, date.day))
    return false;
  double value = 0;
  if (!date_time_from_parts(date, value)) return false;
  out = date;
  return true;
}

}  // namespace

bool numeric_value_text(std::string_view text, std::string& out) {
  return folded_decimal_text(text, out);
}

bool insert_attendance_record(ProgramContext& context, const RecordValues& entered,
                              UserPrompts& prompts) {
  AttendanceDb& db = context.attendance_db;
  GridModel& grid = context.main_grid;
  RecordValues values = entered;
  if (!clean_employee_name(entered.name, values.name)) {
    prompts.warn(std::string(kNameControlCharacterNotice));
    return false;
  }
  // A failed query counts as finding nothing; the insertion then tells.
  if (name_has_record(context, values.name)) {
    prompts.warn("为此姓名的员工已经添加过");
    return false;
  }
  // A query result's totals row has an empty ID cell too, but it is no free row: the record
  // gets a row of its own before it.
  const int totals = find_totals_row(grid);
  int target = totals >= 0 ? -1 : empty_row_at_bottom(grid);

  // The date text is written from the numbers stored beside it, so that the two agree.
  DateTimeParts date;
  const bool date_read = record_date(values, date);
  const std::string date_text = record_date_text(date.year, date.month, date.day);
  std::vector<std::string> params = {values.name,
                                     date_text,
                                     values.regular_hours,
                                     values.overtime_duration,
                                     values.overtime_periods,
                                     values.piece_count,
                                     values.absence_days,
                                     values.late_minutes,
                                     values.leave_duration,
                                     values.leave_periods,
                                     std::to_string(date.year),
                                     std::to_string(date.month),
                                     std::to_string(date.day)};
  bool numbers = date_read;
  for (std::size_t i = 0; i < kSheetColumns.size(); ++i)
    if (kSheetColumns[i].number) numbers = numbers && numeric_value_text(params[i], params[i]);
  if (!numbers || !db.db_execute(insert_record_statement(context.sheet.current_table()), params)) {
    prompts.warn("添加失败");
    return false;
  }

  if (target < 0) target = grid.insert_row({}, totals);
  // The record is stored; a grid that cannot grow any more only fails to show it.
  if (target < 0) return true;
  const std::optional<int> id = read_back_record_id(context, values.name);
  write_record_row(grid, target, id ? std::to_string(*id) : std::string(kUnreadRecordId), date_text,
                   values);
  if (totals >= 0) refresh_totals_row(grid);
  // The cursor may have moved down with the inserted row, or stand on a cell just written.
  note_grid_cursor(context);
  return true;
}

void add_blank_record(ProgramContext& context, UserPrompts& prompts) {
  if (context.sheet.is_free_table()) {
    prompts.show({"请打开考勤表后再执行此操作。", "提示：", NoticeIcon::information});
    return;
  }
  // Dated today: the date boxes are left empty.
  RecordValues values;
  for (std::string* zero : {&values.regular_hours, &values.overtime_duration, &values.piece_count,
                            &values.absence_days, &values.late_minutes, &values.leave_duration})
    *zero = "0";
  insert_attendance_record(context, values, prompts);
}

void delete_cursor_record(ProgramContext& context, UserPrompts& prompts) {
  if (context.sheet.is_free_table()) {
    prompts.warn("请先打开考勤表再执行此操作");
    return;
  }
  GridModel& grid = context.main_grid;
  const int row = grid.cursor_row();
  const int column = grid.cursor_column();
  if (row == -1) {
    prompts.warn("请选择要删除的记录");
    return;
  }
  std::string id;
  if (!numeric_value_text(grid.cell_text(row, 0), id) ||
      !context.attendance_db.db_execute("delete from " + sheet(context) + " where [ID]=?", {id})) {
    prompts.warn("删除失败");
    return;
  }
  grid.delete_row(row);
  refresh_totals_row(grid);
  if (row < grid.rows())
    grid.set_cursor(row, column);
  else if (grid.rows() > 1)
    grid.set_cursor(grid.rows() - 1, column);
  else
    grid.clear_cursor();
  note_grid_cursor(context);
}

bool delete_specified_records(ProgramContext& context, const DeleteConditions& conditions,
                              UserPrompts& prompts) {
  std::string name;
  if (!clean_employee_name(conditions.name, name)) {
    prompts.warn(std::string(kNameControlCharacterNotice));
    return false;
  }
  SheetCondition condition;
  bool numbers = true;
  if (!name.empty()) condition.equals(sheet_field::name, name);
  const std::pair<int, const std::string*> dates[] = {{sheet_field::year, &conditions.year},
                                                      {sheet_field::month, &conditions.month},
                                                      {sheet_field::day, &conditions.day}};
  for (const auto& [field, text] : dates) {
    if (text->empty()) continue;
    std::string number;
    numbers = numbers && numeric_value_text(*text, number);
    condition.equals(field, number);
  }
  AttendanceDb& db = context.attendance_db;
  std::int64_t count = -1;
  if (numbers) {
    const RecordSet counted = db.db_query(
        "select count(*) from " + sheet(context) + condition.where(), condition.params());
    if (!db.at_end(counted)) count = static_cast<std::int64_t>(db.field(counted, 1).to_double());
  }
  if (count < 0) {
    prompts.warn("删除失败");
    return false;
  }
  // A whole year, or the whole sheet, goes with one press: the user says so first.
  if (count > 1 && prompts.show({"将删除 " + std::to_string(count) + " 条记录，确定吗？", "",
                                 NoticeIcon::warning, NoticeButtons::yes_no}) != Button::yes)
    return false;
  if (!db.db_execute("delete from " + sheet(context) + condition.where(), condition.params())) {
    prompts.warn("删除失败");
    return false;
  }
  requery_into_grid(context);  // notes the cell under the cursor afresh
  prompts.show({"已删除 " + std::to_string(count) + " 条记录。", "", NoticeIcon::information});
  return true;
}

void clear_sheet(ProgramContext& context, UserPrompts& prompts) {
  if (prompts.show({"确定清空考勤表吗？", "", NoticeIcon::warning, NoticeButtons::yes_no}) !=
      Button::yes)
    return;
  if (!context.attendance_db.db_execute("delete from " + sheet(context))) {
    prompts.tell("清空清空考勤表失败");
    return;
  }
  fill_grid_from_records(context);
  // The grid shows the emptied sheet, also where a wage result was.
  rebind_current_sheet(context);
}

}  // namespace vn
