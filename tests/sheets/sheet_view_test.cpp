/*
 * Covers the way a sheet's records reach the main grid and how the program knows which sheet the
 * grid stands for. Binding ties the grid to a table: it sets the caption and the mode and may
 * store the table's name in the settings file. Filling then resets the grid, sizes it and writes
 * the records, and an edit in a bound grid goes back to its record. Unbinding or closing the
 * database leaves the cells in place as a free table, whose changes are tracked as unsaved. The
 * tests share one context through the fixture, create their tables before opening the file, and
 * must have given back every record set by the end.
 */
#include "sheets/sheet_view.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/profile/profile.h"
#include "platform/text/text.h"
#include "session/main_window_host.h"
#include "sheets/cell_write_back.h"
#include "sheets/grid_layouts.h"
#include "sheets/sheet_query.h"
#include "support/notice_log.h"
#include "support/sheet_binding.h"
#include "support/sheet_databases.h"
#include "support/sqlcipher_cli.h"

namespace vn {
namespace {

using test_support::Record;

// Stands in for the main window: it keeps the caption and the width in plain fields, so a test can
// read what binding or closing wrote there without a real window.
class FakeHost : public MainWindowHost {
 public:
  int main_window_width() const override { return width; }
  void set_main_window_width(int w) override { width = w; }
  void set_main_caption(const std::string& c) override { caption = c; }
  int width = 1024;
  std::string caption;
};

// Gives each test its own folder, database path and context. Only the path is set here; the tests
// make the file themselves and then call open() if they need a connection.
class SheetView : public ::testing::Test {
 protected:
  void SetUp() override {
    context.host = &host;
    context.prompts = &notices;
    context.settings_path = folder.file("kqbpz.ini");
    context.current_database_path = database;
  }
  void TearDown() override {
    // Every routine gives back the record sets it opened.
    EXPECT_EQ(context.attendance_db.open_record_sets(), 0u);
  }

  // A failed ASSERT returns from this helper only, not from the test that called it. The database
  // must be open before the table is bound.
  void open(const std::string& table) {
    ASSERT_TRUE(context.attendance_db.db_open(database, "", "pw"));
    test_support::bind_table(context, table);
  }
  std::string cell(int row, int column) const { return context.main_grid.cell_text(row, column); }
  // The user types the text over the cell, as the grid's edit event then writes it back.
  void edit(int row, int column, const std::string& text) {
    // The order matters: the cursor cell is noted and its old text read while the cell still shows
    // it. After the overwrite both would pick up the new text, and the edit could no longer be
    // told from the stored value.
    context.main_grid.set_cursor(row, column);
    note_grid_cursor(context);
    const std::string old_text = cell(row, column);
    context.main_grid.set_cell_text(row, column, text);
    write_back_cell_edit(context, row, column, old_text);
  }
  // Reads the record from the database and not from the grid, which shows whether an edit was
  // really written. The table name is fixed, so it only suits tests whose sheet is called 表.
  std::string stored_name(int id) {
    const RecordSet rs =
        context.attendance_db.db_query("select [姓名] from [表] where [ID]=" + std::to_string(id));
    const std::string name = context.attendance_db.field(rs, 1).to_text();
    return name;
  }

  // Members are built in this order and destroyed in reverse. The folder has to exist before the
  // database path is taken from it, and the context has to go before the host and the notice log
  // it points to.
  test_support::TempFolder folder;
  std::string database = folder.file("考勤.mdb");
  FakeHost host;
  test_support::NoticeLog notices;
  ProgramContext context;
};

TEST_F(SheetView, RecordsFillRowsInTheirOwnNumberForms) {
  Record a{"张三"};
  a.regular = "0.1";
  a.absence = "0.1";
  a.late = "1234567.5";
  a.overtime = "2.5";
  a.pieces = "1234567.5";
  Record b{"李四"};
  b.leave = "3.25";
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "一月", {a, b}));
  open("一月");
  context.main_grid.set_cell_text(5, 3, "left over");
  reload_sheet(context);

