// Drawing, scrolling, mouse and keyboard of the grid view, on real widgets offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gridctl/grid_file.h"
#include "platform/gridctl/view/grid_painter.h"
#include "platform/gridctl/view/grid_view.h"
#include "support/grid_view_probes.h"

namespace vn {
namespace {

using test::bgr;

// Tests GridView through what a user sees and does: some tests grab the viewport and look at
// pixels, others send mouse and key events and read back the cursor, selection, sizes and signals.
// Cell numbers become points through cell_rect, so the probes and clicks follow scrolling, merging
// and resizing. Several tests are tables whose cases share one model and view. Their loops first
// undo what an earlier case left behind, and the order of those steps matters.
class GridViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Row 0 and column 0 hold the titles, so the body is rows 1 to 29 and columns 1 to 7. These
    // limits return in the expected cursors and selections below.
    test::fill_titled(model, 30, 8);
    view = std::make_unique<GridView>(&model);
    view->resize(520, 420);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::processEvents();
  }

  // Handles pending events first, so that model changes have reached the view. The picture is of
  // the viewport alone, and rectangles from cell_rect can be used on it directly.
  QImage grab() {
    QApplication::processEvents();
    return view->viewport()->grab().toImage();
  }
  QPoint centre(int row, int column) { return view->cell_rect(row, column).center(); }
  void click(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, centre(row, column));
  }
  // Sends one step of a drag. Qt tells the button that caused an event from the buttons held
  // during it: a move has no causing button but lists the held one, and a release names the left
  // button while none is held any more.
  void send_mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view->viewport()->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
  }
  CellRange selection() { return model.selection(); }
  // Gives {-1, -1} when the grid has no cursor.
  GridCell cursor() { return {model.cursor_row(), model.cursor_column()}; }

  GridModel model;
  std::unique_ptr<GridView> view;
};

// --- drawing -------------------------------------------------------------------

const QColor kTitle(10, 200, 30);
// These colours must match the bgr() values set in DrawsTitlesCellFormatsAndLines, or its probes
// compare against the wrong thing.
const QColor kBackground(250, 250, 200);
const QColor kLine(255, 0, 0);
const QColor kOwn(20, 40, 220);

struct PixelCase {
  const char* name;
  // May be empty for a case that needs no change, so it is tested before the call.
  std::function<void(GridModel&)> change;
  int row;
  int column;
  // Where in the cell's rectangle to look.
  std::function<QPoint(const QRect&)> at;
  QColor expected;
};

// Lines are drawn at the right and bottom of a cell, so two pixels in from the top left shows
// plain background.
QPoint near_corner(const QRect& r) { return r.topLeft() + QPoint(2, 2); }
// QRect::right() is the last pixel column inside the rectangle, so the line belongs to the cell on
// its left.
QPoint on_right_line(const QRect& r) { return QPoint(r.right(), r.center().y()); }
QPoint inside_right_line(const QRect& r) { return QPoint(r.right() - 1, r.center().y()); }
// With a line width of 2, right() and right() - 1 are line and right() - 2 is background again.
// Together the three probes pin the width exactly.
QPoint before_right_line(const QRect& r) { return QPoint(r.right() - 2, r.center().y()); }
QPoint on_bottom_line(const QRect& r) { return QPoint(r.left() + 3, r.bottom()); }

