// Where windows opened from the main window are placed. Qt-free.
#pragma once

namespace vn {

struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct WindowPosition {
  int left = 0;
  int top = 0;
  bool operator==(const WindowPosition&) const = default;
};

// Designed width of the query window.
constexpr int kQueryWindowWidth = 459;

// The query window lies across the main window's lower edge, centred, its top 70 pixels above
// that edge. The centring is computed in floating point and truncated toward zero.
WindowPosition query_window_position(const WindowRect& main_window,
                                     int query_width = kQueryWindowWidth);

}  // namespace vn
