// The OLE Automation date-time: calendar arithmetic, its text form and reading it back.
//
// A value counts days from 1899-12-30. Its integer part (toward zero) is the calendar day; the
// fraction is the time of day and counts forward in time on both sides of zero, so -1.25 is
// 1899-12-29 06:00. Splitting rounds to the nearest second; a value whose day lies outside
// 100-01-01 .. 9999-12-31 (or that is not a number) splits as the failure mark 100-01-01 00:00:00.
//
// text_to_date_time reads, after folding full-width characters to ASCII:
//   Y年M月D日 followed directly by an optional time of day   (the program's own text form)
//   Y-M-D or Y/M/D, optionally followed by one blank and a time of day
// Y is 1 to 4 digits (100..9999), M and D 1 or 2 digits and must name a real day. A time of day is:
// hour 0-2 digits, optional ":" "." "/" "-" or "时", minute 0-2 digits, optional ":" "." "/" "-"
// or "分", second 0-2 digits, then the end of the text or "秒" (anything after "秒" is ignored);
// missing numbers count as 0, hour 0..23, minute and second 0..59. No other blank is allowed and
// two-digit years are not widened. Anything else gives kMinDateTime.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text/text.h"

namespace vn {
namespace {

constexpr std::int64_t kOleEpochFromUnix = -25569;  // 1899-12-30 counted from 1970-01-01
constexpr std::int64_t kFirstDay = -657434;         // 100-01-01
constexpr std::int64_t kLastDay = 2958465;          // 9999-12-31
constexpr int kSecondsPerDay = 86400;

// Proleptic Gregorian day count from 1970-01-01 (H. Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// A forward-only reader over the folded text.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : rest_(text) {}

  bool at_end() const { return rest_.empty(); }

  bool take(std::string_view literal) {
    if (!rest_.starts_with(literal)) return false;
    rest_.remove_prefix(literal.size());
    return true;
  }

  // Takes any of the literals; true when one was there.
  bool take_any(std::initializer_list<std::string_view> literals) {
    for (std::string_view literal : literals) {
      if (take(literal)) return true;
    }
    return false;
  }

  // Takes up to max_digits ASCII digits; count tells how many were there.
  int take_number(int max_digits, int& count) {
    int value = 0;
    count = 0;
    while (count < max_digits && !rest_.empty() && rest_.front() >= '0' && rest_.front() <= '9') {
      value = value * 10 + (rest_.front() - '0');
      rest_.remove_prefix(1);
      ++count;
    }
    return value;
  }

 private:
  std::string_view rest_;
};

// The time of day the hours-entry forms accept, up to the end of the text or "秒".
bool read_time_of_day(Cursor& cursor, DateTimeParts& parts) {
  int digits = 0;
  parts.hour = cursor.take_number(2, digits);
  cursor.take_any({":", ".", "/", "-", "时"});
  parts.minute = cursor.take_number(2, digits);
  cursor.take_any({":", ".", "/", "-", "分"});
  parts.second = cursor.take_number(2, digits);
  if (!cursor.at_end() && !cursor.take("秒")) return false;
  return parts.hour <= 23 && parts.minute <= 59 && parts.second <= 59;
}

bool read_date(Cursor& cursor, DateTimeParts& parts, bool& chinese_form) {
  int year_digits = 0, month_digits = 0, day_digits = 0;
  parts.year = cursor.take_number(4, year_digits);
  if (year_digits == 0) return false;
  if (cursor.take("年")) {
    chinese_form = true;
    parts.month = cursor.take_number(2, month_digits);
    if (month_digits == 0 || !cursor.take("月")) return false;
    parts.day = cursor.take_number(2, day_digits);
    return day_digits > 0 && cursor.take("日");
  }
  chinese_form = false;
  std::string_view separator;
  if (cursor.take("-")) {
    separator = "-";
  } else if (cursor.take("/")) {
    separator = "/";
  } else {
    return false;
  }
  parts.month = cursor.take_number(2, month_digits);
  if (month_digits == 0 || !cursor.take(separator)) return false;
  parts.day = cursor.take_number(2, day_digits);
  return day_digits > 0;
}

bool parse_date_time(std::string_view text, DateTimeParts& parts) {
  Cursor cursor(text);
  bool chinese_form = false;
  if (!read_date(cursor, parts, chinese_form)) return false;
  if (chinese_form) return read_time_of_day(cursor, parts);
  if (cursor.at_end()) return true;
  // The numeric forms take their time after one blank, and a blank alone is not a time.
  if (!cursor.take(" ") || cursor.at_end()) return false;
  return read_time_of_day(cursor, parts);
}

}  // namespace

bool date_time_from_parts(const DateTimeParts& parts, double& out) {
  if (parts.year < 100 || parts.year > 9999 || parts.month < 1 || parts.month > 12 ||
      parts.day < 1 || parts.day > days_in_month(parts.year, parts.month) || parts.hour < 0 ||
      parts.hour > 23 || parts.minute < 0 || parts.minute > 59 || parts.second < 0 ||
      parts.second > 59) {
    return false;
  }
  const std::int64_t day = days_from_civil(parts.year, parts.month, parts.day) - kOleEpochFromUnix;
  const double time =
      (parts.hour * 3600 + parts.minute * 60 + parts.second) / static_cast<double>(kSecondsPerDay);
  // Before the epoch the fraction still counts forward in time, away from the integer part.
  out = day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
  return true;
}

DateTimeParts date_time_to_parts(double value) {
  DateTimeParts parts;
  if (!std::isfinite(value)) return parts;
  const double whole = std::trunc(value);
  if (whole < static_cast<double>(kFirstDay) || whole > static_cast<double>(kLastDay)) {
    return parts;
  }
  std::int64_t day = static_cast<std::int64_t>(whole);
  std::int64_t seconds = std::llround(std::fabs(value - whole) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {
    // Rounded up into the next calendar day, except past the last day, which keeps its last second.
    if (day < kLastDay) {
      ++day;
      seconds = 0;
    } else {
      seconds = kSecondsPerDay - 1;
    }
  }
  civil_from_days(day + kOleEpochFromUnix, parts.year, parts.month, parts.day);
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  return parts;
}

std::string date_time_to_text(double value) {
  const DateTimeParts parts = date_time_to_parts(value);
  std::string text = std::to_string(parts.year) + "年" + std::to_string(parts.month) + "月" +
                     std::to_string(parts.day) + "日";
  // Trailing zero parts are left out; inner zeros stay ("12时0分5秒").
  if (parts.hour != 0 || parts.minute != 0 || parts.second != 0) {
    text += std::to_string(parts.hour) + "时";
  }
  if (parts.minute != 0 || parts.second != 0) text += std::to_string(parts.minute) + "分";
  if (parts.second != 0) text += std::to_string(parts.second) + "秒";
  return text;
}

double text_to_date_time(std::string_view text) {
  const std::string folded = fold_full_width(text);
  DateTimeParts parts;
  double value = kMinDateTime;
  if (!parse_date_time(folded, parts) || !date_time_from_parts(parts, value)) return kMinDateTime;
  return value;
}

}  // namespace vn
