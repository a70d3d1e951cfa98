/*
 * Shows a grid model in a scrolling widget and turns mouse, keyboard and input method events into
 * cursor moves, selections, size changes and text edits. Input goes to the model, whose
 * notifications come back to mark the layout stale or ask for a repaint. The layout is rebuilt on
 * demand by ensure_layout(), and panes() derives from it the four areas that painting, hit testing
 * and editor placement share. Scroll bars count rows and columns, not pixels. A single line editor
 * is reused for the edits, and edit_row_ tells whether one is open.
 */
#include "platform/gridctl/view/grid_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "platform/gridctl/view/grid_painter.h"

namespace vn {

namespace {

constexpr int kCorner = 0;
constexpr int kTitleRow = 1;
constexpr int kTitleColumn = 2;
constexpr int kBody = 3;
constexpr int kHighlightAlpha = 70;
// How far from a title border the mouse still takes hold of it.
constexpr int kBorderGrip = 3;

// The item of the pane whose far edge (`edge(i + 1) + offset`) lies nearest `at`, within the
// grip; -1 when none. Of items that end on the same edge (those of size 0 after the first), the
// pointer's side decides: left of (above) the edge the first, on or past it the last, so an item
// dragged down to nothing can be pulled out again.
template <typename Edge>
int item_ending_near(int at, int first, int last, std::int64_t offset, Edge edge) {
  // Starting one past the grip lets a border exactly 3 pixels away count. With edges at 50, 100
  // and 100, pointer 99 picks the second item and pointer 100 the third, which has size 0. The
  // early break relies on edges never decreasing.
  int best = -1;
  std::int64_t best_distance = kBorderGrip + 1;
  for (int i = first; i <= last; ++i) {
    const std::int64_t end = edge(i + 1) + offset;
    if (end < at - kBorderGrip) continue;
    if (end > at + kBorderGrip) break;
    const std::int64_t distance = end > at ? end - at : at - end;
    if (distance < best_distance || (distance == best_distance && at >= end)) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// Keep this list in step with the switch in move_by_key(): keyPressEvent() consumes whatever is
// accepted here, so a key known only to this list would do nothing.
bool is_move_key(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return true;
    default:
      return false;
  }
}

}  // namespace

GridView::GridView(QWidget* parent) : GridView(nullptr, parent) {}

// Without a model the view makes and owns one; a model passed in must outlive the view, whose
// destructor still calls it. model_ reads owned_model_, so owned_model_ has to be declared first.
GridView::GridView(GridModel* model, QWidget* parent)
    : QAbstractScrollArea(parent),
      owned_model_(model ? nullptr : std::make_unique<GridModel>()),
      model_(model ? model : owned_model_.get()) {
  setFocusPolicy(Qt::StrongFocus);
  // Needed for composed input to reach inputMethodEvent() while no editor is open.
  setAttribute(Qt::WA_InputMethodEnabled, true);
  // Brings move events without a pressed button, which the resize pointer over title borders
  // depends on.
  viewport()->setMouseTracking(true);
  // Remembered before selection_changed() runs, so that its cursor check finds no difference and
  // emits no signal during construction.
  last_cursor_row_ = model_->cursor_row();
  last_cursor_column_ = model_->cursor_column();
  selection_changed();
  model_->add_observer(this);
}

GridView::~GridView() { model_->remove_observer(this); }

// Switching to read-only discards the text of an open edit instead of storing it.
void GridView::set_read_only(bool read_only) {
  read_only_ = read_only;
  if (read_only_) cancel_edit();
}

void GridView::set_fixed_cells_editable(bool editable) {
  fixed_editable_ = editable;
  repaint_later();
}

// --- layout ------------------------------------------------------------------

void GridView::ensure_layout() const {
  if (layout_dirty_) const_cast<GridView*>(this)->relayout();
}

// The flag is cleared first because setting scroll ranges can call back into scrollContentsBy() or
// resizeEvent(), which reach ensure_layout() and would start another layout. Geometry comes next,
// as the scroll bars and the editor are computed from it.
void GridView::relayout() {
  layout_dirty_ = false;
  geometry_.rebuild(*model_);
  update_scroll_bars();
  if (editing()) place_editor();
}

// Pixels left for scrolling rows below the fixed ones; 0 when the titles fill the viewport.
int GridView::body_height() const {
  return std::max<std::int64_t>(0, viewport()->height() - geometry_.row_top(model_->fixed_rows()));
}

int GridView::body_width() const {
  return std::max<std::int64_t>(
      0, viewport()->width() - geometry_.column_left(model_->fixed_columns()));
}

// A scroll value is the number of rows skipped after the fixed ones. Take ten rows of 20 pixels,
// the first fixed, in a viewport of 100: the body has 80, the first row starting at or after 200 -
// 80 = 120 is row 6, and the maximum is 5.
void GridView::update_scroll_bars() {
  const int rows = model_->rows();
  const int columns = model_->columns();
  const int fr = std::min(model_->fixed_rows(), rows);
  const int fc = std::min(model_->fixed_columns(), columns);
  // The scroll range ends where the last row (column) just fits.
  int max_row = 0;
  if (rows > fr) {
    const int avail = body_height();
    const int last = avail > 0 ? geometry_.first_row_from(geometry_.height() - avail) : rows - 1;
    // A last row taller than the body makes first_row_from() return the row count; the clamp
    // brings that back to the last row.
    max_row = std::clamp(last, fr, rows - 1) - fr;
  }
  int max_column = 0;
  if (columns > fc) {
    const int avail = body_width();
    const int last =
        avail > 0 ? geometry_.first_column_from(geometry_.width() - avail) : columns - 1;
    max_column = std::clamp(last, fc, columns - 1) - fc;
  }
  const int row_step = std::max(1, model_->default_row_height());
  verticalScrollBar()->setRange(0, max_row);
  // The page step is estimated from the default row height, so rows with other heights make a page
  // cover more or less than the view. move_by_key() uses the same number for Page Up and Page
  // Down.
  verticalScrollBar()->setPageStep(std::max(1, body_height() / row_step));
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setRange(0, max_column);
  horizontalScrollBar()->setPageStep(std::max(1, body_width() / kGridDefaultColumnWidth));
  horizontalScrollBar()->setSingleStep(1);
}

// The first scrolling row in view. When the fixed rows take up the whole grid this equals the row
// count, and callers must not read it as an existing row.
int GridView::top_row() const {
  ensure_layout();
  const int fr = std::min(model_->fixed_rows(), model_->rows());
  return std::min(fr + verticalScrollBar()->value(), std::max(fr, model_->rows() - 1));
}

int GridView::left_column() const {
  ensure_layout();
  const int fc = std::min(model_->fixed_columns(), model_->columns());
  return std::min(fc + horizontalScrollBar()->value(), std::max(fc, model_->columns() - 1));
}

// Splits the viewport into corner, title row, title column and body. Pane ranges are inclusive,
// and a last index of -1 marks a part with nothing to show, which makes GridPane::empty() true.
void GridView::panes(GridPane out[4]) const {
  ensure_layout();
  const int width = viewport()->width();
  const int height = viewport()->height();
  const int rows = model_->rows();
  const int columns = model_->columns();
  const int fr = std::min(model_->fixed_rows(), rows);
  const int fc = std::min(model_->fixed_columns(), columns);
  const std::int64_t fixed_h = geometry_.row_top(fr);
  const std::int64_t fixed_w = geometry_.column_left(fc);
  const int fh = static_cast<int>(std::min<std::int64_t>(height, fixed_h));
  const int fw = static_cast<int>(std::min<std::int64_t>(width, fixed_w));
  const int tr = top_row();
  const int lc = left_column();
  int last_row = -1;
  if (rows > fr && height > fh) {
    // Looks up the last visible pixel of the body. With row 6 starting at 120 and 80 pixels of
    // room that is 199. A result of -1 means the grid ends before the viewport does, so the last
    // row is taken.
    last_row = geometry_.row_at(geometry_.row_top(tr) + (height - fh) - 1);
    if (last_row < 0) last_row = rows - 1;
  }
  int last_column = -1;
  if (columns > fc && width > fw) {
    last_column = geometry_.column_at(geometry_.column_left(lc) + (width - fw) - 1);
    if (last_column < 0) last_column = columns - 1;
  }
  // These offsets put the first scrolled column and row right after the fixed ones. With 20 pixels
  // of titles and a top row starting at 120, dy is -100.
  const std::int64_t dx = fixed_w - geometry_.column_left(lc);
  const std::int64_t dy = fixed_h - geometry_.row_top(tr);
  out[kCorner] = {0, fr - 1, 0, fc - 1, 0, 0, QRect(0, 0, fw, fh)};
  out[kTitleRow] = {0, fr - 1, lc, last_column, dx, 0, QRect(fw, 0, width - fw, fh)};
  out[kTitleColumn] = {tr, last_row, 0, fc - 1, 0, dy, QRect(0, fh, fw, height - fh)};
  out[kBody] = {tr, last_row, lc, last_column, dx, dy, QRect(fw, fh, width - fw, height - fh)};
}

// Gives the rectangle of the whole merge when the cell belongs to one, placed by the pane of its
// first cell. An invalid range gives an empty rectangle.
QRect GridView::cell_rect(int row, int column) const {
  const CellRange m = model_->merged_range(row, column);
  if (!m.valid()) return {};
  GridPane p[4];
  panes(p);
  const bool title_row = m.first_row < model_->fixed_rows();
  const bool title_column = m.first_column < model_->fixed_columns();
  GridPane pane =
      p[title_row ? (title_column ? kCorner : kTitleRow) : (title_column ? kTitleColumn : kBody)];
  // A scrolled-away cell still gets its place relative to the visible ones.
  pane.clip = viewport()->rect();
  return pane_rect(geometry_, pane, m);
}

// Subtracting the pane's offset turns a viewport point into a grid position: with dy -100, y 30
// becomes 130. The answer is the cell under the point even inside a merge; callers recognise a
// miss by negative numbers.
GridCell GridView::cell_at(const QPoint& point) const {
  GridPane p[4];
  panes(p);
  for (const GridPane& pane : p) {
    if (pane.empty() || !pane.clip.contains(point)) continue;
    const int row = geometry_.row_at(point.y() - pane.dy);
    const int column = geometry_.column_at(point.x() - pane.dx);
    if (row < pane.first_row || row > pane.last_row || column < pane.first_column ||
        column > pane.last_column)
      return {};
    return {row, column};
  }
  return {};
}

// Scrolls no further than needed, and each axis on its own, so passing -1 leaves that axis alone.
// Fixed rows and columns are in no need of scrolling.
void GridView::scroll_to_cell(int row, int column) {
  ensure_layout();
  const int fr = model_->fixed_rows();
  const int fc = model_->fixed_columns();
  if (row >= fr && row < model_->rows()) {
    const int tr = top_row();
    const int avail = body_height();
    if (row < tr) {
      verticalScrollBar()->setValue(row - fr);
    } else if (geometry_.row_top(row + 1) - geometry_.row_top(tr) > avail) {
      // Finds the first top row that still leaves the target's bottom in view. With a body of 80
      // and a bottom at 140, that is the first row starting at or after 60. Clamping to the target
      // makes a row taller than the body show from its top.
      const int t = geometry_.first_row_from(geometry_.row_top(row + 1) - avail);
      verticalScrollBar()->setValue(std::clamp(t, fr, row) - fr);
    }
  }
  if (column >= fc && column < model_->columns()) {
    const int lc = left_column();
    const int avail = body_width();
    if (column < lc) {
      horizontalScrollBar()->setValue(column - fc);
    } else if (geometry_.column_left(column + 1) - geometry_.column_left(lc) > avail) {
      const int t = geometry_.first_column_from(geometry_.column_left(column + 1) - avail);
      horizontalScrollBar()->setValue(std::clamp(t, fc, column) - fc);
    }
  }
}

// --- painting ----------------------------------------------------------------

void GridView::paintEvent(QPaintEvent*) {
  // Cleared before drawing, so a change arriving from here on can ask for a new paint.
  update_pending_ = false;
  GridPane p[4];
  // Must come before the painter is used, since it may rebuild the geometry that GridPainter
  // reads.
  panes(p);
  QPainter painter(viewport());
  GridPainter grid(*model_, geometry_, painter, font());
  grid.set_text_cache(&texts_);
  QColor highlight = palette().color(QPalette::Highlight);
  highlight.setAlpha(kHighlightAlpha);
  grid.set_marks(model_->selection(), model_->cursor_row(), model_->cursor_column(), highlight);
  for (const GridPane& pane : p) grid.paint(pane);
}

// Joins a burst of changes into one update request. The flag stays set until paintEvent() or
// showEvent() clears it.
void GridView::repaint_later() {
  if (update_pending_) return;
  update_pending_ = true;
  viewport()->update();
}

// Ranges and page steps depend on the viewport size, so they are recomputed even when the geometry
// itself is current.
void GridView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  ensure_layout();
  update_scroll_bars();
  if (editing()) place_editor();
}

// An update requested while hidden never leads to a paint, so the flag could stay set and block
// later requests. Showing the widget paints it anyway.
void GridView::showEvent(QShowEvent* event) {
  update_pending_ = false;
  QAbstractScrollArea::showEvent(event);
}

void GridView::changeEvent(QEvent* event) {
  // Cached texts were laid out in the old font.
  if (event->type() == QEvent::FontChange) texts_.clear();
  QAbstractScrollArea::changeEvent(event);
}

// The editor is a child of the viewport and doesn't follow the cells by itself, so it is placed
// again after a scroll.
void GridView::scrollContentsBy(int, int) {
  if (editing()) place_editor();
  repaint_later();
}

// --- model notifications -------------------------------------------------------

void GridView::cells_changed(const CellRange&) { repaint_later(); }

// Only marks the layout stale, so a series of changes costs one rebuild. The queued call brings
// the scroll bars up to date even if no paint follows; if something needs the layout earlier, the
// queued call finds nothing left to do.
void GridView::structure_changed() {
  // Row and column numbers may have moved under the editor.
  cancel_edit();
  layout_dirty_ = true;
  if (!layout_queued_) {
    layout_queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          layout_queued_ = false;
          ensure_layout();
        },
        Qt::QueuedConnection);
  }
  // Checked here as well, since a change of structure can leave the cursor at other row and column
  // numbers.
  check_cursor();
  repaint_later();
}

