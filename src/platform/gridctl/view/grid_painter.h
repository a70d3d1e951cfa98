// Draws a block of grid cells with their formats, merges and grid lines. Shared by the view and
// printing, so the printed page looks like the screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QStaticText>
#include <cstdint>

#include "platform/gridctl/grid_model.h"

class QPainter;

namespace vn {

class GridGeometry;

// 0x00BBGGRR to a colour.
QColor grid_colour(std::int32_t bgr);
// The font a cell of this size and style is drawn with: sizes are points at 96 dots per inch,
// given as a pixel size so that a scaled printer painter draws them to the same scale.
QFont grid_font(const QFont& base, int size, int style);

// One rectangular block of rows and columns placed on the device: cell (r, c) has its top-left
// corner at (column_left(c) + dx, row_top(r) + dy); everything is clipped to `clip`.
struct GridPane {
  int first_row = 0;
  int last_row = -1;
  int first_column = 0;
  int last_column = -1;
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  QRect clip;
  bool empty() const {
    return first_row > last_row || first_column > last_column || clip.isEmpty();
  }
};

// The device rectangle of a cell range in a pane, its coordinates kept within int range.
QRect pane_rect(const GridGeometry& geometry, const GridPane& pane, const CellRange& range);

// Laid-out cell texts kept between paints, so a scroll step lays out only the rows it brings in.
class GridTextCache {
 public:
  const QStaticText& get(qint64 font_key, const QFont& font, const QString& text);
  void clear() { texts_.clear(); }

 private:
  static constexpr int kLimit = 8192;
  QHash<QPair<qint64, QString>, QStaticText> texts_;
};

class GridPainter {
 public:
  GridPainter(const GridModel& model, const GridGeometry& geometry, QPainter& painter,
              const QFont& base_font);

  // Shade the selected range and frame the cursor cell (the view does; printing does not).
  void set_marks(const CellRange& selection, int cursor_row, int cursor_column,
                 const QColor& highlight);

  // Texts that fit go through the cache (the view keeps one; printing does without).
  void set_text_cache(GridTextCache* cache) { cache_ = cache; }

  void paint(const GridPane& pane);

 private:
  struct Font {
    QFont font;
    QFontMetrics metrics;
    qint64 key;
  };
  // covered_right: whatever the text paints right of the cell is painted over afterwards (by the
  // next cell or the pane's clip), so the text needs neither measuring nor clipping.
  void paint_cell(const QRect& rect, int row, int column, bool covered_right);
  void paint_text(const QRect& inner, bool centred, bool covered_right, const QString& text,
                  const Font& font);
  const Font& font_for(int size, int style);

  const GridModel& model_;
  const GridGeometry& geometry_;
  QPainter& painter_;
  QFont base_font_;
  QHash<qint64, Font> fonts_;
  GridTextCache* cache_ = nullptr;
  QRect clip_;  // of the pane being painted
  QColor line_colour_;
  int line_width_ = 0;
  bool marks_ = false;
  CellRange selection_;
  int cursor_row_ = -1;
  int cursor_column_ = -1;
  QColor highlight_;
};

}  // namespace vn
