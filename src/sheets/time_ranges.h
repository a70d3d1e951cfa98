// Totalling time-ranges texts such as "8:00-12:00;13:00-17:30" into minutes. Qt-free.
#pragma once

#include <string_view>

namespace vn {

// The total of a time-ranges text. On format_error the window layer shows the message box
// "时间格式错误" (error icon 16, default title) before it writes the minutes, which are then 0.
struct TimeRangesTotal {
  int minutes = 0;
  bool format_error = false;
};

// Pieces are separated by ";" and a piece's start and end by "-" (ASCII only). A piece without
// a second part is skipped; an unreadable start or end time ends the total as a format error.
// Each time is read after today's date (from the clock), so a piece that ends earlier on the clock
// than it starts counts negative minutes.
TimeRangesTotal sum_time_ranges_minutes(std::string_view text);

// The date-time limited to kMinDateTime .. kMaxDateTime.
double clamp_date_time(double date_time);

}  // namespace vn