void GridView::appearance_changed() { repaint_later(); }

void GridView::selection_changed() {
  // The selection's free end is the corner opposite the cursor, whoever set it.
  const CellRange sel = model_->selection();
  const int row = model_->cursor_row();
  const int column = model_->cursor_column();
  if (sel.valid() && row >= 0 && column >= 0) {
    // With the cursor on row 5 and rows 2 to 5 selected, the free end is 2; with the cursor on row
    // 2 it is 5. Shift with a move key continues from this end.
    end_row_ = row == sel.first_row ? sel.last_row : sel.first_row;
    end_column_ = column == sel.first_column ? sel.last_column : sel.first_column;
  } else {
    end_row_ = row;
    end_column_ = column;
  }
  check_cursor();
  repaint_later();
}

void GridView::check_cursor() {
  const int row = model_->cursor_row();
  const int column = model_->cursor_column();
  if (row == last_cursor_row_ && column == last_cursor_column_) return;
  // Stored before the signal, so a slot that moves the cursor again is compared with the new
  // position and not the old one.
  last_cursor_row_ = row;
  last_cursor_column_ = column;
  emit current_cell_changed(row, column);
}

// --- cursor and selection ------------------------------------------------------

int GridView::min_row() const { return fixed_editable_ ? 0 : model_->fixed_rows(); }
int GridView::min_column() const { return fixed_editable_ ? 0 : model_->fixed_columns(); }

