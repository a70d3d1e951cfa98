#include <string>

#include <gtest/gtest.h>

#include "platform/text/clock.h"
#include "platform/text/text.h"
#include "sheets/time_ranges.h"

namespace vn {
namespace {

struct Case {
  const char* text;
  int minutes;
  bool format_error;
};

const Case kCases[] = {
    {"", 0, false},
    {"12:30-13:30", 60, false},
    {"8:00-12:00;13:00-17:30", 510, false},
    {"8:00-9:00;;10:00-11:00", 120, false},  // an empty piece is skipped
    {"8:00-9:00;", 60, false},
    {"12:30", 0, false},   // no "-": skipped without a message
    {"12:30-", 0, false},  // only a trailing "-"
    {"-", 0, false},
    {"-13:30", 810, false},          // an empty start is midnight
    {"12:30--13:30", -750, false},   // the empty second part is midnight
    {"8:00-9:00-10:00", 60, false},  // parts after the second are ignored
    {"12:30:30-13:30", 59, false},   // seconds count, the partial minute is dropped
    {"12:00:59-12:01", 0, false},
    {"12:00-12:00", 0, false},
    {"12时30分-13时", 30, false},
    {"1230-1330", 60, false},
    {"123-13:30", 87, false},  // 12:03 to 13:30
    {"7:5-8:00", 55, false},
    {"0800-12", 240, false},
    {"12.30-13.45", 75, false},
    {"12/30-13/30", 60, false},
    {"8:00-8:01:00", 1, false},
    {"0:00-23:59:59", 1439, false},
    {"１２：３０-１３：３０", 60, false},  // full-width digits and colons
    {"１２：３０－１３：３０", 0, false},  // a full-width hyphen separates nothing
    {"12:30；13:30-14:30", 0, true},       // nor does a full-width semicolon
    // Ends earlier on the clock: negative, and the rounding allowance added before truncating
    // toward zero takes one minute off.
    {"22:00-06:00", -960, false},
    {"8:00-9:00;22:00-06:00", -900, false},
    {"12:30 - 13:30", 0, true},
    {"12:30-13:30 ", 0, true},
    {"12:30-24:00", 0, true},
    {"12:60-13:00", 0, true},
    {"12:30am-13:00", 0, true},
    {"8:00-9:00;x-10:00", 0, true},  // earlier pieces are dropped
    {"x-10:00;8:00-9:00", 0, true},
    {"8:00-9:00;12:30;x-", 60, false},  // pieces without a second part are never read
};

class SumTimeRangesMinutes : public testing::TestWithParam<DateTimeParts> {
 protected:
  void SetUp() override { clock_set(GetParam()); }
  void TearDown() override { clock_set(std::nullopt); }
};

TEST_P(SumTimeRangesMinutes, TotalsEveryReadablePiece) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const TimeRangesTotal total = sum_time_ranges_minutes(c.text);
    EXPECT_EQ(total.minutes, c.minutes);
    EXPECT_EQ(total.format_error, c.format_error);
  }
}

// The counts must not depend on the day: late days leave the fraction fewer bits.
INSTANTIATE_TEST_SUITE_P(OnSeveralDays, SumTimeRangesMinutes,
                         testing::Values(DateTimeParts{2024, 5, 3, 10, 0, 0},
                                         DateTimeParts{1900, 1, 1, 0, 0, 0},
                                         DateTimeParts{2000, 2, 29, 23, 59, 59},
                                         DateTimeParts{9999, 12, 30, 12, 0, 0}));

TEST(ClampDateTime, LimitsToTheValidDays) {
  struct Clamp {
    double value;
    double expected;
  };
  const Clamp cases[] = {
      {0, 0},
      {45415.5, 45415.5},
      {kMaxDateTime, kMaxDateTime},
      {kMaxDateTime + 0.5, kMaxDateTime},
      {1e300, kMaxDateTime},
      {kMinDateTime, kMinDateTime},
      {kMinDateTime - 0.5, kMinDateTime},
      {-1e300, kMinDateTime},
  };
  for (const Clamp& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(clamp_date_time(c.value), c.expected);
  }
}

}  // namespace
}  // namespace vn
