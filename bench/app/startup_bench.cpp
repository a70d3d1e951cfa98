// Start-up to the shown main window and reloading the sheet, at 10,000, 100,000 and 1,000,000
// records, each beside reading the same records straight from SQLite into a grid model; the
// ratio of the two is timed in one run. Every record must be in the grid.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "app/main_window.h"
#include "dialogs/admin_login_window.h"
#include "platform/db/sqlite_file.h"
#include "platform/profile/profile.h"
#include "platform/text/clock.h"
#include "platform/ui/modal.h"
#include "sheets/grid_layouts.h"
#include "sheets/sheet_view.h"
#include "support/sheet_databases.h"
#include "update/update_session.h"

namespace vn {
namespace {

constexpr const char* kPassword = "bench";
constexpr const char* kSheet = "考勤";

// One program folder per record count, its sheet made through the database layer, all records in
// the current month.
struct Fixture {
  explicit Fixture(int count) : records(count) {
    clock_set(DateTimeParts{2024, 3, 15, 8, 0, 0});
    database = folder.file("lumosj.mdb");
    if (!test_support::make_sheet(database, kPassword, kSheet) ||
        !test_support::add_numbered_records(database, kPassword, kSheet, records))
      std::fprintf(stderr, "the sheet could not be made\n");
    ini_write(folder.file("kqbpz.ini"), "peizhi", "dangqianbiao", kSheet);
  }
  int records;
  test_support::TempFolder folder;
  std::string database;
};

Fixture& fixture(int records) {
  static std::map<int, std::unique_ptr<Fixture>> made;
  auto& f = made[records];
  if (!f) f = std::make_unique<Fixture>(records);
  return *f;
}

// Small blocks in use plus the large ones malloc maps on their own.
std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

bool shows_every_record(const GridModel& grid, int records) {
  return !grid.cell_text(records, 1).empty() && grid.cell_text(records + 1, 1).empty();
}

QApplication& app() {
  static int argc = 1;
  static char name[] = "bench_app";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The same records straight from SQLite, each field turned into the grid's text.
void read_straight_into(GridModel& grid, const Fixture& f, const char* sql) {
  SqliteFile db = open_database_file(f.database, kPassword, OpenMode::existing);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db.get(), sql, -1, &select, nullptr);
  grid.begin_batch();
  grid.grid_reset();
  set_grid_columns(grid, attendance_layout, 1024);
  grid.set_rows(f.records + 1);
  char text[32];
  for (int r = 1; sqlite3_step(select) == SQLITE_ROW; ++r) {
    for (int c = 0; c < 11; ++c) {
      switch (sqlite3_column_type(select, c)) {
        case SQLITE_INTEGER:
          grid.set_cell_text(r, c, std::to_string(sqlite3_column_int(select, c)));
          break;
        case SQLITE_FLOAT:
          std::snprintf(text, sizeof text, c >= 7 ? "%.6g" : "%.13g",
                        c >= 7 ? static_cast<float>(sqlite3_column_double(select, c))
                               : sqlite3_column_double(select, c));
          grid.set_cell_text(r, c, std::string_view(text));
          break;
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

// The program's own start-up: the main window loaded, the login answered, the month's records
// in the grid. Returns the shown window, or null.
MainWindow* start_up(ProgramContext& context, const Fixture& f) {
  context.program_folder = f.folder.file("");
  ModalResponder responder;
  responder.answer_window([](QWidget* w) {
    auto* login = dynamic_cast<AdminLoginWindow*>(w);
    login->password_box->setText(kPassword);
    login->login_button->click();
  });
  // As the program's start hands it its update session.
  MainWindow* window =
      load_window<MainWindow>(nullptr, false, context, std::make_shared<UpdateSession>());
  return window && window->isVisible() ? window : nullptr;
}

void close_window(MainWindow* window) {
  if (window) window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void read_month_straight(GridModel& grid, const Fixture& f) {
  read_straight_into(grid, f, "SELECT * FROM `考勤` WHERE `月`=3");
}

void read_all_straight(GridModel& grid, const Fixture& f) {
  read_straight_into(grid, f, "SELECT * FROM `考勤`");
}

using seconds = std::chrono::duration<double>;
using steady = std::chrono::steady_clock;

void at_every_size(benchmark::internal::Benchmark* b) {
  b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

void report(benchmark::State& state, seconds program, seconds baseline, double bytes_per_record) {
  state.counters["program_s"] = program.count() / static_cast<double>(state.iterations());
  state.counters["baseline_s"] = baseline.count() / static_cast<double>(state.iterations());
  state.counters["program_to_baseline"] = program / baseline;
  state.counters["bytes_per_record"] = bytes_per_record;
}

// Start-up and the baseline timed in turn in one loop: program_to_baseline is the figure to
// keep at 1.5 or below. bytes_per_record is what the started program holds per record.
void BM_StartUpBesideBaseline(benchmark::State& state) {
  app();
  const Fixture& f = fixture(static_cast<int>(state.range(0)));
  seconds program{}, baseline{};
  double bytes_per_record = 0;
  for (auto _ : state) {
    GridModel grid(kMainGridRows, 15);
    auto t0 = steady::now();
    read_month_straight(grid, f);
    auto t1 = steady::now();
    if (!shows_every_record(grid, f.records)) state.SkipWithError("baseline lost records");
    const std::size_t before = heap_in_use();
    ProgramContext context;
    MainWindow* window = start_up(context, f);
    auto t2 = steady::now();
    if (!window || !shows_every_record(context.main_grid, f.records))
      state.SkipWithError("start-up did not show every record");
    bytes_per_record = static_cast<double>(heap_in_use() - before) / f.records;
    close_window(window);
    baseline += t1 - t0;
    program += t2 - t1;
  }
  report(state, program, baseline, bytes_per_record);
}
BENCHMARK(BM_StartUpBesideBaseline)->Apply(at_every_size);

// reload_sheet on a bound sheet beside the baseline reading all records into a grid.
void BM_ReloadSheetBesideBaseline(benchmark::State& state) {
  const Fixture& f = fixture(static_cast<int>(state.range(0)));
  seconds program{}, baseline{};
  double bytes_per_record = 0;
  GridModel grid(kMainGridRows, 15);
  for (auto _ : state) {
    // Each reload fills the grid of a fresh start, so its growth is what the records cost.
    state.PauseTiming();
    auto context = std::make_unique<ProgramContext>();
    bind_sheet(*context, f.database, kSheet, select_all_statement(kSheet), RememberSheet::no);
    context->attendance_db.db_open(f.database, "", kPassword);
    state.ResumeTiming();
    auto t0 = steady::now();
    read_all_straight(grid, f);
    auto t1 = steady::now();
    const std::size_t before = heap_in_use();
    reload_sheet(*context);
    auto t2 = steady::now();
    bytes_per_record = static_cast<double>(heap_in_use() - before) / f.records;
    if (!shows_every_record(grid, f.records) || !shows_every_record(context->main_grid, f.records))
      state.SkipWithError("not every record shown");
    baseline += t1 - t0;
    program += t2 - t1;
    state.PauseTiming();
    context.reset();
    state.ResumeTiming();
  }
  report(state, program, baseline, bytes_per_record);
}
BENCHMARK(BM_ReloadSheetBesideBaseline)->Apply(at_every_size);

}  // namespace
}  // namespace vn

BENCHMARK_MAIN();