  // A sheet shown whole has a number form for each kind of column: the same 1234567.5 keeps all
  // its digits as pieces but is cut to six significant digits as late minutes, 1.23457e+06. Values
  // that were not given show as 0 for leave and blank for the two time texts.
  const std::vector<std::string> first = {"1",         "张三", "2024年3月1日", "0.1", "2.5", "",
                                          "1234567.5", "0.1",  "1.23457e+06",  "0",   ""};
  for (int column = 0; column < 11; ++column)
    EXPECT_EQ(cell(1, column), first[column]) << "column " << column;
  EXPECT_EQ(cell(2, 0), "2");
  EXPECT_EQ(cell(2, 9), "3.25");
  for (int column = 0; column < 15; ++column) EXPECT_EQ(cell(3, column), "");
  EXPECT_EQ(cell(5, 3), "") << "the grid is reset before it is filled";
  EXPECT_EQ(cell(0, 10), "请假时间");
  EXPECT_EQ(context.main_grid.rows(), kMainGridRows) << "rows of the reset grid are reused";
}

TEST_F(SheetView, RefillingUnderAStillCursorNotesTheCellAfresh) {
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "一月", {Record{"张三"}, Record{"李四"}}));
  open("一月");
  reload_sheet(context);
  context.main_grid.set_cursor(1, 1);
  note_grid_cursor(context);
  ASSERT_EQ(context.sheet.grid_cursor_text, "张三");
  ASSERT_TRUE(context.attendance_db.db_execute("delete from [一月] where [姓名]=?", {"张三"}));
  // The refill moves 李四 up into row 1 while the cursor stays at (1, 1). If the noted text were not
  // renewed, it would still be 张三, a name the cell no longer shows.
  reload_sheet(context);
  EXPECT_EQ(cell(1, 1), "李四");
  EXPECT_EQ(context.sheet.grid_cursor_text, "李四") << "an edit here compares with what it shows";
}

TEST_F(SheetView, MoreRecordsThanRowsAppendRowsInOrder) {
  std::vector<Record> records;
  // One title row and kMainGridRows + 7 records need kMainGridRows + 8 rows. IDs start at 1 and
  // these names at 0, so row k holds ID k and 员工(k - 1).
  for (int i = 0; i < kMainGridRows + 7; ++i) records.push_back({"员工" + std::to_string(i)});
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "表", records));
  open("表");
  fill_grid_from_records(context);
  ASSERT_EQ(context.main_grid.rows(), kMainGridRows + 8);
  for (int k = 1; k <= kMainGridRows + 7; ++k) {
    EXPECT_EQ(cell(k, 0), std::to_string(k));
    EXPECT_EQ(cell(k, 1), "员工" + std::to_string(k - 1));
  }
}

// After a large sheet a small one keeps none of its rows: every fill gives the grid the rows
// it shows, and never fewer than the layout's.
TEST_F(SheetView, EachFillTakesTheRowsItShowsAndNoMore) {
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "大"));
  ASSERT_TRUE(test_support::add_numbered_records(database, "pw", "大", 300));
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "中"));
  ASSERT_TRUE(test_support::add_numbered_records(database, "pw", "中", 38));
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "小", {Record{"张三"}, Record{"李四"}}));
  struct Step {
    const char* table;
    bool query;  // through the query window, with its totals row
    int rows;
  };
  // Rows are the records plus one for the titles, and one more for the totals when queried: 300
  // records give 301 or 302, 38 give 39 or 40. Two records would need far fewer, so there the
  // layout's minimum holds. Large and small sheets alternate, so that rows left over from the step
  // before would show.
  const Step steps[] = {
      {"大", false, 301}, {"中", false, 39},
      {"大", true, 302},  {"小", false, kMainGridRows},
      {"大", false, 301}, {"小", true, kMainGridRows},
      {"中", true, 40},
  };
  open("大");
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.table) + (step.query ? " queried" : " shown"));
    test_support::bind_table(context, step.table);
    if (step.query) {
      run_attendance_query(context, {});
    } else {
      reload_sheet(context);
    }
    EXPECT_EQ(context.main_grid.rows(), step.rows);
  }
  EXPECT_EQ(cell(39, 1), "总计");
}

