#include "sheets/time_ranges.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/text/clock.h"
#include "platform/text/text.h"

namespace vn {
namespace {

// Splits at a one-byte separator: an empty text gives no parts and an empty part after the last
// separator is dropped, while empty parts between two separators stay. An ASCII byte never occurs
// inside a multi-byte UTF-8 character, so characters are never split.
std::vector<std::string_view> split_text(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) {
      parts.push_back(text);
      break;
    }
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  return parts;
}

std::string today_date_text() {
  const std::string text = date_time_to_text(clock_now_date_time());
  const std::string_view day_mark = "日";
  const std::size_t at = text.find(day_mark);
  return at == std::string::npos ? text : text.substr(0, at + day_mark.size());
}

}  // namespace

double clamp_date_time(double date_time) {
  if (date_time > kMaxDateTime) return kMaxDateTime;
  if (date_time < kMinDateTime) return kMinDateTime;
  return date_time;
}

TimeRangesTotal sum_time_ranges_minutes(std::string_view text) {
  const std::string today = today_date_text();
  const double unreadable = clamp_date_time(text_to_date_time("100年1月1日"));
  std::int64_t total = 0;
  for (std::string_view piece : split_text(text, ';')) {
    const std::vector<std::string_view> sides = split_text(piece, '-');
    if (sides.size() < 2) continue;
    const double start = text_to_date_time(today + std::string(sides[0]));
    const double end = text_to_date_time(today + std::string(sides[1]));
    if (clamp_date_time(start) == unreadable || clamp_date_time(end) == unreadable) {
      return {0, true};
    }
    // Half a second of slack absorbs the rounding of the day fractions; it leans away from zero
    // so that a piece ending earlier on the clock loses no minute (22:00-06:00 is -960).
    if (end != start) {
      const double minutes = (end - start) * 1440;
      total += static_cast<std::int64_t>(
          std::trunc(minutes + std::copysign(5.787037037037037e-6, minutes)));
    }
  }
  // Each piece is under a day, so only an absurdly long text could leave the 32-bit range.
  constexpr std::int64_t kLow = std::numeric_limits<int>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<int>::max();
  return {static_cast<int>(total < kLow ? kLow : total > kHigh ? kHigh : total), false};
}

}  // namespace vn
