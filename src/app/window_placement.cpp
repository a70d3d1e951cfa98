/*
 * Works out the query window's position from the main window's rectangle.
 */
#include "app/window_placement.h"

namespace vn {

WindowPosition query_window_position(const WindowRect& main_window, int query_width) {
  WindowPosition position;
  position.top = main_window.top + main_window.height - 70;
  // Left 100 and width 1000 with a query width of 459 give 541 / 2.0 = 270.5, cut to 270, so left
  // is 370.
  position.left = main_window.left + static_cast<int>((main_window.width - query_width) / 2.0);
  return position;
}

}  // namespace vn
