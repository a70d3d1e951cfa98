#include "grid/free_table_ui.h"

#include <QScrollBar>

#include "platform/gridctl/view/grid_view.h"

namespace vn {

void show_header_editor(GridView& main_grid, GridView& header_grid) {
  const GridModel& titles = *main_grid.model();
  fill_header_grid(titles, *header_grid.model());
  // One row high, the editor has no room for scroll bars; it starts at the main grid's first
  // shown column so that each title stands over its own column.
  header_grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  header_grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  header_grid.setGeometry(main_grid.x(), main_grid.y(), main_grid.width(),
                          titles.row_height(0) + 2);
  header_grid.raise();
  header_grid.show();
  header_grid.horizontalScrollBar()->setValue(main_grid.horizontalScrollBar()->value());
}

void hide_header_editor(GridView& header_grid) {
  header_grid.commit_edit();
  header_grid.hide();
}

}  // namespace vn
