// A day for the clock, then a time-ranges text, parted by 0xFF. The total must be what whole
// seconds give: each piece's end minus its start, read as clock times of that day, truncated to
// minutes toward zero; a side that does not read makes the whole total a format error of 0.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/clock.h"
#include "platform/text/text.h"
#include "sheets/time_ranges.h"
#include "support/fuzz_input.h"

namespace {

using vn::fuzz::fail;

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return parts;
}

vn::TimeRangesTotal expected_total(std::string_view text, const std::string& today) {
  std::int64_t minutes = 0;
  for (std::string_view piece : split(text, ';')) {
    const std::vector<std::string_view> sides = split(piece, '-');
    if (sides.size() < 2) continue;
    int seconds[2] = {};
    for (int i = 0; i < 2; ++i) {
      const double time = vn::text_to_date_time(today + std::string(sides[i]));
      if (time == vn::kMinDateTime) return {0, true};
      const vn::DateTimeParts parts = vn::date_time_to_parts(time);
      seconds[i] = parts.hour * 3600 + parts.minute * 60 + parts.second;
    }
    minutes += (seconds[1] - seconds[0]) / 60;  // toward zero
  }
  constexpr std::int64_t kLow = std::numeric_limits<int>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<int>::max();
  return {static_cast<int>(minutes < kLow ? kLow : minutes > kHigh ? kHigh : minutes), false};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto f = vn::fuzz::fields(data, size, 2);
  // Any day from the OLE epoch on; the clock's time of day must not matter.
  vn::DateTimeParts now = vn::date_time_to_parts(vn::text_to_date_time(f[0]));
  if (now.year < 1900) now = {2024, 5, 3, 0, 0, 0};
  now.hour = 23;
  now.minute = 59;
  now.second = 59;
  vn::clock_set(now);
  const std::string today = std::to_string(now.year) + "年" + std::to_string(now.month) + "月" +
                            std::to_string(now.day) + "日";
  const vn::TimeRangesTotal total = vn::sum_time_ranges_minutes(f[1]);
  const vn::TimeRangesTotal expected = expected_total(f[1], today);
  if (total.format_error != expected.format_error) fail("the format error differs");
  if (total.minutes != expected.minutes) fail("the minutes differ from whole seconds");
  return 0;
}