bool GridView::selectable(int row, int column) const {
  return row >= min_row() && column >= min_column() && row < model_->rows() &&
         column < model_->columns();
}

// Accepts targets outside the grid and clamps them, which lets key handling step past an edge
// freely. Extending leaves the cursor in place and moves the opposite corner; otherwise the cursor
// goes to the first cell of a merge.
void GridView::move_to(int row, int column, bool extend) {
  // With no selectable cell the clamps below would get a lower bound above the upper one.
  if (min_row() >= model_->rows() || min_column() >= model_->columns()) return;
  row = std::clamp(row, min_row(), model_->rows() - 1);
  column = std::clamp(column, min_column(), model_->columns() - 1);
  const int cursor_row = model_->cursor_row();
  const int cursor_column = model_->cursor_column();
  if (extend && cursor_row >= 0 && cursor_column >= 0) {
    model_->set_selection(cursor_row, cursor_column, row, column);
    // Written after set_selection(), so the requested target stays the free end even if a
    // notification during that call derived another.
    end_row_ = row;
    end_column_ = column;
  } else {
    const CellRange m = model_->merged_range(row, column);
    model_->set_cursor(m.first_row, m.first_column);
  }
  scroll_to_cell(row, column);
}

// Selects full columns, full rows or, for other drag kinds, the whole body; fixed cells stay out.
// With the cursor in column 2, extending to column 5 selects 2 to 5 and keeps the cursor.
void GridView::select_whole(Drag drag, int row, int column, bool extend) {
  const int rows = model_->rows();
  const int columns = model_->columns();
  const int fr = model_->fixed_rows();
  const int fc = model_->fixed_columns();
  // Returns before the batch opens, so begin_batch() and end_batch() stay paired.
  if (fr >= rows || fc >= columns) return;
  const int cursor_row = model_->cursor_row();
  const int cursor_column = model_->cursor_column();
  const bool keep = extend && cursor_row >= 0 && cursor_column >= 0;
  model_->begin_batch();
  if (drag == Drag::kColumns) {
    column = std::clamp(column, fc, columns - 1);
    if (!keep) model_->set_cursor(fr, column);
    model_->set_selection(fr, keep ? cursor_column : column, rows - 1, column);
  } else if (drag == Drag::kRows) {
    row = std::clamp(row, fr, rows - 1);
    if (!keep) model_->set_cursor(row, fc);
    model_->set_selection(keep ? cursor_row : row, fc, row, columns - 1);
  } else {
    model_->set_cursor(fr, fc);
    model_->set_selection(fr, fc, rows - 1, columns - 1);
  }
  model_->end_batch();
  // Only the dragged axis scrolls; -1 keeps the other where it is.
  scroll_to_cell(drag == Drag::kRows ? row : -1, drag == Drag::kColumns ? column : -1);
}