TEST_F(SheetView, RecordsPastTheLastRowAreLeftOutAndTheUserIsToldHowMany) {
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "表"));
  ASSERT_TRUE(test_support::add_numbered_records(database, "pw", "表", 45));
  open("表");
  // 40 rows hold the titles and 39 records, so the notice counts 45 - 39 = 6 left out. No row is
  // set aside for totals here, unlike in a query.
  context.main_grid.set_max_rows(40);
  reload_sheet(context);
  ASSERT_EQ(context.main_grid.rows(), 40);
  EXPECT_EQ(cell(39, 0), "39");
  EXPECT_EQ(cell(39, 1), "员工39");
  EXPECT_EQ(notices.texts(), std::vector<std::string>{"表格只能显示前39条记录，另有6条记录未显示"});

  // The full grid still writes an edit of its last row back.
  edit(39, 1, "王五");
  EXPECT_EQ(stored_name(39), "王五");
  EXPECT_EQ(cell(39, 1), "王五");

  notices.shown.clear();
  // 46 rows are exactly the titles and all 45 records, the smallest limit at which no notice is
  // due.
  context.main_grid.set_max_rows(46);
  reload_sheet(context);
  EXPECT_EQ(cell(45, 1), "员工45");
  EXPECT_TRUE(notices.shown.empty()) << "every record shown";
}

// At the grid's real row limit, which is also a workbook sheet's.
TEST_F(SheetView, ASheetPastTheRowLimitShowsWhatFitsTotalsEveryRecordAndStillWritesBack) {
  // Four records more than the grid has rows. The titles take a row too, so 5 are left out when
  // the sheet is shown whole, and the totals row of the query makes it 6.
  constexpr int kRecords = kGridMaxRows + 4;
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "表"));
  ASSERT_TRUE(test_support::add_numbered_records(database, "pw", "表", kRecords));
  open("表");
  const int last = kGridMaxRows - 1;

  reload_sheet(context);
  ASSERT_EQ(context.main_grid.rows(), kGridMaxRows);
  EXPECT_EQ(cell(last, 0), std::to_string(last));
  EXPECT_EQ(cell(last, 2), "2024年3月" + std::to_string(last % 28 + 1) + "日");
  EXPECT_EQ(notices.texts(),
            std::vector<std::string>{"表格只能显示前1048575条记录，另有5条记录未显示"});
  edit(last, 1, "王五");
  EXPECT_EQ(stored_name(last), "王五");

  notices.shown.clear();
  EXPECT_EQ(run_attendance_query(context, {}), last - 1);
  // Repeats the values that the numbered records are made with. All of them are multiples of 0.5,
  // which a double holds exactly even when summed over a million records, so the texts can be
  // compared without a tolerance.
  double regular = 0, pieces = 0;
  for (int i = 1; i <= kRecords; ++i) {
    regular += 8 + (i % 3) * 0.5;
    pieces += i % 7;
  }
  EXPECT_EQ(cell(last - 1, 1), "员工" + std::to_string(last - 1));
  EXPECT_EQ(cell(last, 1), "总计");
  EXPECT_EQ(cell(last, 3), number_to_text(regular));
  EXPECT_EQ(cell(last, 6), number_to_text(pieces));
  EXPECT_EQ(notices.texts(),
            std::vector<std::string>{
                "表格只能显示前1048574条记录，另有6条记录未显示，总计行合计了全部记录"});
}

