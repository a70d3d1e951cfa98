#include "platform/gridctl/view/grid_print.h"

#include <QApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <vector>

#include "platform/gridctl/grid_model.h"
#include "platform/gridctl/view/grid_geometry.h"
#include "platform/gridctl/view/grid_painter.h"

namespace vn {

namespace {

// Grid sizes are screen pixels at 96 dots per inch.
constexpr double kGridDpi = 96.0;

// An inclusive range; last below first means it is empty.
struct Band {
  int first = 0;
  int last = -1;
};

// Splits [first, count) into bands that fit `room` beside the fixed part; a single item too big
// for a page gets a band of its own and is cut at the page edge.
template <typename Edge>
std::vector<Band> bands(int first, int count, std::int64_t room, Edge edge) {
  std::vector<Band> out;
  if (first >= count) {
    // One empty band still counts as a page, so a grid with only fixed rows or columns prints its
    // titles.
    out.push_back({first, first - 1});
    return out;
  }
  int start = first;
  while (start < count) {
    // edge(end + 2) is the far edge of the item after end, the one being tried. With items of 20,
    // first 1, count 10 and room 50, two fit (40) and a third does not (60), giving 1-2, 3-4, 5-6,
    // 7-8 and 9-9. A band starts with one item untested, so the loop always moves on.
    int end = start;
    while (end + 1 < count && edge(end + 2) - edge(start) <= room) ++end;
    out.push_back({start, end});
    start = end + 1;
  }
  return out;
}

struct Layout {
  GridGeometry geometry;
  int fixed_rows = 0;
  int fixed_columns = 0;
  std::vector<Band> row_bands;
  std::vector<Band> column_bands;
};

// A cell that shows something on paper: a text or a format of its own, and not hidden in a merge.
bool shows_something(const GridModel& model, int row, int column) {
  if (model.cell_text(row, column).empty() && model.cell_format(row, column) == CellFormat{})
    return false;
  const CellRange m = model.merged_range(row, column);
  return m.first_row == row && m.first_column == column;
}

// The rows and columns worth paper: the fixed ones, then up to the last whose cells below and
// beside the titles show something; a printed merge counts whole. A title or row number alone
// keeps no column or row, which would only fill pages of their own. Without any such cell the
// titles are printed as far as they go.
void used_extent(const GridModel& model, int fixed_rows, int fixed_columns, int* rows,
                 int* columns) {
  const auto any_shown = [&](int first_row, int last_row, int first_column, int last_column) {
    for (int r = first_row; r <= last_row; ++r)
      for (int c = first_column; c <= last_column; ++c)
        if (shows_something(model, r, c)) return true;
    return false;
  };
  const int last_body_column = model.columns() - 1;
  int last_row = model.rows() - 1;
  while (last_row >= fixed_rows && !any_shown(last_row, last_row, fixed_columns, last_body_column))
    --last_row;
  // Judged by the body rows when there are any, else by the title rows.
  const int from_row = last_row >= fixed_rows ? fixed_rows : 0;
  int last_column = last_body_column;
  while (last_column >= fixed_columns && !any_shown(from_row, last_row, last_column, last_column))
    --last_column;
  // A merge reaching beyond may in turn bring further merges in.
  for (bool grown = true; grown;) {
    grown = false;
    for (const CellRange& m : model.merges()) {
      if (m.first_row > last_row || m.first_column > last_column) continue;
      if (m.last_row <= last_row && m.last_column <= last_column) continue;
      last_row = std::max(last_row, m.last_row);
      last_column = std::max(last_column, m.last_column);
      grown = true;
    }
  }
  *rows = last_row + 1;
  *columns = last_column + 1;
}

Layout lay_out(const GridModel& model, double page_width, double page_height) {
  Layout l;
  l.geometry.rebuild(model);
  l.fixed_rows = std::min(model.fixed_rows(), model.rows());
  l.fixed_columns = std::min(model.fixed_columns(), model.columns());
  int rows = 0;
  int columns = 0;
  used_extent(model, l.fixed_rows, l.fixed_columns, &rows, &columns);
  const GridGeometry& g = l.geometry;
  const auto room_h = static_cast<std::int64_t>(page_height) - g.row_top(l.fixed_rows);
  const auto room_w = static_cast<std::int64_t>(page_width) - g.column_left(l.fixed_columns);
  l.row_bands = bands(l.fixed_rows, rows, room_h, [&](int r) { return g.row_top(r); });
  l.column_bands = bands(l.fixed_columns, columns, room_w, [&](int c) { return g.column_left(c); });
  return l;
}

void paint_page(GridPainter& painter, const Layout& l, const Band& rows, const Band& columns,
                const QSize& page) {
  const GridGeometry& g = l.geometry;
  const std::int64_t fixed_h = g.row_top(l.fixed_rows);
  const std::int64_t fixed_w = g.column_left(l.fixed_columns);
  const int fh = static_cast<int>(std::min<std::int64_t>(fixed_h, page.height()));
  const int fw = static_cast<int>(std::min<std::int64_t>(fixed_w, page.width()));
  // Moves the band's first column to just right of the fixed ones: fixed width 60 and a band
  // starting at 300 give dx -240, so x 300 lands on 60.
  const std::int64_t dx = fixed_w - g.column_left(columns.first);
  const std::int64_t dy = fixed_h - g.row_top(rows.first);
  // The body ends with its last row and column, so a short last page shows no stray cells.
  const int body_w = static_cast<int>(std::min<std::int64_t>(
      page.width() - fw, g.column_left(columns.last + 1) - g.column_left(columns.first)));
  const int body_h = static_cast<int>(
      std::min<std::int64_t>(page.height() - fh, g.row_top(rows.last + 1) - g.row_top(rows.first)));
  // Corner, title row, title column and body. With no fixed rows or columns, or an empty band,
  // last is below first and paint skips that pane.
  const GridPane panes[] = {
      {0, l.fixed_rows - 1, 0, l.fixed_columns - 1, 0, 0, QRect(0, 0, fw, fh)},
      {0, l.fixed_rows - 1, columns.first, columns.last, dx, 0, QRect(fw, 0, body_w, fh)},
      {rows.first, rows.last, 0, l.fixed_columns - 1, 0, dy, QRect(0, fh, fw, body_h)},
      {rows.first, rows.last, columns.first, columns.last, dx, dy, QRect(fw, fh, body_w, body_h)},
  };
  for (const GridPane& pane : panes) painter.paint(pane);
}

// The printable area in grid pixels, and the painter scale that maps them onto the printer.
QSize page_size(const QPrinter& printer, double* scale) {
  *scale = printer.resolution() / kGridDpi;
  const QRect paint_rect = printer.pageLayout().paintRectPixels(printer.resolution());
  // At 300 dots per inch the scale is 3.125, so 2400 device pixels become 768 grid pixels.
  // Rounding down keeps the page inside the printable area.
  return QSize(static_cast<int>(paint_rect.width() / *scale),
               static_cast<int>(paint_rect.height() / *scale));
}

}  // namespace

int grid_page_count(const GridModel& model, const QPrinter& printer) {
  double scale = 1;
  const QSize page = page_size(printer, &scale);
  const Layout l = lay_out(model, page.width(), page.height());
  return static_cast<int>(l.row_bands.size() * l.column_bands.size());
}

void print_grid(const GridModel& model, QPrinter* printer) {
  if (!printer || !printer->isValid()) return;
  QPainter painter;
  if (!painter.begin(printer)) return;
  double scale = 1;
  const QSize page = page_size(*printer, &scale);
  // From here all coordinates are grid pixels, the unit in which the bands were computed.
  painter.scale(scale, scale);
  const Layout l = lay_out(model, page.width(), page.height());
  GridPainter grid(model, l.geometry, painter, QApplication::font());
  bool first = true;
  for (const Band& columns : l.column_bands) {
    for (const Band& rows : l.row_bands) {
      // The printer starts on its first page by itself, so a new one is asked for only between
      // pages. If that fails, the job ends with the pages already painted.
      if (!first && !printer->newPage()) {
        painter.end();
        return;
      }
      first = false;
      paint_page(grid, l, rows, columns, page);
    }
  }
  painter.end();
}

std::unique_ptr<QPrintPreviewDialog> make_print_preview(const GridModel& model, QWidget* owner) {
  auto dialog = std::make_unique<QPrintPreviewDialog>(owner);
  // The lambda holds the model by reference and may run many times while the dialog is open. The
  // dialog is also a child of owner, which deletes its children, so the returned pointer must go
  // before owner does.
  QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                   [&model](QPrinter* printer) { print_grid(model, printer); });
  return dialog;
}

void run_print_preview(const GridModel& model, QWidget* owner) {
  // The temporary pointer keeps the dialog alive until exec returns, then destroys it.
  make_print_preview(model, owner)->exec();
}

}  // namespace vn
