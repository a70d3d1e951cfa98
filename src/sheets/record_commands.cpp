#include "sheets/record_commands.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/jet_sql.h"
#include "platform/text/clock.h"
#include "platform/text/regex_text.h"
#include "platform/text/text.h"
#include "sheets/sheet_schema.h"
#include "sheets/sheet_view.h"

namespace vn {
namespace {

// The place of a field's value among the thirteen values of a record.
constexpr std::size_t value_index(int field) {
  return static_cast<std::size_t>(field - sheet_field::name);
}

RecordNotice warning(const char* text) { return {text, "", kNoticeWarning, false}; }

std::string sheet(const ProgramContext& context) {
  return bracketed_identifier(context.sheet.current_table);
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
  const std::string all = select_all_statement(context.sheet.current_table);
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
  int target = -1;
  for (int row = grid.rows() - 1; row >= 1 && grid.cell_text(row, 0).empty(); --row) target = row;
  return target;
}

void write_record_row(GridModel& grid, int row, const std::string& id, const RecordValues& v) {
  const std::pair<int, const std::string*> cells[] = {
      {sheet_field::id, &id},
      {sheet_field::name, &v.name},
      {sheet_field::date, &v.date_text},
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

}  // namespace

bool numeric_value_text(std::string_view text, std::string& out) {
  return folded_decimal_text(text, out);
}

bool insert_attendance_record(ProgramContext& context, const RecordValues& values,
                              const ShowNotice& show) {
  AttendanceDb& db = context.attendance_db;
  GridModel& grid = context.main_grid;
  // A failed query counts as finding nothing; the insertion then tells.
  if (name_has_record(context, values.name)) {
    show(warning("为此姓名的员工已经添加过"));
    return false;
  }
  int target = empty_row_at_bottom(grid);

  const DateTimeParts today = clock_now();
  std::vector<std::string> params = {values.name,
                                     values.date_text,
                                     values.regular_hours,
                                     values.overtime_duration,
                                     values.overtime_periods,
                                     values.piece_count,
                                     values.absence_days,
                                     values.late_minutes,
                                     values.leave_duration,
                                     values.leave_periods,
                                     values.year,
                                     values.month,
                                     values.day};
  const std::pair<int, int> dates[] = {{sheet_field::year, today.year},
                                       {sheet_field::month, today.month},
                                       {sheet_field::day, today.day}};
  for (const auto& [field, part] : dates)
    if (params[value_index(field)].empty()) params[value_index(field)] = std::to_string(part);
  bool numbers = true;
  for (std::size_t i = 0; i < kSheetColumns.size(); ++i)
    if (kSheetColumns[i].number) numbers = numbers && numeric_value_text(params[i], params[i]);
  if (!numbers || !db.db_execute(insert_record_statement(context.sheet.current_table), params)) {
    show(warning("添加失败"));
    return false;
  }

  if (target < 0) target = grid.insert_row();
  // The record is stored; a grid that cannot grow any more only fails to show it.
  if (target < 0) return true;
  const std::optional<int> id = read_back_record_id(context, values.name);
  write_record_row(grid, target, id ? std::to_string(*id) : std::string(kUnreadRecordId), values);
  if (grid.cursor_row() == target) note_grid_cursor(context);
  return true;
}

void add_blank_record(ProgramContext& context, const ShowNotice& show) {
  if (context.sheet.free_edit_mode != 0) {
    show({"请打开考勤表后再执行此操作。", "提示：", kNoticeInformation, false});
    return;
  }
  RecordValues values;
  values.date_text = date_text_extract(std::nullopt, "日");
  for (std::string* zero : {&values.regular_hours, &values.overtime_duration, &values.piece_count,
                            &values.absence_days, &values.late_minutes, &values.leave_duration})
    *zero = "0";
  insert_attendance_record(context, values, show);
}

void delete_cursor_record(ProgramContext& context, const ShowNotice& show) {
  if (context.sheet.free_edit_mode == 1) {
    show(warning("请先打开考勤表再执行此操作"));
    return;
  }
  GridModel& grid = context.main_grid;
  const int row = grid.cursor_row();
  const int column = grid.cursor_column();
  if (row == -1) {
    show(warning("请选择要删除的记录"));
    return;
  }
  std::string id;
  if (!numeric_value_text(grid.cell_text(row, 0), id) ||
      !context.attendance_db.db_execute("delete from " + sheet(context) + " where [ID]=?", {id})) {
    show(warning("删除失败"));
    return;
  }
  grid.delete_row(row);
  if (row < grid.rows())
    grid.set_cursor(row, column);
  else if (grid.rows() > 1)
    grid.set_cursor(grid.rows() - 1, column);
  else
    grid.clear_cursor();
  note_grid_cursor(context);
}

bool delete_specified_records(ProgramContext& context, const DeleteConditions& conditions,
                              const ShowNotice& show) {
  SheetCondition condition;
  bool numbers = true;
  if (!conditions.name.empty()) condition.equals(sheet_field::name, conditions.name);
  const std::pair<int, const std::string*> dates[] = {{sheet_field::year, &conditions.year},
                                                      {sheet_field::month, &conditions.month},
                                                      {sheet_field::day, &conditions.day}};
  for (const auto& [field, text] : dates) {
    if (text->empty()) continue;
    std::string number;
    numbers = numbers && numeric_value_text(*text, number);
    condition.equals(field, number);
  }
  if (!numbers || !context.attendance_db.db_execute(
                      "delete from " + sheet(context) + condition.where(), condition.params())) {
    show(warning("删除失败"));
    return false;
  }
  requery_into_grid(context);  // notes the cell under the cursor afresh
  return true;
}

void clear_sheet(ProgramContext& context, const ShowNotice& show) {
  if (show({"确定清空考勤表吗？", "", kNoticeWarning, true}) != kNoticeYes) return;
  if (!context.attendance_db.db_execute("delete from " + sheet(context))) {
    show({"清空清空考勤表失败", "", kNoticeNoIcon, false});
    return;
  }
  fill_grid_from_records(context);
}

}  // namespace vn
