#include "sheets/sheet_view.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/text/text.h"
#include "session/main_window_host.h"
#include "session/user_prompts.h"
#include "settings/main_settings.h"
#include "sheets/grid_layouts.h"
#include "sheets/sheet_schema.h"

namespace vn {
namespace {

// The caption names the program, then the database and the sheet the grid shows.
constexpr const char* kProgramCaption = "员工Vornetic";
constexpr const char* kCaptionSeparator = "——";

constexpr int kTotalsLabelColumn = 1;
constexpr std::string_view kTotalsLabel = "总计";

void write_totals_row(GridModel& grid, int row, const FieldTotals& sums) {
  grid.set_cell_text(row, kTotalsLabelColumn, kTotalsLabel);
  for (int field : kTotalledFields)
    grid.set_cell_text(row, grid_column(field),
                       number_to_text(sums[static_cast<std::size_t>(field)]));
}

// The records of the set from grid row 1, then the totals row when asked for; returns the number
// of records shown.
int fill_grid(ProgramContext& context, const RecordSet& records, bool totals_row) {
  AttendanceDb& db = context.attendance_db;
  GridModel& grid = context.main_grid;
  grid.begin_batch();
  const std::int64_t count = db.record_count(records);
  // The totals row needs a row of its own after the records shown.
  const int reserved = totals_row ? 1 : 0;
  const int shown =
      static_cast<int>(std::min<std::int64_t>(count, record_rows_available(grid, reserved)));
  const bool totals = totals_row && count > 0;
  // Rows for all records at once, and none beyond them that an earlier fill left.
  fit_grid_rows(grid, shown + (totals ? 1 : 0));
  grid.grid_reset();
  set_grid_columns(context, attendance_layout);
  if (totals) {
    // Records past the last row are not shown but still count in the totals.
    FieldTotals sums{};
    fill_record_rows(db, records, grid, shown, count, sums);
    // The totals row follows the last record shown directly.
    write_totals_row(grid, shown + 1, sums);
  } else {
    fill_record_rows(db, records, grid, shown);
  }
  grid.end_batch();
  // The cell under a still cursor now shows another record: an edit there compares with it.
  note_grid_cursor(context);
  // What a refill replaced is gone; what it put there is no edit of the user's.
  note_free_table_saved(context);
  tell_records_not_shown(context, shown, count - shown,
                         totals ? "，总计行合计了全部记录" : std::string_view());
  return shown;
}

}  // namespace

void set_grid_columns(ProgramContext& context, int layout) {
  const int width = context.host ? context.host->main_window_width() : 0;
  const int wanted = set_grid_columns(context.main_grid, layout, width);
  if (context.host && wanted != width) context.host->set_main_window_width(wanted);
}

// The one writer of the sheet state's mode, table and query.
struct SheetBinding {
  static void bind(SheetState& sheet, std::string table, std::string query) {
    sheet.current_table_ = std::move(table);
    sheet.current_query_ = std::move(query);
    sheet.mode_ = SheetMode::bound;
  }
  static void unbind(SheetState& sheet, UnbindReason why) {
    sheet.mode_ = SheetMode::free_table;
    sheet.unbind_reason_ = why;
  }
  static void keep_query(SheetState& sheet, std::string query) {
    sheet.current_query_ = std::move(query);
  }
};

void bind_sheet(ProgramContext& context, std::string database_path, std::string table,
                std::string query, RememberSheet remember) {
  SheetState& sheet = context.sheet;
  context.current_database_path = std::move(database_path);
  SheetBinding::bind(sheet, std::move(table), std::move(query));
  if (remember == RememberSheet::yes)
    write_current_sheet(context.settings_path, sheet.current_table());
  if (context.host)
    context.host->set_main_caption(std::string(kProgramCaption) + kCaptionSeparator +
                                   context.current_database_path + kCaptionSeparator +
                                   sheet.current_table());
  // A table that another program added while the file was open has none of the rules yet.
  context.attendance_db.add_value_rules(sheet.current_table());
}

void rebind_current_sheet(ProgramContext& context) {
  bind_sheet(context, context.current_database_path, context.sheet.current_table(),
             context.sheet.current_query(), RememberSheet::no);
}

void open_sheet(ProgramContext& context, std::string database_path, std::string table,
                RememberSheet remember) {
  std::string query = select_all_statement(table);
  fill_grid_from_records(context, context.attendance_db.db_query(query));
  bind_sheet(context, std::move(database_path), std::move(table), std::move(query), remember);
}

void unbind_sheet(ProgramContext& context, UnbindReason why) {
  SheetBinding::unbind(context.sheet, why);
  if (context.host) {
    std::string caption(kProgramCaption);
    if (context.attendance_db.is_open())
      caption += kCaptionSeparator + context.current_database_path;
    context.host->set_main_caption(caption);
  }
  note_free_table_saved(context);
}

void keep_query_window_statement(ProgramContext& context, std::string statement) {
  SheetBinding::keep_query(context.sheet, std::move(statement));
}

bool has_unsaved_free_table_edits(const ProgramContext& context) {
  return context.sheet.is_free_table() &&
         context.main_grid_changes.value() != context.sheet.free_table_saved_at;
}

void note_free_table_saved(ProgramContext& context) {
  context.sheet.free_table_saved_at = context.main_grid_changes.value();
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
  if (hidden <= 0 || !context.prompts) return;
  std::string text = "表格只能显示前" + std::to_string(shown) + "条记录，另有" +
                     std::to_string(hidden) + "条记录未显示";
  text += note;
  context.prompts->warn(text);
}

void fill_grid_from_records(ProgramContext& context, RecordSet records) {
  fill_grid(context, records, false);
}

void fill_grid_from_records(ProgramContext& context) {
  fill_grid_from_records(
      context, context.attendance_db.db_query(select_all_statement(context.sheet.current_table())));
}

int fill_grid_with_totals(ProgramContext& context, const RecordSet& records) {
  return fill_grid(context, records, true);
}

int find_totals_row(const GridModel& grid) {
  for (int row = 1; row < grid.rows(); ++row)
    if (grid.cell_text(row, 0).empty())
      return grid.cell_text(row, kTotalsLabelColumn) == kTotalsLabel ? row : -1;
  return -1;
}

void refresh_totals_row(GridModel& grid) {
  const int totals = find_totals_row(grid);
  if (totals < 0) return;
  FieldTotals sums{};
  for (int row = 1; row < totals; ++row)
    for (int field : kTotalledFields)
      sums[static_cast<std::size_t>(field)] +=
          text_to_number(grid.cell_text(row, grid_column(field)));
  grid.begin_batch();
  write_totals_row(grid, totals, sums);
  grid.end_batch();
}

void reload_sheet(ProgramContext& context) {
  RecordSet records =
      context.attendance_db.db_query(select_all_statement(context.sheet.current_table()));
  const bool found = static_cast<bool>(records);
  fill_grid_from_records(context, std::move(records));
  // The grid shows the sheet again (after a wage result, say): edits and record commands must
  // reach it, not be dropped as free-table edits.
  if (found) rebind_current_sheet(context);
}

void requery_into_grid(ProgramContext& context) {
  RecordSet records = context.attendance_db.db_query(context.sheet.current_query());
  if (!records) return;
  // A query result shows its totals row again, over the records that are left.
  if (find_totals_row(context.main_grid) >= 0)
    fill_grid_with_totals(context, records);
  else
    fill_grid_from_records(context, std::move(records));
  // The query is always on current_table: the grid shows the sheet again (after a wage result,
  // say), so edits and record commands must reach it.
  rebind_current_sheet(context);
}

void close_database(ProgramContext& context) {
  context.attendance_db.db_close();
  unbind_sheet(context, UnbindReason::database_closed);
}

}  // namespace vn