TEST_F(SheetView, FailedStatementsLeaveTheEmptyLayoutOrTheGridAsItWas) {
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "表", {Record{"王五"}}));
  open("表");
  test_support::keep_query(context, select_all_statement("表"));
  requery_into_grid(context);
  EXPECT_EQ(cell(1, 1), "王五");

  test_support::keep_query(context, select_all_statement("没有这张表"));
  requery_into_grid(context);
  EXPECT_EQ(cell(1, 1), "王五") << "a failed re-query keeps the grid";

  close_database(context);
  EXPECT_EQ(context.sheet.mode(), SheetMode::free_table);
  EXPECT_EQ(cell(1, 1), "王五") << "closing keeps the records as a free table";
  // A reload clears the grid before it reads, so its failure leaves the titles over blank rows.
  // The failed re-query above kept the old record instead, and the two must not be mixed up.
  reload_sheet(context);
  EXPECT_EQ(cell(1, 1), "") << "the refresh fails on the closed connection";
  EXPECT_EQ(cell(0, 1), "姓名");
  EXPECT_EQ(context.sheet.mode(), SheetMode::free_table)
      << "only binding a sheet leaves free-table mode";
}

TEST_F(SheetView, MonthStatementPicksTheMonthOfAnyYear) {
  Record march{"三月"}, march_earlier{"去年三月"}, april{"四月"};
  march_earlier.year = 2023;
  april.month = 4;
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "表]x", {march, april, march_earlier}));
  open("表]x");
  // The condition looks at the month alone, so March of 2023 and of 2024 both match and come in
  // stored order, while April is left out. The bracket in the table name must be escaped in this
  // statement too.
  fill_grid_from_records(context,
                         context.attendance_db.db_query(select_month_statement("表]x", 3)));
  EXPECT_EQ(cell(1, 1), "三月");
  EXPECT_EQ(cell(2, 1), "去年三月");
  EXPECT_EQ(cell(3, 1), "");
}

TEST_F(SheetView, BindingNamesTheSheetAndStoresItUnlessTold) {
  test_support::enter_mode(context, 1);
  // No database is open in this test: caption, mode and setting come from the arguments alone. The
  // settings key stays absent after the first call, so the read returns its default, "none".
  bind_sheet(context, database, "二月", select_all_statement("二月"), RememberSheet::no);
  EXPECT_EQ(host.caption, "员工Vornetic——" + database + "——二月");
  EXPECT_EQ(context.sheet.mode(), SheetMode::bound);
  EXPECT_EQ(ini_read(context.settings_path, "peizhi", "dangqianbiao", "none"), "none");

  bind_sheet(context, database, "三月", select_all_statement("三月"), RememberSheet::yes);
  EXPECT_EQ(ini_read(context.settings_path, "peizhi", "dangqianbiao", "none"), "三月");
}

// A sheet another program adds to the open file has none of the layer's value rules; binding it
// gives them, as opening the file gives them to the tables it finds.
TEST_F(SheetView, ASheetMadeElsewhereWhileTheFileIsOpenGetsTheValueRulesWhenBound) {
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "一月"));
  open("一月");
  // The table is added from outside after open(), so the opening of the file cannot have seen it.
  // Its rules can only come from the binding below.
  const auto made = test_support::run_sqlcipher_cli(
      database,
      "PRAGMA key='pw';\n"
      "CREATE TABLE 二月 (ID INTEGER PRIMARY KEY, 姓名 VARCHAR(20), 日期 VARCHAR(14), "
      "正班工时 DOUBLE, 加班时长 DOUBLE, 加班时间 VARCHAR(100), 件数 DOUBLE, 旷工天数 REAL, "
      "迟到分钟 REAL, 请假时长 REAL, 请假时间 VARCHAR(100), 年 INTEGER, 月 INTEGER, 日 INTEGER);\n",
      folder.file("script.sql"));
  ASSERT_EQ(made.exit_code, 0) << made.output;
  bind_sheet(context, database, "二月", select_all_statement("二月"), RememberSheet::yes);
  AttendanceDb& db = context.attendance_db;
  // SQLite by itself would store all three: it does not enforce the length of a VARCHAR, and a
  // DOUBLE column accepts text. The date has 16 characters where 14 are declared, and the name 21
  // where 20 are.
  const struct {
    const char* column;
    std::string value;
  } refused[] = {
      {"正班工时", "abc"}, {"日期", "2027年12月31日00000"}, {"姓名", std::string(21, 'x')}};
  for (const auto& c : refused)
    EXPECT_FALSE(
        db.db_execute("insert into [二月] ([" + std::string(c.column) + "]) values (?)", {c.value}))
        << c.column;
  EXPECT_TRUE(db.db_execute("insert into [二月] ([正班工时]) values (?)", {"8"}));
  RecordSet rs = db.db_query("select count(*) from [二月]");
  EXPECT_EQ(db.field(rs, 1).to_int(), 1) << "only the number was stored";
  rs.close();

  // Binding again adds nothing more.
  rs = db.db_query("select count(*) from sqlite_master where tbl_name = '二月'");
  const int objects = db.field(rs, 1).to_int();
  rs.close();
  rebind_current_sheet(context);
  rs = db.db_query("select count(*) from sqlite_master where tbl_name = '二月'");
  EXPECT_EQ(db.field(rs, 1).to_int(), objects);
}

