// The main window's side of free-table editing: the title-row editor shown over the main grid's
// title row.
#pragma once

#include "grid/free_table.h"

namespace vn {

class GridView;

// Gives the editor the main grid's columns and titles and shows it over the main grid's title
// row, at the main grid's top-left corner, as wide as the main grid and one row high.
void show_header_editor(GridView& main_grid_view, GridView& header_grid_view);
// Hides the editor; a title still being typed in it is kept first.
void hide_header_editor(GridView& header_grid_view);

}  // namespace vn
