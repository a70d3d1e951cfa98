// Wage computation: sums of the attendance columns per employee over a period, pay worked out
// from the rates, one wage row per employee in the main grid. Qt-free.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/program_context.h"
#include "sheets/sheet_schema.h"

namespace vn {

// A rate whose absolute value is not above this counts as no rate.
constexpr double kRateThreshold = 1e-7;

// The seven rates, as numbers taken from the wage window's boxes.
struct WageRates {
  double regular_rate = 0;
  double overtime_rate = 0;
  double absence_deduction = 0;
  double late_deduction = 0;
  double leave_deduction = 0;
  double piece_unit = 0;
  double piece_price = 0;
};

// Sums of one employee's records in the period, each value widened from its column's type.
struct WageSums {
  double regular_hours = 0;
  double overtime = 0;
  double pieces = 0;
  double absence = 0;
  double late = 0;
  double leave = 0;
};

struct WageResults {
  double regular_pay = 0;
  double overtime_pay = 0;
  double piece_pay = 0;
  double gross_pay = 0;
  double deductions = 0;
  double net_pay = 0;
};

struct WageRow {
  std::string name;
  WageSums sums;
};

// No rounding. piece_unit 0 with a piece price gives an infinite (or not-a-number) piece pay,
// which is kept and shown as such; the wage window refuses such rates first.
WageResults compute_wage_results(const WageSums& sums, const WageRates& rates);

// A piece price that counts divides the pieces by the piece unit: a unit of 0 (its box empty or
// holding 0) would turn every piece wage into an infinity. Without a price the unit is not used.
bool piece_unit_missing(const WageRates& rates);

// A number of a wage row: "%.13g", but an infinity reads "∞" or "-∞" and not-a-number "非数字".
std::string wage_number_text(double value);

// The period chosen with the three date combos.
struct WagePeriod {
  // year text + "年", month text + "月", day text + "日", the empty ones left out.
  std::string text;
  // "[年]=?" ... joined by " and ", with their values; empty for no condition.
  SheetCondition condition;
  // A combo text that is not a number: no record can be in the period.
  bool matches_nothing = false;
};

WagePeriod build_wage_period(std::string_view year, std::string_view month, std::string_view day);

// The name of "every employee" in the employee combo.
inline constexpr std::string_view kAllEmployees = "所有";

// The rows of one employee: none when the query fails or finds no record in the period.
void collect_employee_rows(AttendanceDb& db, std::string_view table, const std::string& name,
                           const WagePeriod& period, std::vector<WageRow>& rows);
// The same over the records stored under any of the spellings (at least one) of the name.
void collect_spelling_rows(AttendanceDb& db, std::string_view table, const std::string& name,
                           const std::vector<std::string>& spellings, const WagePeriod& period,
                           std::vector<WageRow>& rows);

// The rows of every employee of the sheet, in the order in which the names first appear among
// the records; employees without records in the period get no row. Names that differ only in
// ASCII case (as the database compares them) or in the blanks around them are one employee:
// one row, under the spelling met first without those blanks. Each employee's sums are
// those of collect_employee_rows, worked out in one pass over the sheet. false when the sheet
// cannot be read or holds no record.
bool collect_all_rows(AttendanceDb& db, std::string_view table, const WagePeriod& period,
                      std::vector<WageRow>& rows);

// Writes the wage rows into the grid from row 1 on, appending rows as needed; those past the
// grid's last row are left out. Returns the rows written.
int write_wage_rows(GridModel& grid, const std::vector<WageRow>& rows,
                    const std::string& period_text, const WageRates& rates);

struct WageRequest {
  std::string employee;  // kAllEmployees or one name
  std::string year, month, day;
  WageRates rates;
};

// The compute button: fills the main grid with the wage layout and rows and sets free-table
// mode. false (and nothing changed) when "所有" finds nothing to compute; the window then shows
// "没有可计算的信息".
bool compute_wages(ProgramContext& context, const WageRequest& request);

}  // namespace vn
