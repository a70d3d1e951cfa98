// The range and style rules behind the cell-properties window. Qt-free.
#pragma once

#include "platform/gridctl/grid_model.h"

namespace vn {

// The four font-style boxes.
struct StyleBoxes {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool operator==(const StyleBoxes&) const = default;
};

// Which boxes a cell's style ticks; for the grid's values 0 to 15 these are its four bits.
// A value outside the grid (-1) ticks none.
StyleBoxes style_boxes(int style);
// The style the boxes give: 1 bold + 2 italic + 4 underline + 8 strike-out.
int font_style_of(const StyleBoxes& boxes);

}  // namespace vn
