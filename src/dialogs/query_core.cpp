#include "dialogs/query_core.h"

#include <algorithm>
#include <array>

#include "app/sheet_view.h"
#include "grid/grid_layouts.h"
#include "platform/text/text.h"

namespace vn {
namespace {

// Record fields 1 to 11 fill grid columns 0 to 10.
constexpr int kShownFields = 11;
// The numeric fields and the grid column each is shown and totalled in.
constexpr std::array<int, 6> kNumberFields = {4, 5, 7, 8, 9, 10};
constexpr int kTotalsLabelColumn = 1;

bool is_number_field(int position) {
  return std::find(kNumberFields.begin(), kNumberFields.end(), position) != kNumberFields.end();
}

void add_comparison(std::string& condition, std::string_view column, const std::string& value) {
  condition += condition.empty() ? " where " : " and ";
  condition += bracketed_identifier(column);
  condition += '=';
  condition += value;
}

}  // namespace

bool numeric_condition_text(std::string_view text, std::string& out) {
  std::string plain;
  if (!folded_decimal_text(text, plain)) return false;
  std::string_view number = plain;
  out.clear();
  if (number.front() == '-') {
    out += '-';
    number.remove_prefix(1);
  }
  if (number.front() == '.') out += '0';
  if (number.back() == '.') number.remove_suffix(1);
  out += number;
  return true;
}

QueryStatement build_query_statement(std::string_view table, const QueryBoxes& boxes) {
  QueryStatement statement;
  std::string condition;
  if (!boxes.name.empty()) add_comparison(condition, "姓名", quoted_literal(boxes.name));
  const std::array<std::pair<std::string_view, const std::string*>, 3> dates = {
      {{"年", &boxes.year}, {"月", &boxes.month}, {"日", &boxes.day}}};
  for (const auto& [column, text] : dates) {
    if (text->empty()) continue;
    std::string number;
    if (numeric_condition_text(*text, number)) {
      add_comparison(condition, column, number);
    } else {
      add_comparison(condition, column, quoted_literal(*text));
      statement.compares_number_with_text = true;
    }
  }
  statement.sql = select_all_statement(table) + condition;
  return statement;
}

std::vector<std::string> query_name_items(AttendanceDb& db, std::string_view table) {
  std::vector<std::string> names;
  const RecordSet records = db.db_query(select_all_statement(table));
  FieldValue value;
  for (db.move_first(records); !db.at_end(records); db.move_next(records)) {
    db.read_field(records, 2, value);
    names.push_back(value.to_text());
  }
  return names;
}

int run_attendance_query(ProgramContext& context, const QueryBoxes& boxes) {
  Globals& g = globals();
  const QueryStatement statement = build_query_statement(g.current_table, boxes);
  // SQLite would compare a number column with a text and find nothing; the statement counts
  // as failed, as the database this program was made for refuses it. No statement is kept for
  // a re-run, which then fails as well and leaves the grid as it is.
  g.current_query = statement.compares_number_with_text ? std::string() : statement.sql;
  AttendanceDb& db = context.attendance_db;
  const RecordSet records =
      statement.compares_number_with_text ? RecordSet() : db.db_query(statement.sql);

  GridModel& grid = context.main_grid;
  grid.begin_batch();
  grid.grid_reset();
  set_grid_columns(context, attendance_layout);
  const std::int64_t count = db.record_count(records);
  // The totals row needs a row of its own after the records shown.
  const int shown = static_cast<int>(std::min<std::int64_t>(count, record_rows_available(grid, 1)));
  if (count > 0) {
    grid.set_rows(std::max(grid.rows(), shown + 2));
    std::array<double, kShownFields + 1> sums{};
    FieldValue value;
    db.move_first(records);
    // Records past the last row are not shown but still count in the totals.
    for (std::int64_t r = 1; r <= count; ++r, db.move_next(records)) {
      const bool in_grid = r <= shown;
      for (int position = 1; position <= kShownFields; ++position) {
        if (!in_grid && !is_number_field(position)) continue;
        db.read_field(records, position, value);
        if (is_number_field(position)) {
          const double number = value.to_double();
          sums[position] += number;
          if (in_grid)
            grid.set_cell_text(static_cast<int>(r), position - 1, number_to_text(number));
        } else {
          grid.set_cell_text(static_cast<int>(r), position - 1, value.to_text());
        }
      }
    }
    // The totals row follows the last record shown directly.
    const int totals = shown + 1;
    grid.set_cell_text(totals, kTotalsLabelColumn, "总计");
    for (int position : kNumberFields)
      grid.set_cell_text(totals, position - 1, number_to_text(sums[position]));
  }
  grid.end_batch();
  note_grid_cursor(context);
  // The grid shows records of the sheet: a wage result's free-table mode ends here.
  if (records) bind_current_sheet(context, true);
  tell_records_not_shown(context, shown, count - shown, "，总计行合计了全部记录");
  return shown;
}

}  // namespace vn
