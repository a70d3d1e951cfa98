/*
 * Applies the attendance and wage layouts to a GridModel and reads back titles, column widths and
 * the window width that set_grid_columns returns. Titles are kept in row 0 as ordinary cell texts,
 * so what an earlier layout wrote there can outlast a later one.
 */
#include "sheets/grid_layouts.h"

#include <gtest/gtest.h>

namespace vn {
namespace {

TEST(GridLayouts, TitlesAndWidths) {
  struct Case {
    int layout;
    std::vector<std::string> titles;
    std::vector<int> widths;  // 60 = left at the grid's default
  };
  const Case cases[] = {
      {attendance_layout,
       {"编号", "姓名", "日期", "正班工时", "加班时长", "加班时间", "件数", "旷工天数", "迟到分钟",
        "请假时长", "请假时间", "", "", "", ""},
       {60, 60, 100, 60, 60, 150, 60, 60, 60, 70, 100, 80, 80, 80, 80}},
      {wage_layout,
       {"编号", "姓名", "日期", "正班工时", "加班时长", "件数", "旷工天数", "迟到分钟", "请假时长",
        "正班工资(元)", "加班工资(元)", "计件工资(元)", "总工资(元)", "扣除工资(元)",
        "所得工资(元)"},
       {60, 60, 90, 60, 60, 60, 60, 60, 60, 80, 80, 80, 80, 80, 80}},
  };
  for (const Case& c : cases) {
    // Three columns to begin with, so the fifteen found later were set by the layout.
    GridModel grid(30, 3);
    set_grid_columns(grid, c.layout, 1024);
    ASSERT_EQ(grid.columns(), 15);
    for (int column = 0; column < 15; ++column) {
      EXPECT_EQ(grid.cell_text(0, column), c.titles[column]) << c.layout << "/" << column;
      EXPECT_EQ(grid.column_width(column), c.widths[column]) << c.layout << "/" << column;
    }
    EXPECT_EQ(grid.rows(), 30);
  }
}

TEST(GridLayouts, WindowWidthRules) {
  struct Case {
    int layout;
    int width;
    int expected;
  };
  // Wages below 820 get 940, and from 820 the width is kept. Attendance changes exactly 820 to 554
  // and keeps its neighbours 800 and 821.
  const Case cases[] = {
      {wage_layout, 800, 940},       {wage_layout, 819, 940},         {wage_layout, 820, 820},
      {wage_layout, 1024, 1024},     {attendance_layout, 820, 554},   {attendance_layout, 821, 821},
      {attendance_layout, 800, 800}, {attendance_layout, 1024, 1024},
  };
  for (const Case& c : cases) {
    GridModel grid(5, 15);
    EXPECT_EQ(set_grid_columns(grid, c.layout, c.width), c.expected)
        << c.layout << " at " << c.width;
  }
}

TEST(GridLayouts, AttendanceOverWagesKeepsTheWageTitlesUntilAReset) {
  GridModel grid(5, 15);
  set_grid_columns(grid, wage_layout, 1024);
  grid.set_cell_text(2, 12, "1200");
  // Attendance has titles for columns 0 to 10. Its empty ones for 11 to 14 are not written, so the
  // wage titles stay.
  set_grid_columns(grid, attendance_layout, 1024);
  EXPECT_EQ(grid.cell_text(0, 5), "加班时间");
  EXPECT_EQ(grid.cell_text(0, 11), "计件工资(元)");
  EXPECT_EQ(grid.cell_text(0, 14), "所得工资(元)");
  EXPECT_EQ(grid.cell_text(2, 12), "1200") << "only titles and widths are touched";

  grid.grid_reset();
  set_grid_columns(grid, attendance_layout, 1024);
  for (int column = 11; column < 15; ++column) EXPECT_EQ(grid.cell_text(0, column), "");
}

}  // namespace
}  // namespace vn
