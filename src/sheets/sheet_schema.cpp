/*
 * Builds the SQL text for selecting, inserting and filtering records, and copies record sets into
 * the grid. Columns are addressed by field position throughout, so statements and grid cells
 * follow the same order. SheetCondition collects comparisons and their bound values side by side;
 * a caller appends where() to a statement and binds params() in order. Both fill_record_rows
 * overloads share one loop, which adds up totals only when given somewhere to put them.
 */
#include "sheets/sheet_schema.h"

#include <cstddef>
#include <utility>

#include "platform/db/jet_sql.h"
#include "platform/text/text.h"

namespace vn {

std::string column_identifier(int field) {
  std::string out = "[";
  out += field_name(field);
  out += ']';
  return out;
}

std::string select_all_statement(std::string_view table) {
  return "select * from " + bracketed_identifier(table);
}

std::string insert_record_statement(std::string_view table) {
  std::string columns;
  std::string marks;
  // Starting at the name leaves ID out. Names and marks grow together, giving 13 of each, so 13
  // values must be bound.
  for (int field = sheet_field::name; field <= sheet_field::day; ++field) {
    if (!columns.empty()) {
      columns += ',';
      marks += ',';
    }
    columns += column_identifier(field);
    marks += '?';
  }
  return "insert into " + bracketed_identifier(table) + " (" + columns + ") values (" + marks + ")";
}

// The right side is written in unchanged: quoting a literal is up to the caller.
void SheetCondition::add(int field, std::string_view right) {
  if (!terms_.empty()) terms_ += " and ";
  terms_ += column_identifier(field);
  terms_ += '=';
  terms_ += right;
}

void SheetCondition::equals(int field, std::string value) {
  add(field, "?");
  // The value is added along with its "?", since marks and values are matched by position.
  params_.push_back(std::move(value));
}

void SheetCondition::equals_literal(int field, std::string_view literal) { add(field, literal); }

void SheetCondition::equals_any(int field, const std::vector<std::string>& values) {
  if (values.size() == 1) return equals(field, values.front());
  // Each comparison on its own, so that each takes the database's case-blind comparison.
  if (!terms_.empty()) terms_ += " and ";
  // "and" binds tighter than "or": without the parentheses, a year condition followed by two names
  // would match the second name in any year.
  terms_ += '(';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) terms_ += " or ";
    terms_ += column_identifier(field) + "=?";
    params_.push_back(values[i]);
  }
  terms_ += ')';
}

void SheetCondition::also(const SheetCondition& other) {
  if (other.empty()) return;
  if (!terms_.empty()) terms_ += " and ";
  // The other's terms need no parentheses, as equals_any has already enclosed its "or".
  terms_ += other.terms_;
  params_.insert(params_.end(), other.params_.begin(), other.params_.end());
}

std::string SheetCondition::where() const {
  // Without comparisons the statement stays unrestricted and reaches every record of the table.
  if (terms_.empty()) return {};
  return " where " + terms_;
}

std::string select_month_statement(std::string_view table, int month) {
  SheetCondition in_month;
  in_month.equals_literal(sheet_field::month, std::to_string(month));
  return select_all_statement(table) + in_month.where();
}

namespace {

void fill_records(AttendanceDb& db, const RecordSet& records, GridModel& grid, int shown,
                  std::int64_t counted, FieldTotals* totals) {
  FieldValue value;
  db.move_first(records);
  // Row 0 holds the titles, so record r goes to row r. With shown 98 and counted 100, records 99
  // and 100 only add to the totals. The loop does not test for the end of the set, so counted must
  // not exceed its records.
  for (std::int64_t r = 1; r <= counted; ++r, db.move_next(records)) {
    const bool in_grid = r <= shown;
    const int row = static_cast<int>(r);
    for (int field = sheet_field::id; field <= kShownFields; ++field) {
      const bool totalled = totals && is_totalled_field(field);
      if (!in_grid && !totalled) continue;
      db.read_field(records, field, value);
      if (totalled) {
        const double number = value.to_double();
        (*totals)[static_cast<std::size_t>(field)] += number;
        if (in_grid) grid.set_cell_text(row, grid_column(field), number_to_text(number));
      } else {
        grid.set_cell_text(row, grid_column(field), value.to_text());
      }
    }
  }
}

}  // namespace

void fill_record_rows(AttendanceDb& db, const RecordSet& records, GridModel& grid, int shown) {
  // Without totals, each field takes the to_text path and is shown as stored.
  fill_records(db, records, grid, shown, shown, nullptr);
}

void fill_record_rows(AttendanceDb& db, const RecordSet& records, GridModel& grid, int shown,
                      std::int64_t counted, FieldTotals& totals) {
  fill_records(db, records, grid, shown, counted, &totals);
}

}  // namespace vn
