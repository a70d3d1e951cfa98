#include "sheets/cell_write_back.h"

#include <string>

#include "platform/db/jet_sql.h"
#include "platform/text/regex_text.h"
#include "sheets/record_commands.h"
#include "sheets/sheet_view.h"

namespace vn {
namespace {

struct DatePart {
  const char* pattern;
  int field;
};

// Where the year, month and day stand in a date text; the month only counts after "年".
constexpr DatePart kDateParts[] = {
    {"(\\d+)年", sheet_field::year},
    {"年(\\d+)月", sheet_field::month},
    {"月(\\d+)日", sheet_field::day},
};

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
  if (sheet.free_edit_mode == 1) return;
  GridModel& grid = context.main_grid;
  const std::string new_text = grid.cell_text(row, column);
  if (new_text == old_text) return;

  const std::string title = grid.cell_text(0, column);
  const std::string record_id = grid.cell_text(row, 0);
  if (record_id.empty() || !update_record_column(context.attendance_db, sheet.current_table, title,
                                                 new_text, record_id)) {
    grid.set_cell_text(row, column, old_text);
    return;
  }
  // The cursor stays on the cell after Enter, which now shows what the record holds.
  note_grid_cursor(context);
  if (column != kDateColumn) return;
  for (const DatePart& part : kDateParts) {
    const std::string digits = regex_extract(part.pattern, new_text, 1);
    // A part the column refuses keeps its old number; the date text stays as typed.
    if (!digits.empty())
      update_record_column(context.attendance_db, sheet.current_table, field_name(part.field),
                           digits, record_id);
  }
}

}  // namespace vn
