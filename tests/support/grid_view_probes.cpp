/*
 * Fills a grid with texts that name their own cell, and counts pixels near a colour in a rendered
 * image.
 */
#include "support/grid_view_probes.h"

#include <cstdlib>
#include <string>

namespace vn::test {

// Red takes the lowest byte: bgr(255, 128, 0) is 255 + 32768 = 0x0080FF.
std::int32_t bgr(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

void fill_titled(GridModel& model, int rows, int columns) {
  model.set_rows(rows);
  model.set_columns(columns);
  model.set_cell_text(0, 0, "NO");
  for (int c = 1; c < columns; ++c) model.set_cell_text(0, c, "H" + std::to_string(c));
  for (int r = 1; r < rows; ++r) {
    model.set_cell_text(r, 0, "R" + std::to_string(r));
    for (int c = 1; c < columns; ++c)
      model.set_cell_text(r, c, "c" + std::to_string(r) + "_" + std::to_string(c));
  }
}

// Each channel is compared alone: with tolerance 2, 100 matches 102 but not 103.
bool near_colour(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

int count_colour(const QImage& image, const QRect& rect, QColor colour, int tolerance) {
  int n = 0;
  // Clipping keeps every probe inside the image; a rectangle wholly outside becomes empty and
  // counts 0.
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (near_colour(image.pixelColor(x, y), colour, tolerance)) ++n;
  return n;
}

}  // namespace vn::test