TEST_F(GridViewTest, DrawsTitlesCellFormatsAndLines) {
  // The two merge cases measure from row 7, just below the merge of (6, 1) to (6, 3). Eight pixels
  // above row 7's top lies in row 6: at column 1's right edge that is inside the merge, where no
  // line may show, and at column 3's it is the merge's outer line.
  const PixelCase cases[] = {
      {"title row", {}, 0, 3, near_corner, kTitle},
      {"title column", {}, 4, 0, near_corner, kTitle},
      {"own background",
       [](GridModel& m) { m.set_background_colour(3, 2, 3, 2, bgr(20, 40, 220)); }, 3, 2,
       near_corner, kOwn},
      {"grid background", {}, 5, 5, near_corner, kBackground},
      {"own background on a title",
       [](GridModel& m) { m.set_background_colour(0, 2, 0, 2, bgr(20, 40, 220)); }, 0, 2,
       near_corner, kOwn},
      {"line right edge", {}, 5, 5, on_right_line, kLine},
      {"line is two wide", {}, 5, 5, inside_right_line, kLine},
      {"line no wider", {}, 5, 5, before_right_line, kBackground},
      {"line bottom edge", {}, 5, 5, on_bottom_line, kLine},
      {"line between titles", {}, 0, 3, on_right_line, kLine},
      {"no lines at width 0", [](GridModel& m) { m.set_line_width(0); }, 5, 5, on_right_line,
       kBackground},
      {"no title row when hidden", [](GridModel& m) { m.set_fixed_rows(0); }, 0, 3, near_corner,
       kBackground},
      {"no title column when hidden", [](GridModel& m) { m.set_fixed_columns(0); }, 4, 0,
       near_corner, kBackground},
      {"merge has no inner line", [](GridModel& m) { m.merge_cells(6, 1, 6, 3); }, 7, 1,
       [](const QRect& r) { return QPoint(r.right(), r.top() - 8); }, kBackground},
      {"merge has its outer line", [](GridModel& m) { m.merge_cells(6, 1, 6, 3); }, 7, 3,
       [](const QRect& r) { return QPoint(r.right(), r.top() - 8); }, kLine},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Empty cells, so no text ink lands on a probe.
    model.grid_reset();
    // Set again for each case, because two of the cases hide the title row or column.
    model.set_fixed_rows(1);
    model.set_fixed_columns(1);
    model.set_title_background_colour(bgr(10, 200, 30));
    model.set_background_colour(bgr(250, 250, 200));
    model.set_line_colour(bgr(255, 0, 0));
    model.set_line_width(2);
    // Runs after the common settings, so a case can override them, for example with a line width
    // of 0.
    if (c.change) c.change(model);
    const QImage image = grab();
    // Asked for after the change and the grab, so that the point fits the current layout.
    const QPoint at = c.at(view->cell_rect(c.row, c.column));
    EXPECT_TRUE(test::near_colour(image.pixelColor(at), c.expected))
        << "at " << at.x() << "," << at.y() << " got " << image.pixelColor(at).name().toStdString()
        << " want " << c.expected.name().toStdString();
  }
}

TEST_F(GridViewTest, DrawsTextInItsColourWeightAndSize) {
  const QColor red(255, 0, 0);
  // Makes room for the bold and the large text, so that the cell edge does not cut off the ink to
  // be counted.
  model.set_column_width(1, 200);
  model.set_row_height(4, 60);
  for (int r = 2; r <= 4; ++r) model.set_cell_text(r, 1, "WWWW");
  model.set_text_colour(2, 1, 4, 1, bgr(255, 0, 0));
  model.set_font_style(3, 1, 3, 1, kGridStyleBold);
  model.set_font_size(4, 1, 4, 1, 24);
  const QImage image = grab();
  // The three rows hold the same text in the same colour, so the number of red pixels can be
  // compared. With 40 for the plain row, the bold one needs more than 50 and the big one more than
  // 120.
  const int plain = test::count_colour(image, view->cell_rect(2, 1), red);
  const int bold = test::count_colour(image, view->cell_rect(3, 1), red);
  const int big = test::count_colour(image, view->cell_rect(4, 1), red);
  EXPECT_GT(plain, 10);
  EXPECT_GT(bold, plain * 5 / 4);
  EXPECT_GT(big, plain * 3);
  // Cells without their own colour use the grid's text colour (blue).
  EXPECT_GT(test::count_colour(image, view->cell_rect(5, 1), QColor(0, 0, 255)), 10);
  EXPECT_EQ(test::count_colour(image, view->cell_rect(5, 1), red), 0);
}

