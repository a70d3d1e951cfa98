// Reading a generated sheet of 100,000 records (200 employees) through record sets against plain
// sqlite3_step over the same file, the wage pattern of one query per employee, and the cost of
// one autocommit statement.
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/attendance_db.h"
#include "platform/db/sqlite_file.h"
#include "sheets/database_file.h"
#include "support/sheet_records.h"
#include "support/temp_folder.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kEmployees = 200;
const std::string kPassword = "bench-key";

std::string employee(int i) { return "员工" + std::to_string(1000 + i % kEmployees); }

// The sheet is made once per run in a fresh temporary folder.
const std::string& sheet_path() {
  static const vn::test_support::TempFolder folder;  // removed at exit
  static const std::string path = [] {
    if (folder.path().empty()) std::abort();
    const std::string file = folder.file("bench.kdb");
    vn::AttendanceDb db;
    if (!vn::create_database_table(db, file, "s", vn::kSheetColumnList, kPassword, false) ||
        !db.db_open(file, "", kPassword) || !db.db_execute("BEGIN"))
      std::abort();
    const std::string insert = vn::test_support::record_insert("s");
    for (int i = 0; i < kRecords; ++i) {
      const int year = 2015 + i % 5, month = 1 + i / kEmployees % 12, day = 1 + i % 28;
      const std::string date = vn::test_support::record_date_text(year, month, day);
      if (!db.db_execute(insert,
                         {employee(i), date, "8", std::to_string(i % 4), "18:00-20:00",
                          std::to_string(i % 30), "0.5", std::to_string(i % 10), "1.5", "",
                          std::to_string(year), std::to_string(month), std::to_string(day)}))
        std::abort();
    }
    if (!db.db_execute("COMMIT")) std::abort();
    db.db_close();
    return file;
  }();
  return path;
}

// Every field of every record through a record set, in its own type.
void read_through_record_sets(vn::AttendanceDb& db, vn::FieldValue& value) {
  const vn::RecordSet rs = db.db_query("SELECT * FROM [s]");
  double numbers = 0;
  std::size_t text_bytes = 0;
  for (db.move_first(rs); !db.at_end(rs); db.move_next(rs)) {
    for (int position = 1; position <= 14; ++position) {
      db.read_field(rs, position, value);
      if (value.kind == vn::FieldKind::text)
        text_bytes += value.text.size();
      else
        numbers += value.number;
    }
  }
  benchmark::DoNotOptimize(numbers);
  benchmark::DoNotOptimize(text_bytes);
}

// The same with nothing between the program and sqlite3_step.
void read_through_plain_steps(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM s", -1, &stmt, nullptr);
  double numbers = 0;
  std::size_t text_bytes = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < 14; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
          numbers += sqlite3_column_int(stmt, c);
          break;
        case SQLITE_FLOAT:
          numbers += sqlite3_column_double(stmt, c);
          break;
        case SQLITE_TEXT:
          benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
          text_bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
          break;
        default:
          break;
      }
    }
  }
  sqlite3_finalize(stmt);
  benchmark::DoNotOptimize(numbers);
  benchmark::DoNotOptimize(text_bytes);
}

void BM_RecordSetFieldByField(benchmark::State& state) {
  vn::AttendanceDb db;
  if (!db.db_open(sheet_path(), "", kPassword)) std::abort();
  vn::FieldValue value;
  for (auto _ : state) read_through_record_sets(db, value);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RecordSetFieldByField)->Unit(benchmark::kMillisecond);

void BM_PlainSqliteStep(benchmark::State& state) {
  vn::SqliteFile file = vn::open_database_file(sheet_path(), kPassword, vn::OpenMode::existing);
  if (!file) std::abort();
  for (auto _ : state) read_through_plain_steps(file.get());
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainSqliteStep)->Unit(benchmark::kMillisecond);

// Both readers in turn, so that a busy machine slows both alike: the counter "ratio" is the
// record sets' time over the plain steps' time.
void BM_RecordSetOverPlainStep(benchmark::State& state) {
  vn::AttendanceDb db;
  vn::SqliteFile file = vn::open_database_file(sheet_path(), kPassword, vn::OpenMode::existing);
  if (!db.db_open(sheet_path(), "", kPassword) || !file) std::abort();
  vn::FieldValue value;
  std::chrono::duration<double> plain{}, record_sets{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    read_through_plain_steps(file.get());
    const auto t1 = std::chrono::steady_clock::now();
    read_through_record_sets(db, value);
    const auto t2 = std::chrono::steady_clock::now();
    plain += t1 - t0;
    record_sets += t2 - t1;
  }
  state.counters["ratio"] = record_sets.count() / plain.count();
}
BENCHMARK(BM_RecordSetOverPlainStep)->Unit(benchmark::kMillisecond)->Iterations(10);

// The wage computation: one query per employee for a year, six sums over its records.
void BM_WagePattern(benchmark::State& state) {
  vn::AttendanceDb db;
  if (!db.db_open(sheet_path(), "", kPassword)) std::abort();
  for (auto _ : state) {
    double sums = 0;
    for (int e = 0; e < kEmployees; ++e) {
      const vn::RecordSet rs =
          db.db_query("SELECT * FROM [s] WHERE 姓名 = ? and 年 = ?", {employee(e), "2018"});
      for (db.move_first(rs); !db.at_end(rs); db.move_next(rs))
        for (const int position : {4, 5, 7, 8, 9, 10}) sums += db.field(rs, position).to_double();
    }
    benchmark::DoNotOptimize(sums);
  }
}
BENCHMARK(BM_WagePattern)->Unit(benchmark::kMillisecond);

// One cell written back: a single autocommit UPDATE.
void BM_AutocommitUpdate(benchmark::State& state) {
  vn::AttendanceDb db;
  if (!db.db_open(sheet_path(), "", kPassword)) std::abort();
  int id = 1;
  for (auto _ : state) {
    if (!db.db_execute("UPDATE [s] SET [正班工时]=? WHERE ID=" + std::to_string(id), {"8.5"}))
      std::abort();
    id = id % kRecords + 1;
  }
}
BENCHMARK(BM_AutocommitUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
