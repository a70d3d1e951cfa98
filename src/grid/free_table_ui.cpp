#include "grid/free_table_ui.h"

#include <QScrollBar>

#include "platform/gridctl/view/grid_view.h"

namespace vn {

void show_header_editor(GridView& main_grid_view, GridView& header_grid_view) {
  const GridModel& titles = *main_grid_view.model();
  fill_header_grid(titles, *header_grid_view.model());
  // One row high, the editor has no room for scroll bars; it starts at the main grid's first
  // shown column so that each title stands over its own column.
  header_grid_view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  header_grid_view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  header_grid_view.setGeometry(main_grid_view.x(), main_grid_view.y(), main_grid_view.width(),
                               titles.row_height(0) + 2);
  header_grid_view.raise();
  header_grid_view.show();
  header_grid_view.horizontalScrollBar()->setValue(main_grid_view.horizontalScrollBar()->value());
}

void hide_header_editor(GridView& header_grid_view) {
  header_grid_view.commit_edit();
  header_grid_view.hide();
}

}  // namespace vn
