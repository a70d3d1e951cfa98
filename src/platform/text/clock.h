// The one clock every "now" and "today" of the program comes from; tests can set it.
#pragma once

#include <optional>

#include "platform/text/text.h"

namespace vn {

// The current local date and time, or the time a test has set.
DateTimeParts clock_now();
// The current local date-time as an OLE Automation date.
double clock_now_date_time();
// Fixes the clock at the given time; std::nullopt lets it run again.
void clock_set(std::optional<DateTimeParts> fixed);

}  // namespace vn