// Scrolls at most one step per axis for a move event, then looks up the cell again, so the row or
// column just brought into view joins the selection.
void GridView::drag_to(const QPoint& point) {
  GridPane p[4];
  panes(p);
  const QRect body = p[kBody].clip;
  if (body.isEmpty()) return;
  // Past an edge the grid scrolls one step and the selection follows to the edge.
  if (point.y() > body.bottom()) verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
  // While whole columns are dragged the pointer normally rests in the title row, above the body,
  // so that must not scroll the rows.
  if (point.y() < body.top() && drag_ != Drag::kColumns)
    verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
  if (point.x() > body.right()) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 1);
  if (point.x() < body.left() && drag_ != Drag::kRows)
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 1);
  const QPoint inside(std::clamp(point.x(), body.left(), body.right()),
                      std::clamp(point.y(), body.top(), body.bottom()));
  GridCell cell = cell_at(inside);
  if (cell.row < 0) cell.row = model_->rows() - 1;
  if (cell.column < 0) cell.column = model_->columns() - 1;
  if (drag_ == Drag::kCells)
    move_to(cell.row, cell.column, true);
  else
    select_whole(drag_, cell.row, cell.column, true);
}

GridView::Border GridView::border_at(const QPoint& point) const {
  // The title editor keeps its columns over the grid's own.
  if (fixed_editable_) return {};
  GridPane p[4];
  panes(p);
  const int x = point.x();
  const int y = point.y();
  const auto column_edge = [this](int c) { return geometry_.column_left(c); };
  const auto row_edge = [this](int r) { return geometry_.row_top(r); };
  // The corner's clip spans the fixed rows' height and the fixed columns' width.
  const int fixed_h = p[kCorner].clip.height();
  const int fixed_w = p[kCorner].clip.width();
  if (y >= 0 && y < fixed_h) {
    // The scrolling pane is asked before the corner, so where both have an edge in reach at their
    // join, the scrolling column is taken.
    for (const int pane : {kTitleRow, kCorner}) {
      const GridPane& q = p[pane];
      const int column = item_ending_near(x, q.first_column, q.last_column, q.dx, column_edge);
      if (column >= 0) return {Drag::kColumnWidth, column};
    }
  }
  if (x >= 0 && x < fixed_w) {
    for (const int pane : {kTitleColumn, kCorner}) {
      const GridPane& q = p[pane];
      const int row = item_ending_near(y, q.first_row, q.last_row, q.dy, row_edge);
      if (row >= 0) return {Drag::kRowHeight, row};
    }
  }
  return {};
}

