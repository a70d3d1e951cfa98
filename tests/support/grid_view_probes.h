// Shared set-up of the grid view tests: a small titled grid and pixel probes.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>

#include "platform/gridctl/grid_model.h"

namespace vn::test {

// 0x00BBGGRR from red, green, blue.
std::int32_t bgr(int red, int green, int blue);
// Row 0 holds "H<c>" titles (column 0: "NO"), column 0 "R<r>", every other cell "c<r>_<c>".
void fill_titled(GridModel& model, int rows, int columns);
bool near_colour(QColor a, QColor b, int tolerance = 2);
// Pixels of the image inside the rectangle that are near the colour.
int count_colour(const QImage& image, const QRect& rect, QColor colour, int tolerance = 40);

}  // namespace vn::test