TEST_F(GridViewTest, LongTextStaysInsideItsCell) {
  const QColor red(255, 0, 0);
  const std::string long_text(40, 'W');
  struct Case {
    const char* name;
    std::function<void(GridModel&)> change;
    int row;
    int column;
    // Right of the written cell: the neighbour, or the empty area beyond the last column.
    std::function<QRect(GridView&)> outside;
  };
  const Case cases[] = {
      {"into the next cell", {}, 2, 2, [](GridView& v) { return v.cell_rect(2, 3); }},
      {"beyond the last column",
       {},
       2,
       7,
       [](GridView& v) {
         // Column 7 is the last one. The strip starts at the first pixel past its right edge and
         // is 200 pixels wide.
         const QRect r = v.cell_rect(2, 7);
         return QRect(r.right() + 1, r.top(), 200, r.height());
       }},
      {"out of a merge", [](GridModel& m) { m.merge_cells(2, 2, 3, 3); }, 2, 2,
       [](GridView& v) { return v.cell_rect(2, 4); }},
      {"into a merge", [](GridModel& m) { m.merge_cells(2, 3, 3, 4); }, 2, 2,
       [](GridView& v) { return v.cell_rect(2, 3); }},
      {"a title into the next title", {}, 0, 2, [](GridView& v) { return v.cell_rect(0, 3); }},
      {"a big font into the row above", [](GridModel& m) { m.set_font_size(3, 2, 3, 2, 30); }, 3, 2,
       [](GridView& v) { return v.cell_rect(2, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the merges, fonts and texts of the case before. The case's change follows before the
    // text is written, so a merge is in place when its corner gets the long text.
    model.grid_reset();
    if (c.change) c.change(model);
    model.set_cell_text(c.row, c.column, long_text);
    model.set_text_colour(c.row, c.column, c.row, c.column, bgr(255, 0, 0));
    const QImage image = grab();
    // Proves that the text was drawn at all. Without it, the zero outside the cell would also hold
    // for an empty picture.
    EXPECT_GT(test::count_colour(image, view->cell_rect(c.row, c.column), red), 10);
    EXPECT_EQ(test::count_colour(image, c.outside(*view), red), 0);
  }
}

// --- geometry and scrolling ----------------------------------------------------

TEST_F(GridViewTest, LargeGridScrollsToAnyRowAndMapsPointsBack) {
  GridModel big(100000, 15);
  big.set_title_background_colour(bgr(10, 200, 30));
  // One odd row and one odd column lie before the scroll target, so a position worked out as index
  // times a single size would be wrong.
  big.set_row_height(10, 100);
  big.set_column_width(3, 150);
  big.set_cell_text(50000, 0, "R50000");
  GridView large(&big);
  large.resize(700, 500);
  large.show();
  QApplication::processEvents();

  // The top of row 11 lies below row 10 by exactly row 10's own height, and the next check does
  // the same for column 3's width.
  EXPECT_EQ(large.cell_rect(11, 1).top(), large.cell_rect(10, 1).top() + 100);
  EXPECT_EQ(large.cell_rect(1, 4).left(), large.cell_rect(1, 3).left() + 150);

  large.scroll_to_cell(50000, 12);
  const QRect target = large.cell_rect(50000, 12);
  EXPECT_TRUE(large.viewport()->rect().contains(target)) << target.y();
  const int top = large.top_row();
  EXPECT_LE(top, 50000);
  // The top row may be the target itself or less than 50 rows above it, so the view must really
  // have scrolled there.
  EXPECT_GT(top, 49950);
  const int left = large.left_column();
  EXPECT_GT(left, 1);
  // Maps a cell to its centre and back. The cells cover the first visible body cell, the scroll
  // target, a title in each direction and the corner, where scrolled and fixed parts use different
  // offsets.
  for (const GridCell cell : {GridCell{top, left}, GridCell{50000, 12}, GridCell{top + 3, 0},
                              GridCell{0, 12}, GridCell{0, 0}}) {
    EXPECT_EQ(large.cell_at(large.cell_rect(cell.row, cell.column).center()), cell)
        << cell.row << "," << cell.column;
  }
  // The title row stays on top while the body scrolls.
  const QImage image = large.viewport()->grab().toImage();
  EXPECT_TRUE(test::near_colour(image.pixelColor(large.cell_rect(0, 12).topLeft() + QPoint(2, 2)),
                                QColor(10, 200, 30)));

  // The end of the scroll range shows the last row in full.
  large.verticalScrollBar()->setValue(large.verticalScrollBar()->maximum());
  const QRect last = large.cell_rect(99999, 1);
  EXPECT_LE(last.bottom(), large.viewport()->rect().bottom());
  // The last row must also start below the title row and not be partly hidden behind it.
  EXPECT_GE(last.top(), large.cell_rect(0, 1).bottom());
}

TEST_F(GridViewTest, ScrollRangeFollowsModelChanges) {
  const int before = view->verticalScrollBar()->maximum();
  for (int i = 0; i < 50; ++i) model.insert_row("new");
  QApplication::processEvents();
  // One step of the scroll bar is one row, so 50 new rows raise the maximum by exactly 50.
  EXPECT_EQ(view->verticalScrollBar()->maximum(), before + 50);
  model.set_rows(3);
  QApplication::processEvents();
  // Three rows fit into the view, which leaves nothing to scroll.
  EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
}

// --- mouse ---------------------------------------------------------------------

TEST_F(GridViewTest, ClickPutsCursorOnCellAndReportsIt) {
  QSignalSpy changed(view.get(), &GridView::current_cell_changed);
  QSignalSpy down(view.get(), &GridView::left_button_down);
  click(4, 3);
  EXPECT_EQ(cursor(), (GridCell{4, 3}));
  // A plain click leaves a selection of just the clicked cell, given as first row, first column,
  // last row, last column.
  EXPECT_EQ(selection(), (CellRange{4, 3, 4, 3}));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0], (QList<QVariant>{4, 3}));
  ASSERT_EQ(down.count(), 1);
  EXPECT_EQ(down[0], (QList<QVariant>{4, 3}));

  // Same cell again: a button press, but the cursor did not move.
  click(4, 3);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(down.count(), 2);

  // Outside the cells: reported with -1, cursor kept.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    QPoint(view->viewport()->width() - 3, centre(4, 3).y()));
  // The point is near the right edge of the viewport, past the last column. The press is still
  // reported, but it names no cell.
  EXPECT_EQ(down.last(), (QList<QVariant>{-1, -1}));
  EXPECT_EQ(cursor(), (GridCell{4, 3}));
}

TEST_F(GridViewTest, ClickSelectsRangesColumnsAndRows) {
  struct Case {
    const char* name;
    std::function<void()> act;
    GridCell cursor;
    CellRange selection;
  };
  // The cursor is where a selection began. Shift clicks and drags move the other end, so shift
  // from (2, 2) to (4, 5) keeps the cursor at (2, 2). A click on a title puts the cursor on the
  // first body cell of that column or row and selects it without the title, as in {1, 3, 29, 3}.
  const Case cases[] = {
      {"shift click extends",
       [&] {
         click(2, 2);
         click(4, 5, Qt::ShiftModifier);
       },
       {2, 2},
       {2, 2, 4, 5}},
      {"title row selects the column", [&] { click(0, 3); }, {1, 3}, {1, 3, 29, 3}},
      {"title column selects the row", [&] { click(5, 0); }, {5, 1}, {5, 1, 5, 7}},
      {"shift on titles spans columns",
       [&] {
         click(0, 2);
         click(0, 4, Qt::ShiftModifier);
       },
       {1, 2},
       {1, 2, 29, 4}},
      {"corner selects all", [&] { click(0, 0); }, {1, 1}, {1, 1, 29, 7}},
      {"click in a merge goes to its corner",
       [&] {
         model.merge_cells(2, 2, 3, 4);
         // (3, 3) lies inside the merge, so the cursor goes to its corner (2, 2), and the
         // selection names just that corner.
         click(3, 3);
       },
       {2, 2},
       {2, 2, 2, 2}},
      {"drag selects",
       [&] {
         send_mouse(QEvent::MouseButtonPress, centre(2, 2), Qt::LeftButton);
         send_mouse(QEvent::MouseMove, centre(3, 3), Qt::LeftButton);
         // The second move shows that the selection follows the mouse on from the first one.
         send_mouse(QEvent::MouseMove, centre(5, 4), Qt::LeftButton);
         send_mouse(QEvent::MouseButtonRelease, centre(5, 4), Qt::NoButton);
       },
       {2, 2},
       {2, 2, 5, 4}},
      {"drag over column titles",
       [&] {
         // Dragging left from column 5 to 3 leaves the cursor in column 5, while the selection is
         // still stored with the smaller column first.
         send_mouse(QEvent::MouseButtonPress, centre(0, 5), Qt::LeftButton);
         send_mouse(QEvent::MouseMove, centre(0, 3), Qt::LeftButton);
         send_mouse(QEvent::MouseButtonRelease, centre(0, 3), Qt::NoButton);
       },
       {1, 5},
       {1, 3, 29, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.clear_cursor();
    // Splits the first merge until the list is empty. The loop ends because split_cell takes that
    // merge out of the list.
    while (!model.merges().empty())
      model.split_cell(model.merges()[0].first_row, model.merges()[0].first_column);
    c.act();
    EXPECT_EQ(cursor(), c.cursor);
    EXPECT_EQ(selection(), c.selection);
  }
}

TEST_F(GridViewTest, DraggingTitleBordersResizesColumnsAndRows) {
  struct Case {
    const char* name;
    std::function<void()> before;
    // Where the drag starts (on or beside the border between two title cells), how far it goes.
    std::function<QPoint()> border;
    QPoint by;
    int column;  // the column whose width changes, or -1 for the row
    int row;
    int expected;
  };
  // Gives back a function and not a point, because a case may change widths or scroll before the
  // drag. The border is taken as the left edge of the next column, so the last column cannot be
  // used here.
  const auto column_border = [this](int column) {
    return
        [this, column] { return QPoint(view->cell_rect(0, column + 1).left(), centre(0, 1).y()); };
  };
  // The same for rows: the border of a row is the top of the next one, so the last row cannot be
  // used.
  const auto row_border = [this](int row) {
    return [this, row] { return QPoint(centre(1, 0).x(), view->cell_rect(row + 1, 0).top()); };
  };
  // The new size is the old one plus the drag's distance along the border's own direction. Row 3
  // goes from 20 to 45 with {-4, 25} and column 2 from 60 to 105 with {45, 3}, the other
  // coordinate being ignored. Starting 2 pixels beside the border changes nothing: 60 - 25 is 35.
  // With column 4 at width 0 its border coincides with column 3's, and a start 1 pixel to the
  // right picks column 4.
  const Case cases[] = {
      {"a row from the title column", [] {}, row_border(3), {-4, 25}, -1, 3, 45},
      {"widen a column", [] {}, column_border(2), {45, 3}, 2, -1, 105},
      {"narrow a column from just beside its border",
       [] {},
       [=] { return column_border(3)() - QPoint(2, 0); },
       {-25, 0},
       3,
       -1,
       35},
      {"the title column's own border", [] {}, column_border(0), {20, 0}, 0, -1, 80},
      {"a column keeps a few pixels",
       [] {},
       column_border(4),
       {-200, 0},
       4,
       -1,
       kGridDraggedMinimum},
      {"a row keeps a few pixels", [] {}, row_border(5), {0, -200}, -1, 5, kGridDraggedMinimum},
      {"a column dragged to nothing is pulled out again",
       [this] { model.set_column_width(4, 0); },
       [=] { return column_border(4)() + QPoint(1, 0); },
       {40, 0},
       4,
       -1,
       40},
      {"a scrolled-in column",
       [this] {
         for (int c = 1; c < 8; ++c) model.set_column_width(c, 150);
         // The scroll range must grow to the new widths first, because a scroll bar limits
         // setValue to its current maximum.
         QApplication::processEvents();
         view->horizontalScrollBar()->setValue(2);
       },
       column_border(4),
       {30, 0},
       4,
       -1,
       180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.clear_cursor();
    // Puts back the column widths but not the row heights. The case for row 3 therefore counts on
    // no earlier case having changed that row.
    for (int column = 0; column < 8; ++column) model.set_column_width(column, 60);
    QApplication::processEvents();
    view->horizontalScrollBar()->setValue(0);
    c.before();
    QApplication::processEvents();
    std::vector<int> widths;
    // Taken after the case's own changes. With the one expected width filled in, the list also
    // proves that no other column changed.
    for (int column = 0; column < 8; ++column) widths.push_back(model.column_width(column));
    const int height = model.row_height(3);
    if (c.column >= 0) widths[c.column] = c.expected;

    // Fixed before the drag starts, because the border itself moves along with the mouse.
    const QPoint from = c.border();
    QTest::mouseMove(view->viewport(), from);
    // The pointer shows that the border can be dragged before any button is pressed.
    EXPECT_EQ(view->viewport()->cursor().shape(),
              c.column >= 0 ? Qt::SplitHCursor : Qt::SplitVCursor);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    // Stops half way first. The size must come from the distance to the press point, since adding
    // up both moves would make the column too wide.
    QTest::mouseMove(view->viewport(), from + c.by / 2);
    QTest::mouseMove(view->viewport(), from + c.by);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + c.by);
    for (int column = 0; column < 8; ++column)
      EXPECT_EQ(model.column_width(column), widths[column]) << column;
    if (c.row >= 0)
      EXPECT_EQ(model.row_height(c.row), c.expected);
    else
      EXPECT_EQ(model.row_height(3), height);
    // A resize selects nothing.
    EXPECT_EQ(cursor(), (GridCell{-1, -1}));
    EXPECT_FALSE(selection().valid());
  }

  // The sizes set by the mouse are kept in a grid file.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.filePath("sized.kqb").toStdString();
  ASSERT_TRUE(save_grid_file(model, file));
  GridModel loaded;
  ASSERT_TRUE(load_grid_file(loaded, file));
  // These are what the loop left: 45 from the case for row 3 and 180 from the last one. Adding or
  // moving cases can change them.
  EXPECT_EQ(loaded.row_height(3), 45);
  EXPECT_EQ(loaded.column_width(4), 180);
}

// A column dragged as narrow as it goes is still the one its border's next drag takes; its
// neighbour keeps its width.
TEST_F(GridViewTest, AColumnDraggedToNothingIsStillTheOneTheNextDragTakes) {
  // Looks up the border on each call, so the next drag starts where the last one left it.
  const auto drag = [this](int column, int by) {
    const QPoint from(view->cell_rect(0, column + 1).left(), centre(0, 1).y());
    QTest::mouseMove(view->viewport(), from);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), from + QPoint(by, 0));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(by, 0));
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    drag(4, -200);
    EXPECT_EQ(model.column_width(4), kGridDraggedMinimum);
    EXPECT_EQ(model.column_width(3), 60);
    drag(4, 40);
    // Grows from the minimum and not from where the mouse ended, so the part of the -200 that went
    // past the minimum is not owed. The second round starts from this width and must give the same
    // results.
    EXPECT_EQ(model.column_width(4), kGridDraggedMinimum + 40);
    EXPECT_EQ(model.column_width(3), 60);
  }
}