// Works from the size and point at the press instead of adding up moves, so after being held at a
// limit the border meets the pointer again. Starting at 80, a move of 30 pixels gives 110.
void GridView::resize_to(const QPoint& point) {
  const bool columns = drag_ == Drag::kColumnWidth;
  const int moved = columns ? point.x() - resize_origin_.x() : point.y() - resize_origin_.y();
  const int size = std::clamp(resize_start_size_ + moved, kGridDraggedMinimum, kGridMaxExtent);
  // An unchanged size is not sent to the model, which spares needless change notifications.
  if (columns && size != model_->column_width(resize_index_))
    model_->set_column_width(resize_index_, size);
  else if (!columns && size != model_->row_height(resize_index_))
    model_->set_row_height(resize_index_, size);
}

// The open edit is committed first, before the click can move the cursor, and the cell is looked
// up only afterwards because storing the text may change the layout. The signal also goes out for
// a click outside the cells, with negative numbers.
void GridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  commit_edit();
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  const GridCell cell = cell_at(at);
  emit left_button_down(cell.row, cell.column);
  // A title border takes the drag before the title under it would select.
  if (const Border border = border_at(at); border.drag != Drag::kNone) {
    drag_ = border.drag;
    resize_index_ = border.index;
    resize_origin_ = at;
    resize_start_size_ = drag_ == Drag::kColumnWidth ? model_->column_width(border.index)
                                                     : model_->row_height(border.index);
    return;
  }
  if (cell.row < 0 || cell.column < 0) return;
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool title_row = cell.row < model_->fixed_rows() && !fixed_editable_;
  const bool title_column = cell.column < model_->fixed_columns() && !fixed_editable_;
  // A click on the corner selects the whole body and starts no drag.
  if (title_row && title_column) {
    drag_ = Drag::kNone;
    select_whole(Drag::kNone, cell.row, cell.column, false);
  } else if (title_row) {
    drag_ = Drag::kColumns;
    select_whole(drag_, cell.row, cell.column, extend);
  } else if (title_column) {
    drag_ = Drag::kRows;
    select_whole(drag_, cell.row, cell.column, extend);
  } else {
    drag_ = Drag::kCells;
    move_to(cell.row, cell.column, extend);
  }
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!(event->buttons() & Qt::LeftButton) || drag_ == Drag::kNone) {
    // Hovering: the pointer shows where a title border can be taken.
    const Drag border = border_at(at).drag;
    if (border == Drag::kColumnWidth)
      viewport()->setCursor(Qt::SplitHCursor);
    else if (border == Drag::kRowHeight)
      viewport()->setCursor(Qt::SplitVCursor);
    else
      viewport()->unsetCursor();
    return;
  }
  // Reached only with the left button held and a drag begun by the press; the pointer shape is
  // left as it was.
  if (drag_ == Drag::kColumnWidth || drag_ == Drag::kRowHeight)
    resize_to(at);
  else
    drag_to(at);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  drag_ = Drag::kNone;
  event->accept();
}

