// Any text to a date-time, and the input's first eight bytes as a date-time value, against the
// round trip through the text form: a date-time read from a text splits into parts that make it
// again and writes a text that reads back to it, and its year is the number the text starts
// with; any value writes a text that reads back to the value rounded to its second.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "support/fuzz_input.h"

namespace {

using vn::fuzz::fail;

bool same_parts(const vn::DateTimeParts& a, const vn::DateTimeParts& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

// The date-time of the value's parts, the failure mark when they make none.
double from_parts(const vn::DateTimeParts& parts) {
  double value = vn::kMinDateTime;
  if (!vn::date_time_from_parts(parts, value)) fail("the parts of a date-time make none");
  return value;
}

void check_text(std::string_view text) {
  const double value = vn::text_to_date_time(text);
  // The day lies in the range; the time of day adds its fraction on either side.
  if (!(std::trunc(value) >= vn::kMinDateTime && std::trunc(value) <= vn::kMaxDateTime))
    fail("a date-time out of range");
  const vn::DateTimeParts parts = vn::date_time_to_parts(value);
  if (from_parts(parts) != value) fail("a date-time read from a text is not whole seconds");
  if (vn::text_to_date_time(vn::date_time_to_text(value)) != value)
    fail("the text form of a date-time read from a text reads back to another");
  if (value != vn::kMinDateTime && vn::text_to_integer(vn::fold_full_width(text)) != parts.year)
    fail("the year is not the number the text starts with");
}

void check_value(double value) {
  const vn::DateTimeParts parts = vn::date_time_to_parts(value);
  const double whole = from_parts(parts);
  if (!same_parts(vn::date_time_to_parts(whole), parts)) fail("parts do not survive a round trip");
  if (vn::text_to_date_time(vn::date_time_to_text(value)) != whole)
    fail("the text form of a value reads back to another date-time");
  // Inside the range (short of the last day, which keeps its last second) a value moves by at
  // most half a second to its whole second, counted forward in time on both sides of zero.
  const auto forward = [](double v) { return std::trunc(v) + std::fabs(v - std::trunc(v)); };
  if (std::isfinite(value) && std::trunc(value) >= vn::kMinDateTime &&
      std::trunc(value) < vn::kMaxDateTime &&
      std::fabs(forward(whole) - forward(value)) * 86400 > 0.5 + 1e-4)
    fail("a value moved by more than half a second");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size >= sizeof(double)) {
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    check_value(value);
  }
  return 0;
}
