/*
 * Serves a stored fixed time if there is one, else the system's local time; a mutex guards the
 * stored value across threads.
 */
#include "platform/text/clock.h"

#include <ctime>
#include <mutex>

namespace vn {
namespace {
std::mutex clock_mutex;
std::optional<DateTimeParts> fixed_time;
}  // namespace

DateTimeParts clock_now() {
  {
    std::lock_guard lock(clock_mutex);
    if (fixed_time) return *fixed_time;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateTimeParts parts;
  // tm counts years from 1900 and months from 0, so 118 and 10 become 2018 and 11.
  parts.year = local.tm_year + 1900;
  parts.month = local.tm_mon + 1;
  parts.day = local.tm_mday;
  parts.hour = local.tm_hour;
  parts.minute = local.tm_min;
  parts.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second is no valid date-time
  return parts;
}

double clock_now_date_time() {
  double value = 0;
  // A fixed time that is no real date leaves value at 0, meaning 1899-12-30.
  date_time_from_parts(clock_now(), value);
  return value;
}

void clock_set(std::optional<DateTimeParts> fixed) {
  std::lock_guard lock(clock_mutex);
  fixed_time = fixed;
}

}  // namespace vn