TEST_F(GridViewTest, BordersOutsideTheTitlesStillSelect) {
  // This is the border between columns 2 and 3, but in body row 3, where a drag selects.
  const QPoint body_border(view->cell_rect(3, 3).left(), centre(3, 3).y());
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, body_border);
  QTest::mouseMove(view->viewport(), body_border + QPoint(70, 0));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, body_border + QPoint(70, 0));
  EXPECT_EQ(model.column_width(2), 60);
  // The drag starts at the left edge of column 3 and goes 70 pixels, past that column's 60, so it
  // ends in column 4.
  EXPECT_EQ(selection(), (CellRange{3, 3, 3, 4}));
  EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);

  // The title editor keeps its columns over the grid's: its borders only select.
  view->set_fixed_cells_editable(true);
  const QPoint title_border(view->cell_rect(0, 3).left(), centre(0, 3).y());
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, title_border);
  QTest::mouseMove(view->viewport(), title_border + QPoint(30, 0));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, title_border + QPoint(30, 0));
  // Neither column beside the dragged title border may change.
  EXPECT_EQ(model.column_width(2), 60);
  EXPECT_EQ(model.column_width(3), 60);
}

TEST_F(GridViewTest, TitleClickOnEditableTitlesPutsCursorThere) {
  view->set_fixed_cells_editable(true);
  click(0, 3);
  // With titles that cannot be edited, the same click gives cursor {1, 3} and selects the whole
  // column. Here the title is an ordinary cell.
  EXPECT_EQ(cursor(), (GridCell{0, 3}));
  EXPECT_EQ(selection(), (CellRange{0, 3, 0, 3}));
}

