/*
 * Checks how sheet records reach the main grid and how a sheet is bound to the window. Each test
 * writes a real database with make_sheet, opens it through the context, runs a reload or a query
 * and reads the cells back. The fixture creates the globals before the test touches them and frees
 * them afterwards; a fake host records the caption in place of a window.
 */
#include "app/sheet_view.h"

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "grid/grid_layouts.h"
#include "platform/profile/profile.h"

namespace vn {
namespace {

using testing::Record;

class FakeHost : public MainWindowHost {
 public:
  int main_window_width() const override { return width; }
  void set_main_window_width(int w) override { width = w; }
  void set_main_caption(const std::string& c) override { caption = c; }
  int width = 1024;
  std::string caption;
};

class SheetView : public ::testing::Test {
 protected:
  void SetUp() override {
    init_globals();
    context.host = &host;
    globals().settings_path = folder.file("kqbpz.ini");
    globals().current_database_path = database;
  }
  void TearDown() override { free_globals(); }

  void open(const std::string& table) {
    ASSERT_TRUE(context.attendance_db.db_open(database, "", "pw"));
    globals().current_table = table;
  }
  std::string cell(int row, int column) const { return context.main_grid.cell_text(row, column); }

  testing::TempFolder folder;
  // Built from folder, which therefore has to stay declared before it.
  std::string database = folder.file("考勤.mdb");
  FakeHost host;
  ProgramContext context;
};

TEST_F(SheetView, RecordsFillRowsInTheirOwnNumberForms) {
  // Pieces and late get the same value, 1234567.5, to show that the columns are formatted
  // differently: column 6 keeps it in full, column 8 cuts it to six significant digits.
  Record a{"张三"};
  a.regular = "0.1";
  a.absence = "0.1";
  a.late = "1234567.5";
  a.overtime = "2.5";
  a.pieces = "1234567.5";
  Record b{"李四"};
  b.leave = "3.25";
  ASSERT_TRUE(testing::make_sheet(database, "pw", "一月", {a, b}));
  open("一月");
  // Lies below the two records, so only a reset of the grid can remove it.
  context.main_grid.set_cell_text(5, 3, "left over");
  reload_sheet(context);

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
  ASSERT_TRUE(testing::make_sheet(database, "pw", "一月", {Record{"张三"}, Record{"李四"}}));
  open("一月");
  reload_sheet(context);
  context.main_grid.set_cursor(1, 1);
  note_grid_cursor(context);
  ASSERT_EQ(globals().grid_cursor_text, "张三");
  // Deletes the record under the cursor. The cursor stays at row 1, column 1 while the text there
  // turns from 张三 to 李四, so the reload itself has to note the new text.
  ASSERT_TRUE(context.attendance_db.db_execute("delete from [一月] where [姓名]=?", {"张三"}));
  reload_sheet(context);
  EXPECT_EQ(cell(1, 1), "李四");
  EXPECT_EQ(globals().grid_cursor_text, "李四") << "an edit here compares with what it shows";
}

TEST_F(SheetView, MoreRecordsThanRowsAppendRowsInOrder) {
  std::vector<Record> records;
  for (int i = 0; i < kMainGridRows + 7; ++i) records.push_back({"员工" + std::to_string(i)});
  ASSERT_TRUE(testing::make_sheet(database, "pw", "表", records));
  open("表");
  fill_grid_from_records(context);
  // Row 0 holds the titles, so kMainGridRows + 7 records need kMainGridRows + 8 rows. Record 0
  // lands in row 1, hence the k - 1 below.
  ASSERT_EQ(context.main_grid.rows(), kMainGridRows + 8);
  for (int k = 1; k <= kMainGridRows + 7; ++k) {
    EXPECT_EQ(cell(k, 0), std::to_string(k));
    EXPECT_EQ(cell(k, 1), "员工" + std::to_string(k - 1));
  }
}

TEST_F(SheetView, FailedStatementsLeaveTheEmptyLayoutOrTheGridAsItWas) {
  ASSERT_TRUE(testing::make_sheet(database, "pw", "表", {Record{"王五"}}));
  open("表");
  globals().current_query = select_all_statement("表");
  requery_into_grid(context);
  EXPECT_EQ(cell(1, 1), "王五");

  globals().current_query = select_all_statement("没有这张表");
  requery_into_grid(context);
  EXPECT_EQ(cell(1, 1), "王五") << "a failed re-query keeps the grid";

  close_database(context);
  EXPECT_EQ(globals().free_edit_mode, 1);
  EXPECT_EQ(cell(1, 1), "王五") << "closing keeps the records as a free table";
  // Unlike the failed re-query above, a reload lays the grid out before it queries, so its failure
  // leaves titles without records.
  reload_sheet(context);
  EXPECT_EQ(cell(1, 1), "") << "the refresh fails on the closed connection";
  EXPECT_EQ(cell(0, 1), "姓名");
  EXPECT_EQ(globals().free_edit_mode, 1) << "only binding a sheet leaves free-table mode";
}

TEST_F(SheetView, MonthStatementPicksTheMonthOfAnyYear) {
  Record march{"三月"}, march_earlier{"去年三月"}, april{"四月"};
  march_earlier.year = 2023;
  april.month = 4;
  // The ] in the sheet name would end a bracketed name early if the statements did not escape it.
  // April is inserted between the two March records, so its absence from row 2 shows that the
  // filter works.
  ASSERT_TRUE(testing::make_sheet(database, "pw", "表]x", {march, april, march_earlier}));
  open("表]x");
  fill_grid_from_records(context,
                         context.attendance_db.db_query(select_month_statement("表]x", 3)));
  EXPECT_EQ(cell(1, 1), "三月");
  EXPECT_EQ(cell(2, 1), "去年三月");
  EXPECT_EQ(cell(3, 1), "");
}

TEST_F(SheetView, BindingNamesTheSheetAndStoresItUnlessTold) {
  globals().free_edit_mode = 1;
  globals().current_table = "二月";
  bind_current_sheet(context, true);
  EXPECT_EQ(host.caption, "员工Vornetic——" + database + "——二月");
  EXPECT_EQ(globals().free_edit_mode, 0);
  // "none" is the default passed to the read, so getting it back means that the key was not
  // written.
  EXPECT_EQ(ini_read(globals().settings_path, "peizhi", "dangqianbiao", "none"), "none");

  globals().current_table = "三月";
  bind_current_sheet(context);
  EXPECT_EQ(ini_read(globals().settings_path, "peizhi", "dangqianbiao", "none"), "三月");
}

}  // namespace
}  // namespace vn
