/*
 * Titles and sizes the main grid for attendance records or wages in one batch. The window width is
 * only computed and returned, so applying it is left to the caller.
 */
#include "sheets/grid_layouts.h"

namespace vn {

int set_grid_columns(GridModel& main_grid, int layout, int window_width) {
  main_grid.begin_batch();
  main_grid.set_columns(kLayoutColumns);
  main_grid.set_column_width(2, 90);
  for (int column = 0; column <= 4; ++column)
    main_grid.set_cell_text(0, column, kAttendanceTitles[column]);
  if (layout != attendance_layout) {
    for (int column = 5; column <= 8; ++column)
      main_grid.set_cell_text(0, column, kWageTitles[column]);
    // 819 becomes 940, while 820 passes unchanged.
    if (window_width < 820) window_width = 940;
    for (int column = 9; column <= 14; ++column) {
      main_grid.set_cell_text(0, column, kWageTitles[column]);
      main_grid.set_column_width(column, 80);
    }
  } else {
    for (int column = 5; column <= 10; ++column)
      main_grid.set_cell_text(0, column, kAttendanceTitles[column]);
    // Overrides the 90 set above, which thus holds only for wages.
    main_grid.set_column_width(2, 100);
    main_grid.set_column_width(5, 150);
    main_grid.set_column_width(9, 70);
    main_grid.set_column_width(10, 100);
    for (int column = 11; column <= 14; ++column) main_grid.set_column_width(column, 80);
    // Only an exact match shrinks: a window widened to 940 for wages stays at 940 here.
    if (window_width == 820) window_width = 554;
  }
  main_grid.end_batch();
  return window_width;
}

}  // namespace vn