// Whatever fills the grid with the bound sheet's records binds it, so that the next edit
// reaches the record and is not kept in a free table only.
TEST_F(SheetView, ARequeryBindsTheSheetItShowsAgain) {
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "表", {Record{"王五"}}));
  open("表");
  test_support::keep_query(context, select_all_statement("表"));
  unbind_sheet(context, UnbindReason::wage_result);  // as a wage result leaves it
  ASSERT_EQ(host.caption, "员工Vornetic——" + database);
  requery_into_grid(context);
  EXPECT_EQ(context.sheet.mode(), SheetMode::bound);
  EXPECT_EQ(host.caption, "员工Vornetic——" + database + "——表");
  // The re-query binds the sheet for caption and mode but does not store its name, so the setting
  // still reads as absent.
  EXPECT_EQ(ini_read(context.settings_path, "peizhi", "dangqianbiao", "none"), "none");
  edit(1, 1, "赵六");
  EXPECT_EQ(stored_name(1), "赵六");

  // Unbound again, so that the mode checked at the end can only come from the failed re-query and
  // not from the successful one before it.
  unbind_sheet(context, UnbindReason::wage_result);
  test_support::keep_query(context, select_all_statement("没有这张表"));
  requery_into_grid(context);
  EXPECT_EQ(context.sheet.mode(), SheetMode::free_table) << "a failed re-query shows no sheet";
}

// In free-table mode the caption names no sheet; the grid's content then counts as saved until
// the user changes a cell, a row or a column.
TEST_F(SheetView, AFreeTableNamesNoSheetAndCountsOnlyTheUsersChanges) {
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "表", {Record{"王五"}}));
  open("表");
  reload_sheet(context);
  context.main_grid.set_cell_text(1, 6, "3");
  EXPECT_FALSE(has_unsaved_free_table_edits(context)) << "bound: the edit is the record's";

  close_database(context);
  EXPECT_EQ(host.caption, "员工Vornetic");
  EXPECT_EQ(context.sheet.mode(), SheetMode::free_table);
  EXPECT_FALSE(has_unsaved_free_table_edits(context));
  context.main_grid.set_cursor(2, 2);
  context.main_grid.set_selection(1, 1, 3, 3);
  context.main_grid.set_line_colour(255);
  EXPECT_FALSE(has_unsaved_free_table_edits(context)) << "cursor and colours are no edit";

  const std::function<void(GridModel&)> edits[] = {
      [](GridModel& g) { g.set_cell_text(1, 6, "999"); },
      [](GridModel& g) { g.insert_row("31"); },
      [](GridModel& g) { g.delete_column(3); },
      [](GridModel& g) { g.merge_cells(1, 1, 2, 2); },
  };
  for (const auto& change : edits) {
    // Marking the table as saved before each change makes every kind of edit prove itself;
    // otherwise the first one would leave the state set for the rest. The grid is not restored in
    // between, so each change works on what the last one left.
    note_free_table_saved(context);
    change(context.main_grid);
    EXPECT_TRUE(has_unsaved_free_table_edits(context));
  }
  // A refill puts the program's own content there: nothing of the user's is left to save.
  reload_sheet(context);
  EXPECT_EQ(context.sheet.mode(), SheetMode::free_table);
  EXPECT_FALSE(has_unsaved_free_table_edits(context));
}

}  // namespace
}  // namespace vn
