#include "sheets/sheet_view.h"

#include <algorithm>
#include <utility>

#include "settings/main_settings.h"
#include "sheets/grid_layouts.h"
#include "sheets/sheet_schema.h"

namespace vn {

void set_grid_columns(ProgramContext& context, int layout) {
  const int width = context.host ? context.host->main_window_width() : 0;
  const int wanted = set_grid_columns(context.main_grid, layout, width);
  if (context.host && wanted != width) context.host->set_main_window_width(wanted);
}

void bind_current_sheet(ProgramContext& context, bool do_not_store) {
  SheetState& sheet = context.sheet;
  if (!do_not_store) write_current_sheet(context.settings_path, sheet.current_table);
  if (context.host)
    context.host->set_main_caption("员工Vornetic——" + context.current_database_path + "——" +
                                   sheet.current_table);
  sheet.free_edit_mode = 0;
}

void note_grid_cursor(ProgramContext& context) {
  SheetState& sheet = context.sheet;
  const GridModel& grid = context.main_grid;
  sheet.grid_cursor.row = grid.cursor_row();
  sheet.grid_cursor.column = grid.cursor_column();
  if (sheet.grid_cursor.row >= 0 && sheet.grid_cursor.column >= 0)
    sheet.grid_cursor_text = grid.cell_text(sheet.grid_cursor.row, sheet.grid_cursor.column);
}

int record_rows_available(const GridModel& grid, int reserved) {
  return std::max(grid.max_rows() - 1 - reserved, 0);
}

void fit_grid_rows(GridModel& grid, std::int64_t body_rows) {
  const std::int64_t wanted = std::max<std::int64_t>(body_rows + 1, kMainGridRows);
  grid.set_rows(static_cast<int>(std::min<std::int64_t>(wanted, grid.max_rows())));
}

void tell_records_not_shown(ProgramContext& context, std::int64_t shown, std::int64_t hidden,
                            std::string_view note) {
  if (hidden <= 0 || !context.host) return;
  std::string text = "表格只能显示前" + std::to_string(shown) + "条记录，另有" +
                     std::to_string(hidden) + "条记录未显示";
  text += note;
  context.host->show_warning(text);
}

void fill_grid_from_records(ProgramContext& context, RecordSet records) {
  AttendanceDb& db = context.attendance_db;
  GridModel& grid = context.main_grid;
  grid.begin_batch();
  const std::int64_t count = db.record_count(records);
  const int shown = static_cast<int>(std::min<std::int64_t>(count, record_rows_available(grid)));
  // Rows for all records at once, and none beyond them that an earlier fill left.
  fit_grid_rows(grid, shown);
  grid.grid_reset();
  set_grid_columns(context, attendance_layout);
  fill_record_rows(db, records, grid, shown);
  grid.end_batch();
  // The cell under a still cursor now shows another record: an edit there compares with it.
  note_grid_cursor(context);
  tell_records_not_shown(context, shown, count - shown);
}

void fill_grid_from_records(ProgramContext& context) {
  fill_grid_from_records(
      context, context.attendance_db.db_query(select_all_statement(context.sheet.current_table)));
}

void reload_sheet(ProgramContext& context) {
  RecordSet records =
      context.attendance_db.db_query(select_all_statement(context.sheet.current_table));
  const bool found = static_cast<bool>(records);
  fill_grid_from_records(context, std::move(records));
  // The grid shows the sheet again (after a wage result, say): edits and record commands must
  // reach it, not be dropped as free-table edits.
  if (found) bind_current_sheet(context, true);
}

void requery_into_grid(ProgramContext& context) {
  RecordSet records = context.attendance_db.db_query(context.sheet.current_query);
  if (records) fill_grid_from_records(context, std::move(records));
}

void close_database(ProgramContext& context) {
  context.attendance_db.db_close();
  context.sheet.free_edit_mode = 1;
}

}  // namespace vn
