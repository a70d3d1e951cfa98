#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

#include "grid/free_table_ui.h"
#include "platform/gridctl/view/grid_view.h"
#include "session/program_context.h"
#include "sheets/grid_layouts.h"
#include "support/grid_fixture.h"

namespace vn {
namespace {

using test_support::grid_column;
using test_support::grid_rows;

// The main window's two grids: the attendance grid below the toolbar strip and the hidden
// title-row editor, each edit of which goes into the main grid's titles.
class HeaderEditor : public ::testing::Test {
 protected:
  HeaderEditor() {
    window.resize(900, 500);
    main_grid.setGeometry(0, 32, 900, 468);
    header_grid.set_fixed_cells_editable(true);
    header_grid.hide();
    QObject::connect(&header_grid, &GridView::cell_edited, &header_grid,
                     [this] { copy_header_cell(context.header_grid, context.main_grid); });
    set_grid_columns(context.main_grid, attendance_layout, 1024);
    context.main_grid.set_cell_text(1, 0, "7");
    context.main_grid.set_cell_text(1, 3, "8");
    window.show();
  }

  // Types a title into the editor's cell as the user does and leaves it uncommitted.
  void type_title(int column, const QString& text) {
    context.header_grid.set_cursor(0, column);
    ASSERT_TRUE(header_grid.begin_edit());
    header_grid.editor()->setText(text);
  }

  ProgramContext context;
  QWidget window;
  GridView main_grid{&context.main_grid, &window};
  GridView header_grid{&context.header_grid, &window};
};

TEST_F(HeaderEditor, CoversTheTitleRowWithTheMainGridsColumns) {
  context.main_grid.set_column_width(4, 123);
  context.main_grid.insert_column("备注", 3);  // a free table may have more columns
  show_header_editor(main_grid, header_grid);

  EXPECT_TRUE(header_grid.isVisible());
  EXPECT_EQ(header_grid.geometry(), QRect(main_grid.x(), main_grid.y(), main_grid.width(),
                                          context.main_grid.row_height(0) + 2));
  const GridModel& header = context.header_grid;
  ASSERT_EQ(header.rows(), 1);
  ASSERT_EQ(header.columns(), 16);
  for (int column = 0; column < header.columns(); ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(header.column_width(column), context.main_grid.column_width(column));
    EXPECT_EQ(header.cell_text(0, column), context.main_grid.cell_text(0, column));
  }
  EXPECT_EQ(header.column_width(5), 123);
  EXPECT_EQ(header.cell_text(0, 3), "备注");
  QCoreApplication::processEvents();
  EXPECT_FALSE(header_grid.horizontalScrollBar()->isVisible()) << "the one row stays uncovered";
  hide_header_editor(header_grid);

  // Over a main grid scrolled to the right, each title still stands over its column.
  main_grid.scroll_to_cell(1, 15);
  ASSERT_GT(main_grid.left_column(), 1);
  show_header_editor(main_grid, header_grid);
  EXPECT_EQ(header_grid.left_column(), main_grid.left_column());

  // Shown again over a narrower grid, it follows the main grid's columns once more.
  context.main_grid.set_columns(4);
  show_header_editor(main_grid, header_grid);
  EXPECT_EQ(grid_rows(context.header_grid), (test_support::Rows{{"编号", "姓名", "日期", "备注"}}));
}

TEST_F(HeaderEditor, CommittedTitlesGoIntoRowZeroOnlyAndHidingKeepsATitleBeingTyped) {
  show_header_editor(main_grid, header_grid);
  const auto id_column = grid_column(context.main_grid, 0);

  type_title(3, "工时");
  header_grid.commit_edit();
  EXPECT_EQ(context.main_grid.cell_text(0, 3), "工时");
  EXPECT_EQ(context.main_grid.cell_text(1, 3), "8");

  type_title(0, "序号");
  hide_header_editor(header_grid);
  EXPECT_FALSE(header_grid.isVisible());
  EXPECT_EQ(context.main_grid.cell_text(0, 0), "序号");
  EXPECT_EQ(context.main_grid.cell_text(0, 4), "加班时长");
  auto ids_after = grid_column(context.main_grid, 0);
  ids_after[0] = id_column[0];
  EXPECT_EQ(ids_after, id_column) << "the record IDs stay";

  // Hiding again, with nothing being typed, copies and undoes nothing.
  hide_header_editor(header_grid);
  EXPECT_EQ(context.main_grid.cell_text(0, 3), "工时");
}

}  // namespace
}  // namespace vn
