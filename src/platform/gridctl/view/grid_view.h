// The grid control's window: draws a GridModel, moves its cursor and selection by mouse and
// keyboard and edits a cell in place. The model keeps the cursor and selection, so window-free
// code reads them there; the view only keeps the moving end of a selection being extended.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <memory>

#include "platform/gridctl/grid_model.h"
#include "platform/gridctl/view/grid_geometry.h"
#include "platform/gridctl/view/grid_painter.h"

class QLineEdit;

namespace vn {

// The narrowest a column, and the lowest a row, that the mouse makes: one dragged down to nothing
// would leave its border on its neighbour's, and the next drag there would take the neighbour.
constexpr int kGridDraggedMinimum = 4;

struct GridCell {
  int row = -1;
  int column = -1;
  bool operator==(const GridCell&) const = default;
};

class GridView : public QAbstractScrollArea, private GridObserver {
  Q_OBJECT

 public:
  // A view with a model of its own, which lives as long as the view.
  explicit GridView(QWidget* parent = nullptr);
  // A view of someone else's model, which must outlive the view (null: a model of its own).
  explicit GridView(GridModel* model, QWidget* parent = nullptr);
  ~GridView() override;

  GridModel* model() const { return model_; }

  // A read-only view moves its cursor but never edits.
  void set_read_only(bool read_only);
  bool read_only() const { return read_only_; }
  // Fixed title cells are normally only clicked to select their column or row; a title editor
  // (a one-row grid over the titles) lets the cursor onto them and edits them.
  void set_fixed_cells_editable(bool editable);
  bool fixed_cells_editable() const { return fixed_editable_; }

  // The cell's rectangle (its whole merge) in viewport coordinates; empty when it is outside the
  // grid. A scrolled-away cell gets a rectangle outside the viewport.
  QRect cell_rect(int row, int column) const;
  // The cell under a viewport point, -1 each when there is none.
  GridCell cell_at(const QPoint& point) const;
  // Scrolls so that the cell is fully shown where the viewport allows it.
  void scroll_to_cell(int row, int column);
  // The first scrolled (non-fixed) row and column shown.
  int top_row() const;
  int left_column() const;

  // In-place editing of the cursor cell. begin_edit refuses (false) in a read-only view, on a
  // fixed cell that may not be edited and without a cursor.
  bool begin_edit();
  bool editing() const;
  QLineEdit* editor() const { return editor_; }
  // Writes the editor's text into the model and emits cell_edited.
  void commit_edit();
  void cancel_edit();

 signals:
  // The cursor moved to another cell (-1, -1 when the grid lost its cursor).
  void current_cell_changed(int row, int column);
  // An in-place edit was committed; the model already holds the new text.
  void cell_edited(int row, int column, const QString& old_text);
  // The left mouse button went down over the cell (-1, -1 outside the cells).
  void left_button_down(int row, int column);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab moves the cursor, not the focus.
  bool focusNextPrevChild(bool next) override;

 private:
  enum class Drag { kNone, kCells, kRows, kColumns, kColumnWidth, kRowHeight };
  struct Border {
    Drag drag = Drag::kNone;  // kColumnWidth or kRowHeight; kNone: no border there
    int index = -1;           // the column or row that the border ends
  };

  // GridObserver
  void cells_changed(const CellRange& range) override;
  void structure_changed() override;
  void appearance_changed() override;
  void selection_changed() override;

  // Geometry and scroll bars follow the model lazily: a fill of many rows rebuilds them once.
  void ensure_layout() const;
  void relayout();
  void update_scroll_bars();
  void repaint_later();
  void check_cursor();

  int min_row() const;
  int min_column() const;
  bool selectable(int row, int column) const;
  // The panes of the viewport: corner, title row, title column, body.
  void panes(GridPane out[4]) const;
  int body_height() const;
  int body_width() const;

  // Puts the cursor on the cell (the anchor of its merge) or, with extend, moves the selection's
  // free end there; scrolls it into view.
  void move_to(int row, int column, bool extend);
  void select_whole(Drag drag, int row, int column, bool extend);
  void drag_to(const QPoint& point);
  // The border of the title row (a column's right edge) or of the title column (a row's bottom
  // edge) under the point, within a grip of a few pixels.
  Border border_at(const QPoint& point) const;
  void resize_to(const QPoint& point);
  void move_by_key(int key, Qt::KeyboardModifiers modifiers);
  bool start_edit(const QString* initial);
  void place_editor();

  std::unique_ptr<GridModel> owned_model_;
  GridModel* model_;
  mutable GridGeometry geometry_;
  GridTextCache texts_;
  mutable bool layout_dirty_ = true;
  bool layout_queued_ = false;
  bool update_pending_ = false;
  bool read_only_ = false;
  bool fixed_editable_ = false;

  int last_cursor_row_ = -1;
  int last_cursor_column_ = -1;
  int end_row_ = -1;  // the moving end of the selection
  int end_column_ = -1;
  Drag drag_ = Drag::kNone;
  // A border being dragged: its column or row, the size it had and where the drag began.
  int resize_index_ = -1;
  int resize_start_size_ = 0;
  QPoint resize_origin_;

  QLineEdit* editor_ = nullptr;
  int edit_row_ = -1;
  int edit_column_ = -1;
  bool closing_editor_ = false;
};

}  // namespace vn
