// The two column layouts of the main grid. Qt-free.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/gridctl/grid_model.h"
#include "sheets/sheet_schema.h"

namespace vn {

// Layout numbers for set_grid_columns: 0 shows attendance records, any other value wages.
constexpr int attendance_layout = 0;
constexpr int wage_layout = 1;

constexpr int kLayoutColumns = 15;

// Row-0 titles of the attendance layout: the key, then the shown sheet columns; columns 1 to 10
// are also the record columns that cell edits update. Columns 11 to 14 carry no title.
constexpr std::array<std::string_view, kShownFields> attendance_titles() {
  std::array<std::string_view, kShownFields> titles{};
  titles[0] = "编号";
  for (int field = sheet_field::name; field <= kShownFields; ++field)
    titles[static_cast<std::size_t>(grid_column(field))] = sheet_column(field).name;
  return titles;
}
inline constexpr std::array<std::string_view, kShownFields> kAttendanceTitles = attendance_titles();

// The wage layout: key, name and period, the sums of the totalled columns, then the pay.
constexpr std::array<std::string_view, kLayoutColumns> wage_titles() {
  constexpr std::string_view pay[] = {"正班工资(元)", "加班工资(元)", "计件工资(元)",
                                      "总工资(元)",   "扣除工资(元)", "所得工资(元)"};
  std::array<std::string_view, kLayoutColumns> titles{};
  std::size_t at = 0;
  for (int field : {sheet_field::id, sheet_field::name, sheet_field::date})
    titles[at++] = kAttendanceTitles[static_cast<std::size_t>(grid_column(field))];
  for (int field : kTotalledFields) titles[at++] = sheet_column(field).name;
  for (std::string_view title : pay) titles[at++] = title;
  return titles;
}
inline constexpr std::array<std::string_view, kLayoutColumns> kWageTitles = wage_titles();

// Gives the grid 15 columns with the layout's titles and widths and returns the width the main
// window must take: a wage grid needs at least 820 pixels (below that the window becomes 940),
// and an attendance grid shrinks a window of exactly 820 to 554. Other widths come back as given.
// Cells not named by the layout are left as they are.
int set_grid_columns(GridModel& main_grid, int layout, int window_width);

}  // namespace vn
