#include "sheets/cell_write_back.h"

#include <optional>
#include <string>

#include "platform/db/jet_sql.h"
#include "sheets/record_commands.h"
#include "sheets/record_texts.h"
#include "sheets/sheet_view.h"

namespace vn {
namespace {

constexpr int kNameColumn = grid_column(sheet_field::name);

// The date text and the three numbers in one statement, so that they never disagree.
bool update_record_date(AttendanceDb& db, std::string_view table, const DateTimeParts& date,
                        std::string_view record_id) {
  std::string id;
  if (!numeric_value_text(record_id, id)) return false;
  std::string sql = "update " + bracketed_identifier(table) + " set ";
  for (int field : {sheet_field::date, sheet_field::year, sheet_field::month, sheet_field::day}) {
    if (field != sheet_field::date) sql += ",";
    sql += column_identifier(field) + "=?";
  }
  return db.db_execute(
      sql + " where [ID]=?",
      {record_date_text(date.year, date.month, date.day), std::to_string(date.year),
       std::to_string(date.month), std::to_string(date.day), id});
}

}  // namespace

bool update_record_column(AttendanceDb& db, std::string_view table, std::string_view column,
                          std::string_view value, std::string_view record_id) {
  std::string id;
  if (!numeric_value_text(record_id, id)) return false;
  return db.db_execute("update " + bracketed_identifier(table) + " set " +
                           bracketed_identifier(column) + "=? where [ID]=?",
                       {std::string(value), id});
}

void write_back_cell_edit(ProgramContext& context, int row, int column,
                          const std::string& old_text) {
  const SheetState& sheet = context.sheet;
  if (sheet.is_free_table()) return;
  GridModel& grid = context.main_grid;
  std::string new_text = grid.cell_text(row, column);
  if (new_text == old_text) return;

  const std::string title = grid.cell_text(0, column);
  const std::string record_id = grid.cell_text(row, 0);
  AttendanceDb& db = context.attendance_db;
  const auto write = [&]() {
    if (record_id.empty()) return false;
    if (column == kDateColumn) {
      // Only a whole date is taken, and it is stored in the one form the records use.
      const std::optional<DateTimeParts> date = read_record_date(new_text);
      if (!date || !update_record_date(db, sheet.current_table(), *date, record_id)) return false;
      new_text = record_date_text(date->year, date->month, date->day);
      return true;
    }
    if (column == kNameColumn && !clean_employee_name(new_text, new_text)) return false;
    return update_record_column(db, sheet.current_table(), title, new_text, record_id);
  };
  const bool written = write();
  if (!written) {
    grid.set_cell_text(row, column, old_text);
    return;
  }
  // The cell shows what the record holds.
  if (grid.cell_text(row, column) != new_text) grid.set_cell_text(row, column, new_text);
  // The cursor stays on the cell after Enter, which now shows what the record holds.
  note_grid_cursor(context);
  refresh_totals_row(grid);
}

}  // namespace vn
