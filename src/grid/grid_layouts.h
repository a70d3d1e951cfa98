// The two column layouts of the main grid. Qt-free.
#pragma once

#include <array>
#include <string_view>

#include "platform/gridctl/grid_model.h"

namespace vn {

// Layout numbers for set_grid_columns: 0 shows attendance records, any other value wages.
constexpr int attendance_layout = 0;
constexpr int wage_layout = 1;

constexpr int kLayoutColumns = 15;

// Row-0 titles of the attendance layout; columns 1 to 10 are also the record columns that cell
// edits update. Columns 11 to 14 carry no title.
constexpr std::array<std::string_view, 11> kAttendanceTitles = {
    "编号", "姓名",     "日期",     "正班工时", "加班时长", "加班时间",
    "件数", "旷工天数", "迟到分钟", "请假时长", "请假时间"};
constexpr std::array<std::string_view, kLayoutColumns> kWageTitles = {
    "编号",         "姓名",         "日期",       "正班工时",     "加班时长",
    "件数",         "旷工天数",     "迟到分钟",   "请假时长",     "正班工资(元)",
    "加班工资(元)", "计件工资(元)", "总工资(元)", "扣除工资(元)", "所得工资(元)"};

// Gives the grid 15 columns with the layout's titles and widths and returns the width the main
// window must take: a wage grid needs at least 820 pixels (below that the window becomes 940),
// and an attendance grid shrinks a window of exactly 820 to 554. Other widths come back as given.
// Cells not named by the layout are left as they are.
int set_grid_columns(GridModel& main_grid, int layout, int window_width);

}  // namespace vn
