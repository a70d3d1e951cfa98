#include "grid/cell_properties.h"

namespace vn {

StyleBoxes style_boxes(int style) {
  StyleBoxes boxes;
  // Style 6 shows the four tests together: it is even, so not bold; it is in the italic list; it
  // lies in 4 to 7, so underlined; and it is below 8, so not struck out.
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

}  // namespace vn
