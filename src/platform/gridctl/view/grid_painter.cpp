/*
 * Turns panes of rows and columns into device rectangles and paints the cells in them, reading
 * contents and formats from the model and positions from the geometry. paint() clips to one pane,
 * draws plain cells row by row and then the merges, handing each rectangle to paint_cell(), which
 * layers background, selection shade, text, grid lines and cursor frame in that order. The
 * geometry must already match the model. Fonts are kept for the painter's lifetime, while laid-out
 * texts sit in a cache that the caller may supply.
 */
#include "platform/gridctl/view/grid_painter.h"

#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gridctl/view/grid_geometry.h"

namespace vn {

namespace {

// Far enough outside any device that a huge merged cell still draws as one.
constexpr std::int64_t kOutside = 1 << 24;
constexpr int kMaxPixelSize = 2000;
constexpr int kTextMargin = 3;

// Clamps before narrowing, so 64-bit grid positions can't overflow int; sums of the clamped values
// still fit for normal device sizes.
int to_device(std::int64_t v, int low, int high) {
  return static_cast<int>(
      std::clamp<std::int64_t>(v, std::int64_t{low} - kOutside, std::int64_t{high} + kOutside));
}

}  // namespace

// The key holds the font's size and style but not the base font, so the owner must clear the cache
// when that changes. Use the returned reference before the next call, which may clear or rehash
// the table.
const QStaticText& GridTextCache::get(qint64 font_key, const QFont& font, const QString& text) {
  const QPair<qint64, QString> key(font_key, text);
  auto it = texts_.find(key);
  if (it != texts_.end()) return it.value();
  // Dropping everything now and then is cheaper than keeping use order for a screenful.
  if (texts_.size() >= kLimit) texts_.clear();
  QStaticText st(text);
  st.setTextFormat(Qt::PlainText);
  st.setPerformanceHint(QStaticText::AggressiveCaching);
  st.prepare(QTransform(), font);
  return texts_.insert(key, st).value();
}

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor grid_colour(std::int32_t bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Points become pixels by 96/72, so size 9 gives 12 pixels and size 10 gives 13. Zero or negative
// sizes take the default.
QFont grid_font(const QFont& base, int size, int style) {
  QFont font = base;
  if (size <= 0) size = kGridDefaultFontSize;
  font.setPixelSize(
      std::clamp(static_cast<int>(std::lround(size * 96.0 / 72.0)), 1, kMaxPixelSize));
  font.setWeight((style & kGridStyleBold) ? QFont::Bold : QFont::Normal);
  font.setItalic(style & kGridStyleItalic);
  font.setUnderline(style & kGridStyleUnderline);
  font.setStrikeOut(style & kGridStyleStrikeOut);
  return font;
}

GridPainter::GridPainter(const GridModel& model, const GridGeometry& geometry, QPainter& painter,
                         const QFont& base_font)
    : model_(model),
      geometry_(geometry),
      painter_(painter),
      base_font_(base_font),
      line_colour_(grid_colour(model.line_colour())),
      line_width_(model.line_width()) {}

void GridPainter::set_marks(const CellRange& selection, int cursor_row, int cursor_column,
                            const QColor& highlight) {
  marks_ = true;
  selection_ = selection;
  cursor_row_ = cursor_row;
  cursor_column_ = cursor_column;
  highlight_ = highlight;
}

// The size sits above the low eight bits, which belong to the style, so the style mask must stay
// below 256 or two fonts could share a key. A later insertion may move the entries; the reference
// is meant for immediate use.
const GridPainter::Font& GridPainter::font_for(int size, int style) {
  const qint64 key = (qint64{size} << 8) | (style & kGridStyleMask);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    QFont font = grid_font(base_font_, size, style);
    it = fonts_.insert(key, Font{font, QFontMetrics(font, painter_.device()), key});
  }
  return it.value();
}

// Tries the cheapest drawing first: unmeasured, then measured, then clipped. Centred text always
// needs its width, so it skips the first way.
void GridPainter::paint_text(const QRect& inner, bool centred, bool covered_right,
                             const QString& text, const Font& font) {
  painter_.setFont(font.font);
  // Text that fits is drawn at its place without a layout pass, which is most of a screen.
  const int height = font.metrics.height();
  if (covered_right && !centred && height <= inner.height()) {
    const int top = inner.top() + (inner.height() - height) / 2;
    // drawStaticText() takes the top-left corner but drawText() the baseline, hence the ascent in
    // the second call only.
    if (cache_)
      painter_.drawStaticText(QPoint(inner.left(), top), cache_->get(font.key, font.font, text));
    else
      painter_.drawText(QPoint(inner.left(), top + font.metrics.ascent()), text);
    return;
  }
  const int width = font.metrics.horizontalAdvance(text);
  if (width <= inner.width() && height <= inner.height()) {
    const int x = inner.left() + (centred ? (inner.width() - width) / 2 : 0);
    const int y = inner.top() + (inner.height() - height) / 2 + font.metrics.ascent();
    painter_.drawText(QPoint(x, y), text);
    return;
  }
  painter_.save();
  painter_.setClipRect(inner, Qt::IntersectClip);
  const int align = Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft);
  painter_.drawText(inner, align | Qt::TextSingleLine, text);
  painter_.restore();
}