// Qt sends this event in place of the second press, so the cursor is set here again before the
// edit opens. Titles and misses are turned away by selectable().
void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const GridCell cell = cell_at(event->position().toPoint());
  if (!selectable(cell.row, cell.column)) return;
  move_to(cell.row, cell.column, false);
  begin_edit();
}

// Refusing focus changes lets Tab and Backtab arrive in keyPressEvent() as cursor moves.
bool GridView::focusNextPrevChild(bool) { return false; }

void GridView::move_by_key(int key, Qt::KeyboardModifiers modifiers) {
  const int cursor_row = model_->cursor_row();
  const int cursor_column = model_->cursor_column();
  // Without a cursor, the first move key only puts it on the first selectable cell.
  if (cursor_row < 0 || cursor_column < 0) {
    move_to(min_row(), min_column(), false);
    return;
  }
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool extend = (modifiers & Qt::ShiftModifier) && key != Qt::Key_Tab &&
                      key != Qt::Key_Backtab && key != Qt::Key_Return && key != Qt::Key_Enter;
  // Extending steps from the free end of the selection, plain moves from the cursor. Tab and Enter
  // never extend, even with Shift.
  const int from_row = extend ? end_row_ : cursor_row;
  const int from_column = extend ? end_column_ : cursor_column;
  // Stepping off a merged cell leaves from its far edge.
  const CellRange m = extend ? CellRange{from_row, from_column, from_row, from_column}
                             : model_->merged_range(from_row, from_column);
  int row = from_row;
  int column = from_column;
  const int page = std::max(1, verticalScrollBar()->pageStep());
  switch (key) {
    case Qt::Key_Up:
      // For a merge over rows 2 to 4, Up aims at row 1 and Down at row 5; stepping by one from the
      // cursor would land in the same merge again.
      row = m.first_row - 1;
      break;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      row = m.last_row + 1;
      break;
    case Qt::Key_Left:
    case Qt::Key_Backtab:
      column = m.first_column - 1;
      break;
    case Qt::Key_Right:
    case Qt::Key_Tab:
      column = (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier)) ? m.first_column - 1
                                                                       : m.last_column + 1;
      break;
    case Qt::Key_Home:
      column = min_column();
      if (ctrl) row = min_row();
      break;
    case Qt::Key_End:
      column = model_->columns() - 1;
      if (ctrl) row = model_->rows() - 1;
      break;
    case Qt::Key_PageUp:
      row = from_row - page;
      break;
    case Qt::Key_PageDown:
      row = from_row + page;
      break;
    default:
      return;
  }
  move_to(row, column, extend);
}

