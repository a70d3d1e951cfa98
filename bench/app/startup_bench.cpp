// Start-up to the shown main window over a 100,000-record sheet, and reloading that sheet,
// each beside reading the same records straight from SQLite into a grid model.
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <filesystem>

#include "../../tests/app/app_test_support.h"
#include "app/main_window.h"
#include "app/sheet_view.h"
#include "dialogs/admin_login_window.h"
#include "grid/grid_layouts.h"
#include "platform/db/sqlite_file.h"
#include "platform/profile/profile.h"
#include "platform/text/clock.h"
#include "platform/ui/modal.h"

namespace vn {
namespace {

// Four benchmarks share one database file, which the first fixture() call builds and later calls
// reuse. Each calls fixture() before its timing loop, so building the sheet is not timed. The
// program's side runs through load_window and reload_sheet, the plain side through
// read_straight_into. Records start at grid row 1, so cell (kRecords, 1) belongs to the last one,
// and text there shows that the sheet was read to its end.
constexpr int kRecords = 100'000;
constexpr const char* kPassword = "bench";

struct Fixture {
  Fixture() {
    // The fixed clock falls in the month of the records below, which all get 年 2024 and 月 3.
    clock_set(DateTimeParts{2024, 3, 15, 8, 0, 0});
    database = folder.file("lumosj.mdb");
    testing::make_sheet(database, kPassword, "考勤");
    SqliteFile db = open_database_file(database, kPassword, OpenMode::existing);
    // One transaction spans all the inserts; without it each would commit on its own, 100,000
    // times.
    exec_sql(db.get(), "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db.get(),
                       "INSERT INTO `考勤` (`姓名`,`日期`,`正班工时`,`加班时长`,`加班时间`,`件数`,"
                       "`旷工天数`,`迟到分钟`,`请假时长`,`请假时间`,`年`,`月`,`日`) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    for (int i = 0; i < kRecords; ++i) {
      const std::string name = "员工" + std::to_string(i);
      const std::string date = "2024年3月" + std::to_string(i % 28 + 1) + "日";
      // SQLITE_TRANSIENT makes SQLite copy the text, because name and date die at the end of each
      // pass while the binding outlives it.
      sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 3, 8 + i % 3 * 0.5);
      sqlite3_bind_double(insert, 4, i % 5 * 0.25);
      sqlite3_bind_text(insert, 5, "18:00-19:30", -1, SQLITE_STATIC);
      sqlite3_bind_double(insert, 6, i % 7);
      sqlite3_bind_double(insert, 7, i % 2 * 0.5);
      sqlite3_bind_double(insert, 8, i % 11);
      sqlite3_bind_double(insert, 9, i % 4 * 0.1);
      sqlite3_bind_text(insert, 10, "", -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 11, 2024);
      sqlite3_bind_int(insert, 12, 3);
      sqlite3_bind_int(insert, 13, i % 28 + 1);
      sqlite3_step(insert);
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec_sql(db.get(), "COMMIT");
    const std::string ini = folder.file("kqbpz.ini");
    ini_write(ini, "peizhi", "dangqianbiao", "考勤");
  }
  testing::TempFolder folder;
  std::string database;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// QApplication keeps references to argc and argv, so they are static. The object is never deleted,
// so no static destructor takes it down at exit.
QApplication& app() {
  static int argc = 1;
  static char name[] = "bench_app";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The same records straight from SQLite, each field turned into the grid's text.
void read_straight_into(GridModel& grid, const char* sql) {
  // The file is opened anew on every call, so both baselines include the cost of opening it.
  SqliteFile db = open_database_file(fixture().database, kPassword, OpenMode::existing);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db.get(), sql, -1, &select, nullptr);
  grid.begin_batch();
  grid.grid_reset();
  set_grid_columns(grid, attendance_layout, 1024);
  grid.set_rows(kRecords + 1);
  char text[32];
  for (int r = 1; sqlite3_step(select) == SQLITE_ROW; ++r) {
    for (int c = 0; c < 11; ++c) {
      switch (sqlite3_column_type(select, c)) {
        case SQLITE_INTEGER:
          grid.set_cell_text(r, c, std::to_string(sqlite3_column_int(select, c)));
          break;
        case SQLITE_FLOAT:
          // Columns from 7 on are narrowed to float and printed with six digits: 0.3 as a float is
          // 0.30000001192, which %.6g prints as 0.3 where %.13g would print 0.3000000119209.
          std::snprintf(text, sizeof text, c >= 7 ? "%.6g" : "%.13g",
                        c >= 7 ? static_cast<float>(sqlite3_column_double(select, c))
                               : sqlite3_column_double(select, c));
          grid.set_cell_text(r, c, std::string_view(text));
          break;
        // A NULL field also lands here: its pointer is null and its length 0, which makes an empty
        // view.
        default:
          grid.set_cell_text(
              r, c,
              std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(select, c)),
                               sqlite3_column_bytes(select, c)));
      }
    }
  }
  grid.end_batch();
  sqlite3_finalize(select);
}

void BM_StartUpToShownMainWindow(benchmark::State& state) {
  app();
  fixture();
  for (auto _ : state) {
    init_globals();
    ProgramContext context;
    context.program_folder = fixture().folder.file("");
    ModalResponder responder;
    // The answer is registered before load_window, so that it is waiting when the login window
    // opens.
    responder.answer_window([](QWidget* w) {
      auto* login = dynamic_cast<AdminLoginWindow*>(w);
      login->password_box->setText(kPassword);
      login->login_button->click();
    });
    MainWindow* window = load_window<MainWindow>(nullptr, false, context);
    if (!window || !window->isVisible() || context.main_grid.cell_text(kRecords, 1).empty())
      state.SkipWithError("start-up did not show the records");
    state.PauseTiming();
    if (window) window->close();
    // Deferred deletions are run by hand, as no event loop is running at this level, and while
    // context still exists. The timer is paused meanwhile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToShownMainWindow)->Unit(benchmark::kMillisecond);

void BM_StartUpBaseline(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    GridModel grid(kMainGridRows, 15);
    // The month filter matches every record of the fixture, so all 100,000 rows are read.
    read_straight_into(grid, "SELECT * FROM `考勤` WHERE `月`=3");
    benchmark::DoNotOptimize(grid.cell_text(kRecords, 1));
  }
}
BENCHMARK(BM_StartUpBaseline)->Unit(benchmark::kMillisecond);

// The database is opened once, outside the loop, so only the reload is timed, whereas
// read_straight_into opens its file in each pass.
void BM_ReloadSheet(benchmark::State& state) {
  fixture();
  init_globals();
  ProgramContext context;
  globals().current_table = "考勤";
  context.attendance_db.db_open(fixture().database, "", kPassword);
  for (auto _ : state) {
    reload_sheet(context);
    benchmark::DoNotOptimize(context.main_grid.cell_text(kRecords, 1));
  }
  if (context.main_grid.cell_text(kRecords, 1).empty()) state.SkipWithError("no records");
}
BENCHMARK(BM_ReloadSheet)->Unit(benchmark::kMillisecond);

void BM_ReloadBaseline(benchmark::State& state) {
  fixture();
  GridModel grid(kMainGridRows, 15);
  for (auto _ : state) {
    read_straight_into(grid, "SELECT * FROM `考勤`");
    benchmark::DoNotOptimize(grid.cell_text(kRecords, 1));
  }
}
BENCHMARK(BM_ReloadBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vn

BENCHMARK_MAIN();
