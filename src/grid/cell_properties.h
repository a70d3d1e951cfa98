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

// Stores the grid's selected range in cell_props_* (all -1 when there is no selection).
void remember_cell_props_range(const GridModel& grid);
// The range stored by remember_cell_props_range.
CellRange cell_props_range();

}  // namespace vn