// Editing keys and moves are tried before text, so Tab or Enter can't start an edit. Typed text
// replaces the cell's content, and a key that opens no edit goes on to the base class.
void GridView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_F2) {
    begin_edit();
    return;
  }
  if (is_move_key(key)) {
    move_by_key(key, event->modifiers());
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    select_whole(Drag::kNone, 0, 0, false);
    return;
  }
  const QString text = event->text();
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  // isPrint() keeps control characters, such as the one Backspace delivers, from opening the
  // editor.
  if (!command && !text.isEmpty() && text.at(0).isPrint()) {
    if (start_edit(&text)) return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void GridView::inputMethodEvent(QInputMethodEvent* event) {
  // Composed (Chinese) input starts an edit like typing does and goes on in the editor.
  if (!editing() && (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) {
    // An empty text clears the editor first; the same event is then passed on, so the beginning of
    // the composition is not lost.
    const QString empty;
    if (start_edit(&empty)) {
      QCoreApplication::sendEvent(editor_, event);
      return;
    }
  }
  QAbstractScrollArea::inputMethodEvent(event);
}

// --- editing -------------------------------------------------------------------

bool GridView::editing() const { return editor_ && edit_row_ >= 0; }

bool GridView::begin_edit() { return start_edit(nullptr); }

// A null initial text keeps the cell's content for editing; a given one replaces it, even when
// empty. Typing 7 on a cell holding 120 opens the editor with just 7. Returns false without side
// effects when the cell can't be edited or an edit is already open.
bool GridView::start_edit(const QString* initial) {
  if (read_only_ || editing()) return false;
  const int row = model_->cursor_row();
  const int column = model_->cursor_column();
  if (row < 0 || column < 0) return false;
  if (model_->is_fixed_cell(row, column) && !fixed_editable_) return false;
  const CellRange m = model_->merged_range(row, column);
  if (!m.valid()) return false;
  // Scrolled before the editor is placed, so it opens over a cell that is in view.
  scroll_to_cell(m.first_row, m.first_column);
  if (!editor_) {
    editor_ = new QLineEdit(viewport());
    editor_->setObjectName(QStringLiteral("grid_cell_editor"));
    editor_->setFrame(false);
    editor_->installEventFilter(this);
  }
  // Set before place_editor(), which takes its position from these fields. In a merge the first
  // cell is the one edited.
  edit_row_ = m.first_row;
  edit_column_ = m.first_column;
  editor_->setFont(grid_font(font(), model_->cell_font_size(edit_row_, edit_column_),
                             model_->cell_font_style(edit_row_, edit_column_)));
  editor_->setText(initial ? *initial
                           : QString::fromStdString(model_->cell_text(edit_row_, edit_column_)));
  // Puts the text cursor at the end with nothing selected, so the next character is added after
  // the first typed one.
  editor_->end(false);
  place_editor();
  editor_->show();
  editor_->setFocus(Qt::OtherFocusReason);
  return true;
}

// Leaves the grid lines at the right and bottom visible. The inset is at most half the cell, so a
// very small cell doesn't get a negative size.
void GridView::place_editor() {
  const int lw = std::max(0, model_->line_width());
  const QRect rect = cell_rect(edit_row_, edit_column_);
  editor_->setGeometry(
      rect.adjusted(0, 0, -std::min(lw, rect.width() / 2), -std::min(lw, rect.height() / 2)));
}

// Position and texts are copied first because cancel_edit() resets the fields. The edit is closed
// before the model changes, so notifications or focus changes that follow find nothing open to
// commit twice. The signal is sent even when the text stayed the same.
void GridView::commit_edit() {
  if (!editing() || closing_editor_) return;
  const int row = edit_row_;
  const int column = edit_column_;
  const std::string text = editor_->text().toStdString();
  const QString old_text = QString::fromStdString(model_->cell_text(row, column));
  cancel_edit();
  model_->set_cell_text(row, column, text);
  emit cell_edited(row, column, old_text);
}

void GridView::cancel_edit() {
  if (!editing() || closing_editor_) return;
  closing_editor_ = true;
  const bool had_focus = editor_->hasFocus();
  // Reset before hide(), because hiding a focused editor sends it a focus-out event, and
  // eventFilter() would otherwise commit the text being discarded.
  edit_row_ = edit_column_ = -1;
  editor_->hide();
  // The view takes focus only if the editor had it, so an edit that ended by moving to another
  // widget doesn't pull focus back.
  if (had_focus) setFocus(Qt::OtherFocusReason);
  closing_editor_ = false;
  repaint_later();
}

// Sees the editor's events before the editor does. Keys answered with true end there; others, such
// as Left and Right, go on to move within the text. Enter stores the text and leaves the cursor on
// the cell.
bool GridView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != editor_ || !editing()) return QAbstractScrollArea::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    auto* key_event = static_cast<QKeyEvent*>(event);
    const int key = key_event->key();
    switch (key) {
      case Qt::Key_Escape:
        cancel_edit();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        commit_edit();
        return true;
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Up:
      case Qt::Key_Down:
        commit_edit();
        // Shift is removed so that leaving the editor with an arrow key moves the cursor instead
        // of extending the selection; Backtab still goes left because it is a key of its own.
        move_by_key(key, key_event->modifiers() & ~Qt::ShiftModifier);
        return true;
      default:
        break;
    }
  } else if (event->type() == QEvent::FocusOut) {
    // A popup (the editor's own menu, an input method window) keeps the edit open.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) commit_edit();
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace vn