// --- keyboard ------------------------------------------------------------------

TEST_F(GridViewTest, KeysMoveCursorAndExtendSelection) {
  // Depends on the size of the view and its rows, so it is read here and used in the expected
  // cells, not written as a number.
  const int page = view->verticalScrollBar()->pageStep();
  // With a step of 1, Page Down could not be told from Down.
  ASSERT_GT(page, 1);
  struct Case {
    const char* name;
    GridCell from;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    GridCell cursor;
    CellRange selection;
    // The default lets the cases without a merge leave this out.
    bool merge = false;  // cells (2,3)-(3,4) merged
  };
  const auto none = Qt::NoModifier;
  const auto shift = Qt::ShiftModifier;
  const auto ctrl = Qt::ControlModifier;
  // Plain keys stop at the body's edges: Page Up from row 3 ends on row 1, not on the title. With
  // shift the cursor stays and the other end moves, so two rights and two ups from (4, 4) select
  // {2, 4, 4, 6}. Moves out of the merge (2, 3) to (3, 4) count from its far side: right goes to
  // column 5 and down to row 4.
  const Case cases[] = {
      {"right", {2, 2}, {{Qt::Key_Right, none}}, {2, 3}, {2, 3, 2, 3}},
      {"down", {2, 2}, {{Qt::Key_Down, none}}, {3, 2}, {3, 2, 3, 2}},
      {"enter goes down", {2, 2}, {{Qt::Key_Return, none}}, {3, 2}, {3, 2, 3, 2}},
      {"left stops at the title column", {2, 1}, {{Qt::Key_Left, none}}, {2, 1}, {2, 1, 2, 1}},
      {"up stops at the title row", {1, 2}, {{Qt::Key_Up, none}}, {1, 2}, {1, 2, 1, 2}},
      {"right stops at the last column", {2, 7}, {{Qt::Key_Right, none}}, {2, 7}, {2, 7, 2, 7}},
      {"tab", {2, 2}, {{Qt::Key_Tab, none}}, {2, 3}, {2, 3, 2, 3}},
      {"shift tab", {2, 2}, {{Qt::Key_Backtab, shift}}, {2, 1}, {2, 1, 2, 1}},
      {"home", {2, 5}, {{Qt::Key_Home, none}}, {2, 1}, {2, 1, 2, 1}},
      {"end", {2, 5}, {{Qt::Key_End, none}}, {2, 7}, {2, 7, 2, 7}},
      {"ctrl home", {5, 5}, {{Qt::Key_Home, ctrl}}, {1, 1}, {1, 1, 1, 1}},
      {"ctrl end", {5, 5}, {{Qt::Key_End, ctrl}}, {29, 7}, {29, 7, 29, 7}},
      {"page down", {2, 2}, {{Qt::Key_PageDown, none}}, {2 + page, 2}, {2 + page, 2, 2 + page, 2}},
      {"page up stops at the top", {3, 2}, {{Qt::Key_PageUp, none}}, {1, 2}, {1, 2, 1, 2}},
      {"shift down extends", {2, 2}, {{Qt::Key_Down, shift}}, {2, 2}, {2, 2, 3, 2}},
      {"shift extends both ways",
       {4, 4},
       {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Up, shift}, {Qt::Key_Up, shift}},
       {4, 4},
       {2, 4, 4, 6}},
      {"shift end", {3, 3}, {{Qt::Key_End, shift}}, {3, 3}, {3, 3, 3, 7}},
      {"ctrl a selects all", {5, 5}, {{Qt::Key_A, ctrl}}, {1, 1}, {1, 1, 29, 7}},
      {"a move drops the selection",
       {2, 2},
       {{Qt::Key_Down, shift}, {Qt::Key_Right, none}},
       {2, 3},
       {2, 3, 2, 3}},
      {"into a merge lands on its corner",
       {1, 4},
       {{Qt::Key_Down, none}},
       {2, 3},
       {2, 3, 2, 3},
       true},
      {"out of a merge leaves from its far edge",
       {2, 3},
       {{Qt::Key_Right, none}},
       {2, 5},
       {2, 5, 2, 5},
       true},
      {"down out of a merge", {2, 3}, {{Qt::Key_Down, none}}, {4, 3}, {4, 3, 4, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (!model.merges().empty())
      model.split_cell(model.merges()[0].first_row, model.merges()[0].first_column);
    // Comes after the splitting, so the merge exists for just the cases that ask for it.
    if (c.merge) model.merge_cells(2, 3, 3, 4);
    model.set_cursor(c.from.row, c.from.column);
    view->setFocus();
    // The keys go in one after another, so a case can build up a selection and then drop it.
    for (const auto& [key, modifiers] : c.keys) QTest::keyClick(view.get(), key, modifiers);
    EXPECT_EQ(cursor(), c.cursor);
    EXPECT_EQ(selection(), c.selection);
  }
}

TEST_F(GridViewTest, KeyMovesReportCellsAndScrollIntoView) {
  QSignalSpy changed(view.get(), &GridView::current_cell_changed);
  model.set_cursor(1, 1);
  QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
  // One report comes from set_cursor above and one from the key.
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.last(), (QList<QVariant>{29, 7}));
  // Row 29 starts out below the visible part, so the key must have scrolled the view.
  EXPECT_TRUE(view->viewport()->rect().contains(view->cell_rect(29, 7)));
  // Extending the selection keeps the cursor, so nothing is reported.
  QTest::keyClick(view.get(), Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(changed.count(), 2);
  // A grid without a cursor gets one on its first movable cell.
  model.clear_cursor();
  QTest::keyClick(view.get(), Qt::Key_Down);
  // The first key just places the cursor. It does not also move down, which would give (2, 1).
  EXPECT_EQ(cursor(), (GridCell{1, 1}));
}

TEST_F(GridViewTest, CursorChangesFromCodeAreReported) {
  QSignalSpy changed(view.get(), &GridView::current_cell_changed);
  model.set_cursor(5, 5);
  model.set_selection(5, 5, 6, 6);
  model.clear_cursor();
  // Three calls give two reports: set_selection leaves the cursor on (5, 5). Clearing the cursor
  // counts as a change and is reported as -1, -1.
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[0], (QList<QVariant>{5, 5}));
  EXPECT_EQ(changed[1], (QList<QVariant>{-1, -1}));
}

}  // namespace
}  // namespace vn
