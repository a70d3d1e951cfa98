// The wage computation for every employee of a year against one SQL pass that sums the same
// columns grouped by name over the same file, and against one statement per name.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "session/program_context.h"
#include "sheets/database_file.h"
#include "sheets/sheet_view.h"
#include "support/sheet_records.h"
#include "support/temp_folder.h"
#include "wages/wage_computation.h"

namespace {

// Builds one attendance database in a temporary folder, then times three ways of totalling the
// year 2018 for each employee. One is the full wage computation into the context's grid, one a
// single grouped SQL pass, and one a scan for names followed by a lookup per new name. All three
// share one sheet, built on first use and reached through the same open connection, and each run
// checks that it produced a result.
constexpr int kRecords = 100'000;
constexpr int kEmployees = 200;
constexpr const char* kTable = "考勤";
constexpr const char* kPassword = "bench";

// A sheet of kRecords records, kEmployees employees, day by day over 2018 and 2019.
struct Sheet {
  // Order matters: path is built from folder, and as members are destroyed in reverse, folder
  // outlives both the path and the context whose database lies in it.
  vn::test_support::TempFolder folder;
  std::string path = folder.file("bench.mdb");
  vn::ProgramContext context;

  Sheet() {
    if (folder.path().empty()) std::abort();
    vn::bind_sheet(context, path, kTable, vn::select_all_statement(kTable), vn::RememberSheet::no);
    vn::AttendanceDb& db = context.attendance_db;
    if (!vn::create_database_table(db, path, kTable, vn::kSheetColumnList, kPassword, false) ||
        !db.db_open(path, "", kPassword))
      std::abort();
    const std::string insert = vn::test_support::record_insert(kTable);
    // One transaction around all the inserts; otherwise each of the 100,000 would be committed on
    // its own.
    db.db_execute("begin");
    for (int i = 0; i < kRecords; ++i) {
      const int employee = i % kEmployees;
      const int day_number = i / kEmployees;  // 500 days
      // Record 50,000 has day_number 250, which gives year 2019, month 1 and day 20. Months reach
      // 12 at most (249 / 21 = 11) and days stay within 1 to 21, so every date is valid.
      const int year = 2018 + day_number / 250;
      const int month = 1 + day_number % 250 / 21;
      const int day = 1 + day_number % 21;
      const std::string name = "员工" + std::to_string(1000 + employee);
      const std::string date = vn::test_support::record_date_text(year, month, day);
      if (!db.db_execute(insert,
                         {name, date, std::to_string(8 + i % 3 * 0.5), std::to_string(i % 4 * 0.75),
                          "18:00-19:00", std::to_string(i % 7), i % 50 == 0 ? "0.5" : "0",
                          std::to_string(i % 11 * 0.1), std::to_string(i % 13 * 0.25), "",
                          std::to_string(year), std::to_string(month), std::to_string(day)}))
        std::abort();
    }
    db.db_execute("commit");
  }
  ~Sheet() { context.attendance_db.db_close(); }
};

Sheet& sheet() {
  // Built once, by the first call. The benchmarks call this before their timing loop, so the build
  // is not timed.
  static Sheet s;
  return s;
}

vn::WageRequest all_of_2018() {
  vn::WageRequest request;
  request.employee = "所有";
  // 2018 holds the first 250 days, so 50,000 of the records, 250 per employee.
  request.year = "2018";
  request.rates = {20, 30, 1, 0.5, 2, 5, 2};
  return request;
}

void BM_WagesAllForOneYear(benchmark::State& state) {
  Sheet& s = sheet();
  const vn::WageRequest request = all_of_2018();
  for (auto _ : state) {
    if (!vn::compute_wages(s.context, request)) state.SkipWithError("nothing computed");
    benchmark::DoNotOptimize(s.context.main_grid.cell_text(kEmployees, 14));
  }
}

void BM_GroupedSumPass(benchmark::State& state) {
  Sheet& s = sheet();
  vn::AttendanceDb& db = s.context.attendance_db;
  const std::string sql =
      "select [姓名],sum([正班工时]),sum([加班时长]),sum([件数]),sum([旷工天数]),"
      "sum([迟到分钟]),sum([请假时长]) from [考勤] where [年]=? group by [姓名]";
  for (auto _ : state) {
    const vn::RecordSet records = db.db_query(sql, {"2018"});
    double total = 0;
    int rows = 0;
    vn::FieldValue value;
    // Position 1 is the name, so the six sums are at 2 to 7.
    for (; !db.at_end(records); db.move_next(records), ++rows)
      for (int position = 2; position <= 7; ++position) {
        db.read_field(records, position, value);
        total += value.number;
      }
    if (rows != kEmployees) state.SkipWithError("wrong number of groups");
    benchmark::DoNotOptimize(total);
  }
}

// The computation as one statement for the names and one per name.
void BM_OneStatementPerName(benchmark::State& state) {
  Sheet& s = sheet();
  vn::AttendanceDb& db = s.context.attendance_db;
  const vn::WagePeriod period = vn::build_wage_period("2018", "", "");
  for (auto _ : state) {
    std::vector<vn::WageRow> rows;
    std::unordered_set<std::string> seen;
    // Reads the records of both years; the period narrows only the lookups per name.
    const vn::RecordSet all = db.db_query(vn::select_all_statement(kTable));
    for (; !db.at_end(all); db.move_next(all)) {
      const std::string name = db.field(all, 2).to_text();
      // insert reports true only for a name not met before, so 100,000 records lead to 200
      // lookups, made while the outer record set is still being read.
      if (seen.insert(name).second) vn::collect_employee_rows(db, kTable, name, period, rows);
    }
    if (rows.size() != kEmployees) state.SkipWithError("wrong number of rows");
  }
}

}  // namespace

BENCHMARK(BM_GroupedSumPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WagesAllForOneYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneStatementPerName)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