// The last row and column are inclusive, so the far edges come from the item after them. A column
// from 100 to 180 with dx -40 gives left 60 and width 80. The clip only bounds the numbers here;
// it doesn't cut the rectangle.
QRect pane_rect(const GridGeometry& geometry, const GridPane& pane, const CellRange& range) {
  const std::int64_t left = geometry.column_left(range.first_column) + pane.dx;
  const std::int64_t right = geometry.column_left(range.last_column + 1) + pane.dx;
  const std::int64_t top = geometry.row_top(range.first_row) + pane.dy;
  const std::int64_t bottom = geometry.row_top(range.last_row + 1) + pane.dy;
  const QRect& c = pane.clip;
  const int l = to_device(left, c.left(), c.right());
  const int t = to_device(top, c.top(), c.bottom());
  return QRect(l, t, to_device(right, c.left(), c.right()) - l,
               to_device(bottom, c.top(), c.bottom()) - t);
}

void GridPainter::paint(const GridPane& pane) {
  if (pane.empty()) return;
  painter_.save();
  painter_.setClipRect(pane.clip);
  clip_ = pane.clip;
  // Merges that reach into the pane are drawn once, as one cell, after the plain cells.
  const CellRange area{pane.first_row, pane.first_column, pane.last_row, pane.last_column};
  std::vector<CellRange> merges;
  for (const CellRange& m : model_.merges()) {
    if (m.last_row < area.first_row || m.first_row > area.last_row ||
        m.last_column < area.first_column || m.first_column > area.last_column)
      continue;
    merges.push_back(m);
  }
  for (int r = pane.first_row; r <= pane.last_row; ++r) {
    for (int c = pane.first_column; c <= pane.last_column; ++c) {
      if (!merges.empty() && std::any_of(merges.begin(), merges.end(),
                                         [&](const CellRange& m) { return m.contains(r, c); }))
        continue;
      const QRect rect = pane_rect(geometry_, pane, {r, c, r, c});
      // Cells go left to right, so the next background, or a merge drawn later, covers text that
      // spills over. The last column has no such neighbour and counts as covered only when it
      // reaches the clip's edge.
      paint_cell(rect, r, c, c < pane.last_column || rect.right() >= pane.clip.right());
    }
  }
  for (const CellRange& m : merges)
    paint_cell(pane_rect(geometry_, pane, m), m.first_row, m.first_column, false);
  painter_.restore();
}

void GridPainter::paint_cell(const QRect& rect, int row, int column, bool covered_right) {
  if (rect.isEmpty()) return;
  const bool fixed = model_.is_fixed_cell(row, column);
  painter_.fillRect(rect, grid_colour(model_.cell_background_colour(row, column)));
  const bool cursor = marks_ && row == cursor_row_ && column == cursor_column_;
  if (marks_ && !cursor && !fixed && selection_.contains(row, column))
    painter_.fillRect(rect, highlight_);

  // Keeps the line within the cell, so a tiny cell gets no line wider than itself.
  const int lw = std::clamp(line_width_, 0, std::max(0, std::min(rect.width(), rect.height())));
  const CellText text = model_.cell_text(row, column);
  if (!text.empty()) {
    painter_.setPen(grid_colour(model_.cell_text_colour(row, column)));
    // The grid line lies inside the cell at its right and bottom. An 80 by 20 cell with a line of
    // 1 leaves 73 by 19 for text.
    QRect inner = rect.adjusted(kTextMargin, 0, -kTextMargin - lw, -lw);
    // A cell taller than the pane (a long merge, a row cut at a page edge) shows its text in the
    // part that is seen.
    if (inner.height() > clip_.height()) {
      inner.setTop(std::max(inner.top(), clip_.top()));
      inner.setBottom(std::min(inner.bottom(), clip_.bottom()));
    }
    paint_text(inner, fixed, covered_right,
               QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
               font_for(model_.cell_font_size(row, column), model_.cell_font_style(row, column)));
  }
  if (lw > 0) {
    painter_.fillRect(QRect(rect.right() + 1 - lw, rect.top(), lw, rect.height()), line_colour_);
    painter_.fillRect(QRect(rect.left(), rect.bottom() + 1 - lw, rect.width(), lw), line_colour_);
  }
  if (cursor) {
    QPen pen(QColor(0, 0, 0));
    pen.setWidth(2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    // The two-pixel pen straddles this outline. For a cell 80 wide with a line of 1, it covers
    // pixels 0 to 78 and leaves the line at 79 visible.
    painter_.drawRect(rect.adjusted(1, 1, -lw - 1, -lw - 1));
  }
}

}  // namespace vn
