#include "wages/wage_computation.h"

#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "platform/text/text.h"
#include "sheets/grid_layouts.h"
#include "sheets/record_texts.h"
#include "sheets/sheet_query.h"
#include "sheets/sheet_schema.h"
#include "sheets/sheet_view.h"

namespace vn {
namespace {

// The summed columns are the sheet's totalled ones, in its own column order.
constexpr const auto& kSummedFields = kTotalledFields;

// The name and the summed columns, for the one pass over the whole sheet.
std::string pass_columns() {
  std::string columns = column_identifier(sheet_field::name);
  for (int field : kSummedFields) columns += "," + column_identifier(field);
  return columns;
}

// Strictly greater, so 1e-7 itself is no rate, while a negative rate such as -2 counts. A
// not-a-number rate compares false and is treated as none.
bool counts(double rate) { return std::fabs(rate) > kRateThreshold; }

// A missing value counts as 0.
void add_field(WageSums& sums, int index, const FieldValue& value) {
  const double v = value.is_number() ? value.number : value.to_double();
  // The index is the position in kSummedFields, not a record position; kPassColumns lists the same
  // columns in the same order after the name.
  switch (index) {
    case 0:
      sums.regular_hours += v;
      break;
    case 1:
      sums.overtime += v;
      break;
    case 2:
      sums.pieces += v;
      break;
    case 3:
      sums.absence += v;
      break;
    case 4:
      sums.late += v;
      break;
    default:
      sums.leave += v;
      break;
  }
}

// The way every employee is computed when the one pass cannot be made: the list of names from
// all records, one per employee as the database tells names apart, then one statement per name.
bool collect_all_rows_by_name(AttendanceDb& db, std::string_view table, const WagePeriod& period,
                              std::vector<WageRow>& rows) {
  // The sheet's records are given back before the statements per name.
  const std::vector<std::string> stored = query_name_items(db, table);
  const std::vector<std::string> names = distinct_employees(stored);
  if (names.empty()) return false;
  const StoredSpellings spellings(stored);
  for (const std::string& name : names)
    collect_spelling_rows(db, table, name, spellings.of(name), period, rows);
  return true;
}

}  // namespace

WageResults compute_wage_results(const WageSums& sums, const WageRates& rates) {
  WageResults r;
  // The regular rate is used as it stands, without the threshold that the other rates pass
  // through.
  r.regular_pay = sums.regular_hours * rates.regular_rate;
  r.overtime_pay = counts(rates.overtime_rate) ? sums.overtime * rates.overtime_rate : 0.0;
  if (counts(rates.piece_price)) {
    // The unit is divided by only when there is a piece price, so a unit of 0 does no harm without
    // one. 50 pieces at a unit of 10 and a price of 2 give 5 * 2 = 10.
    const double per_unit = sums.pieces / rates.piece_unit;
    r.piece_pay = per_unit * rates.piece_price;
  }
  double deductions = 0;
  if (counts(rates.absence_deduction)) deductions += sums.absence * rates.absence_deduction;
  if (counts(rates.late_deduction)) deductions += sums.late * rates.late_deduction;
  if (counts(rates.leave_deduction)) deductions += sums.leave * rates.leave_deduction;
  r.deductions = deductions;
  // With regular pay 3200, overtime 300, piece pay 10 and deductions 100, gross is 3510 and net
  // 3410. Net pay can fall below zero.
  r.gross_pay = r.regular_pay + r.overtime_pay + r.piece_pay;
  r.net_pay = r.gross_pay - r.deductions;
  return r;
}

bool piece_unit_missing(const WageRates& rates) {
  return counts(rates.piece_price) && rates.piece_unit == 0.0;
}

std::string wage_number_text(double value) {
  if (std::isnan(value)) return "非数字";
  if (std::isinf(value)) return value > 0 ? "∞" : "-∞";
  return number_to_text(value);
}

WagePeriod build_wage_period(std::string_view year, std::string_view month, std::string_view day) {
  WagePeriod period;
  const std::array<std::pair<int, std::string_view>, 3> parts = {
      {{sheet_field::year, year}, {sheet_field::month, month}, {sheet_field::day, day}}};
  for (const auto& [field, text] : parts) {
    if (text.empty()) continue;
    period.text.append(text).append(field_name(field));
    std::string number;
    if (!numeric_condition_text(text, number)) period.matches_nothing = true;
    period.condition.equals(field, std::move(number));
  }
  return period;
}

void collect_employee_rows(AttendanceDb& db, std::string_view table, const std::string& name,
                           const WagePeriod& period, std::vector<WageRow>& rows) {
  collect_spelling_rows(db, table, name, {name}, period, rows);
}

void collect_spelling_rows(AttendanceDb& db, std::string_view table, const std::string& name,
                           const std::vector<std::string>& spellings, const WagePeriod& period,
                           std::vector<WageRow>& rows) {
  if (period.matches_nothing) return;
  SheetCondition condition;
  condition.equals_any(sheet_field::name, spellings);
  condition.also(period.condition);
  std::string sql = select_all_statement(table) + condition.where();
  // Several spellings are found one after the other; the sums add the records in the sheet's
  // own order, as for one spelling.
  if (spellings.size() > 1) sql += " order by " + column_identifier(sheet_field::id);
  const RecordSet records = db.db_query(sql, condition.params());
  if (db.at_end(records)) return;
  WageRow row;
  row.name = name;
  FieldValue value;
  for (db.move_first(records); !db.at_end(records); db.move_next(records)) {
    for (std::size_t i = 0; i < kSummedFields.size(); ++i) {
      db.read_field(records, kSummedFields[i], value);
      add_field(row.sums, static_cast<int>(i), value);
    }
  }
  rows.push_back(std::move(row));
}

bool collect_all_rows(AttendanceDb& db, std::string_view table, const WagePeriod& period,
                      std::vector<WageRow>& rows) {
  // One pass in the order the sheet returns its records. Names the database takes as equal
  // (they differ only in ASCII case), or that differ in the blanks around them, are one
  // employee: one row under the spelling met first, without those blanks,
  // each record added once, in the same order as the statement per name would add it. Whether
  // a record lies in the period the database says itself, through the same comparisons that
  // statement would make.
  const bool filtered = !period.condition.empty() && !period.matches_nothing;
  std::string sql = "select ";
  sql += pass_columns();
  if (filtered) sql += ",(" + period.condition.terms() + ")";
  sql += " from " + bracketed_identifier(table);
  const RecordSet records =
      db.db_query(sql, filtered ? period.condition.params() : std::vector<std::string>{});
  if (!records) return collect_all_rows_by_name(db, table, period, rows);
  if (db.at_end(records)) return false;

  struct Group {
    WageSums sums;
    bool has_records = false;
  };
  std::vector<Group> groups;
  std::unordered_map<std::string, int> group_of_key;
  std::vector<std::pair<std::string, int>> names;  // each group's first spelling, in that order
  std::unordered_map<std::string, int> group_of_name;
  const int in_period_field = static_cast<int>(kSummedFields.size()) + 2;

  FieldValue name;
  FieldValue value;
  std::string last_name;
  int last_group = -1;
  for (db.move_first(records); !db.at_end(records); db.move_next(records)) {
    db.read_field(records, 1, name);
    if (name.kind != FieldKind::text) name.text = name.to_text();
    const std::string& text = name.text;
    int group = last_group;
    if (group < 0 || text != last_name) {
      auto found = group_of_name.find(text);
      if (found == group_of_name.end()) {
        auto [key, added] =
            group_of_key.emplace(employee_key(text), static_cast<int>(groups.size()));
        if (added) {
          groups.emplace_back();
          names.emplace_back(trim_name_blanks(text), key->second);
        }
        found = group_of_name.emplace(text, key->second).first;
      }
      group = found->second;
      last_name = text;
      last_group = group;
    }
    // A record without a name is listed but matches no name.
    if (name.is_empty()) continue;
    if (period.matches_nothing) continue;
    if (filtered) {
      db.read_field(records, in_period_field, value);
      if (value.is_empty() || value.to_double() == 0) continue;
    }
    Group& g = groups[static_cast<std::size_t>(group)];
    g.has_records = true;
    for (std::size_t i = 0; i < kSummedFields.size(); ++i) {
      db.read_field(records, static_cast<int>(i) + 2, value);
      add_field(g.sums, static_cast<int>(i), value);
    }
  }

  for (auto& [employee, group] : names) {
    const Group& g = groups[static_cast<std::size_t>(group)];
    if (!g.has_records) continue;
    rows.push_back({std::move(employee), g.sums});
  }
  return true;
}

int write_wage_rows(GridModel& grid, const std::vector<WageRow>& rows,
                    const std::string& period_text, const WageRates& rates) {
  int r = 1;
  for (const WageRow& row : rows) {
    if (grid.rows() <= r && grid.insert_row() < 0) break;
    const WageResults pay = compute_wage_results(row.sums, rates);
    const std::array<double, 12> numbers = {
        row.sums.regular_hours, row.sums.overtime, row.sums.pieces, row.sums.absence,
        row.sums.late,          row.sums.leave,    pay.regular_pay, pay.overtime_pay,
        pay.piece_pay,          pay.gross_pay,     pay.deductions,  pay.net_pay};
    grid.set_cell_text(r, 0, std::to_string(r));
    grid.set_cell_text(r, 1, row.name);
    grid.set_cell_text(r, 2, period_text);
    for (std::size_t i = 0; i < numbers.size(); ++i)
      grid.set_cell_text(r, static_cast<int>(i) + 3, wage_number_text(numbers[i]));
    ++r;
  }
  return r - 1;
}

bool compute_wages(ProgramContext& context, const WageRequest& request) {
  const std::string& table = context.sheet.current_table();
  const WagePeriod period = build_wage_period(request.year, request.month, request.day);
  std::vector<WageRow> rows;
  if (request.employee == kAllEmployees) {
    if (!collect_all_rows(context.attendance_db, table, period, rows)) return false;
  } else {
    collect_employee_rows(context.attendance_db, table, request.employee, period, rows);
  }
  GridModel& grid = context.main_grid;
  grid.begin_batch();
  fit_grid_rows(grid, static_cast<std::int64_t>(rows.size()));
  grid.grid_reset();
  set_grid_columns(context, wage_layout);
  const int shown = write_wage_rows(grid, rows, period.text, request.rates);
  grid.end_batch();
  tell_records_not_shown(context, shown, static_cast<std::int64_t>(rows.size()) - shown);
  // Computed wages are no records: the grid is a free table until a sheet is shown again.
  unbind_sheet(context, UnbindReason::wage_result);
  return true;
}

}  // namespace vn
