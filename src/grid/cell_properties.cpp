#include "grid/cell_properties.h"

#include "session/globals.h"

namespace vn {

StyleBoxes style_boxes(int style) {
  StyleBoxes boxes;
  boxes.bold = style > 0 && style % 2 == 1;
  switch (style) {
    case 2:
    case 3:
    case 6:
    case 7:
    case 10:
    case 11:
    case 14:
    case 15:
      boxes.italic = true;
      break;
    default:
      break;
  }
  boxes.underline = (style >= 4 && style <= 7) || (style >= 12 && style <= 15);
  boxes.strikeout = style >= 8;
  return boxes;
}

int font_style_of(const StyleBoxes& boxes) {
  return (boxes.bold ? kGridStyleBold : 0) | (boxes.italic ? kGridStyleItalic : 0) |
         (boxes.underline ? kGridStyleUnderline : 0) | (boxes.strikeout ? kGridStyleStrikeOut : 0);
}

void remember_cell_props_range(const GridModel& grid) {
  const CellRange range = grid.selection();
  Globals& g = globals();
  g.cell_props_first_row = range.first_row;
  g.cell_props_first_column = range.first_column;
  g.cell_props_last_row = range.last_row;
  g.cell_props_last_column = range.last_column;
}

CellRange cell_props_range() {
  const Globals& g = globals();
  return {g.cell_props_first_row, g.cell_props_first_column, g.cell_props_last_row,
          g.cell_props_last_column};
}

}  // namespace vn
