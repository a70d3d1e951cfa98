/*
 * Checks the conversions between calendar parts, day counts held in a double, and Chinese date
 * text. Nearly all tests walk a table of cases, with the failing row named through SCOPED_TRACE.
 * The text tests state their expected dates as parts and turn them into doubles through
 * date_time_from_parts, so a change in that function shows up in them as well as in the parts
 * tests that check it directly.
 */
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/text/text.h"

namespace vn {
namespace {

// Nothing is checked here, so the refusal test can build parts such as month 13. The values go in
// by position, so the fields of DateTimeParts must stay in the order year to second, or they would
// be swapped without an error.
DateTimeParts at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return {year, month, day, hour, minute, second};
}

// EXPECT rather than ASSERT lets one failing row report every field that differs.
void expect_parts(const DateTimeParts& actual, const DateTimeParts& expected) {
  EXPECT_EQ(actual.year, expected.year);
  EXPECT_EQ(actual.month, expected.month);
  EXPECT_EQ(actual.day, expected.day);
  EXPECT_EQ(actual.hour, expected.hour);
  EXPECT_EQ(actual.minute, expected.minute);
  EXPECT_EQ(actual.second, expected.second);
}

TEST(DateTimeParts, ConvertBothWaysAroundTheEpochAndTheLimits) {
  struct Case {
    DateTimeParts parts;
    double value;
  };
  // The fractions .5, .25 and .75 are exact in binary, so no rounding takes part. -1.25 has
  // integer part -1, the 29th, and 0.25 of a day is 6:00. By the same rule noon on the first day
  // is kMinDateTime - 0.5, so valid values reach below kMinDateTime by less than a day.
  const Case cases[] = {
      {at(1899, 12, 30), 0},
      {at(1899, 12, 31), 1},
      {at(1900, 1, 1), 2},
      {at(1900, 3, 1), 61},  // 1900 is not a leap year
      {at(2000, 2, 29), 36585},
      {at(2024, 5, 3), 45415},
      {at(1600, 3, 1), -109511},
      {at(1582, 10, 15), -115858},
      {at(100, 1, 1), kMinDateTime},
      {at(9999, 12, 31), kMaxDateTime},
      {at(1900, 1, 1, 12), 2.5},
      {at(1899, 12, 30, 6), 0.25},
      // Before the epoch the time of day still counts forward: the day is the integer part.
      {at(1899, 12, 29, 6), -1.25},
      {at(1899, 12, 29, 18), -1.75},
      {at(100, 1, 1, 12), kMinDateTime - 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A start value that no row expects exposes a conversion that returns true without storing a
    // result.
    double value = 12345;
    ASSERT_TRUE(date_time_from_parts(c.parts, value));
    EXPECT_DOUBLE_EQ(value, c.value);
    // Splits the value from the table, not the one just computed, so each direction is checked on
    // its own.
    expect_parts(date_time_to_parts(c.value), c.parts);
  }
}

TEST(DateTimeParts, AgreeWithTheStandardCalendarOverTheWholeRange) {
  using namespace std::chrono;
  constexpr sys_days kEpoch = year{1899} / December / 30;
  // A step prime to the calendar cycles lands on every month in every century.
  for (long day = -657434; day <= 2958465; day += 997) {
    SCOPED_TRACE(day);
    const year_month_day expected{kEpoch + days{day}};
    // 18:00 of that day, counted away from zero before the epoch.
    const double six_pm = static_cast<double>(day) + (day >= 0 ? 0.75 : -0.75);
    const DateTimeParts parts = date_time_to_parts(six_pm);
    ASSERT_EQ(parts.year, static_cast<int>(expected.year()));
    // A chrono month or day converts only to unsigned, hence the second cast to match the int
    // fields.
    ASSERT_EQ(parts.month, static_cast<int>(static_cast<unsigned>(expected.month())));
    ASSERT_EQ(parts.day, static_cast<int>(static_cast<unsigned>(expected.day())));
    ASSERT_EQ(parts.hour, 18);
    double value = 0;
    ASSERT_TRUE(date_time_from_parts(parts, value));
    ASSERT_EQ(value, six_pm);
  }
}

// Each row has one part just outside its range, with the others valid. 1900 has no 29 February
// because it divides by 100 but not by 400.
TEST(DateTimeParts, RefuseOutOfRangePartsAndLeaveTheResult) {
  const DateTimeParts bad[] = {
      at(99, 12, 31),     at(10000, 1, 1),       at(2024, 0, 1),           at(2024, 13, 1),
      at(2024, 1, 0),     at(2024, 4, 31),       at(1900, 2, 29),          at(2023, 2, 29),
      at(2000, 2, 30),    at(2024, 5, 3, 24),    at(2024, 5, 3, 0, 60),    at(2024, 5, 3, 0, 0, 60),
      at(2024, 5, 3, -1), at(2024, 5, 3, 0, -1), at(2024, 5, 3, 0, 0, -1),
  };
  for (const DateTimeParts& parts : bad) {
    SCOPED_TRACE(testing::Message() << parts.year << "-" << parts.month << "-" << parts.day << " "
                                    << parts.hour << ":" << parts.minute << ":" << parts.second);
    double value = 42;
    EXPECT_FALSE(date_time_from_parts(parts, value));
    EXPECT_EQ(value, 42);
  }
}

TEST(DateTimeParts, SplittingRoundsToTheNearestSecond) {
  constexpr double kSecond = 1.0 / 86400;
  struct Case {
    double value;
    DateTimeParts parts;
  };
  // 12:30:29.6 is 45029.6 seconds into the day and rounds to 45030, giving second 30. Rounding at
  // 23:59:59.7 on day -1 must carry forward to day 0, not back to -2. The last valid day has no
  // next day to carry into, so it stays at 23:59:59.
  const Case cases[] = {
      {45415 + (12 * 3600 + 30 * 60 + 29.6) * kSecond, at(2024, 5, 3, 12, 30, 30)},
      {45415 + (12 * 3600 + 30 * 60 + 29.4) * kSecond, at(2024, 5, 3, 12, 30, 29)},
      {45415 + 86399.6 * kSecond, at(2024, 5, 4)},  // rounds into the next day
      {-1 - 86399.7 * kSecond, at(1899, 12, 30)},   // before the epoch as well
      {kMaxDateTime + 86399.9 * kSecond, at(9999, 12, 31, 23, 59, 59)},
      // Outside the valid days, or not a number: the failure mark.
      {kMaxDateTime + 1, at(100, 1, 1)},
      {kMinDateTime - 1, at(100, 1, 1)},
      {std::numeric_limits<double>::quiet_NaN(), at(100, 1, 1)},
      {std::numeric_limits<double>::infinity(), at(100, 1, 1)},
      {1e300, at(100, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    expect_parts(date_time_to_parts(c.value), c.parts);
  }
}

double value_of(const DateTimeParts& parts) {
  // NaN equals nothing, so if the parts are refused, the caller's comparison fails too and no
  // stale number can pass. ASSERT cannot be used in a function that returns a value.
  double value = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(date_time_from_parts(parts, value));
  return value;
}

TEST(DateTimeText, LeavesOutTrailingZeroParts) {
  struct Case {
    DateTimeParts parts;
    const char* text;
  };
  // Printing stops at the last part that is not zero, while zeros before it stay: 12:00:05 keeps
  // its 0分 and half past midnight its 0时. Dropping those would make the remaining parts ambiguous.
  const Case cases[] = {
      {at(2024, 5, 3), "2024年5月3日"},
      {at(2024, 5, 3, 12), "2024年5月3日12时"},
      {at(2024, 5, 3, 12, 30), "2024年5月3日12时30分"},
      {at(2024, 5, 3, 12, 30, 15), "2024年5月3日12时30分15秒"},
      {at(2024, 5, 3, 12, 0, 5), "2024年5月3日12时0分5秒"},
      {at(2024, 5, 3, 0, 0, 5), "2024年5月3日0时0分5秒"},
      {at(2024, 5, 3, 0, 30), "2024年5月3日0时30分"},
      {at(2018, 11, 13, 23, 59, 59), "2018年11月13日23时59分59秒"},
      {at(100, 1, 1), "100年1月1日"},
      {at(1899, 12, 29, 6), "1899年12月29日6时"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const double value = value_of(c.parts);
    EXPECT_EQ(date_time_to_text(value), c.text);
    // The comparison is exact, so reading must give the very double that date_time_from_parts
    // gives.
    EXPECT_EQ(text_to_date_time(c.text), value);  // the text form reads back
  }
  // A value past the range prints as the failure mark, the first valid day.
  EXPECT_EQ(date_time_to_text(kMaxDateTime + 5), "100年1月1日");
}

TEST(TextToDateTime, ReadsTheDateFormsAndTimesOfDay) {
  struct Case {
    const char* text;
    DateTimeParts parts;
  };
  // Digits without separators are taken in pairs from the left: 123 is 12 and 3, so 12:03, and
  // 0800 is 8:00. A part left empty counts as zero, so :30 is 0:30 and 12::30 is 12:00:30.
  const Case cases[] = {
      {"2024年5月3日", at(2024, 5, 3)},
      {"2024年05月03日", at(2024, 5, 3)},
      {"2024年5月3日12:30", at(2024, 5, 3, 12, 30)},
      {"2024年5月3日7:5", at(2024, 5, 3, 7, 5)},
      {"2024年5月3日1230", at(2024, 5, 3, 12, 30)},
      {"2024年5月3日123", at(2024, 5, 3, 12, 3)},
      {"2024年5月3日0800", at(2024, 5, 3, 8)},
      {"2024年5月3日12", at(2024, 5, 3, 12)},
      {"2024年5月3日123456", at(2024, 5, 3, 12, 34, 56)},
      {"2024年5月3日12.30", at(2024, 5, 3, 12, 30)},
      {"2024年5月3日12/30", at(2024, 5, 3, 12, 30)},
      {"2024年5月3日12-30", at(2024, 5, 3, 12, 30)},
      {"2024年5月3日12:", at(2024, 5, 3, 12)},
      {"2024年5月3日:30", at(2024, 5, 3, 0, 30)},
      {"2024年5月3日12:30:15", at(2024, 5, 3, 12, 30, 15)},
      {"2024年5月3日12::30", at(2024, 5, 3, 12, 0, 30)},
      {"2024年5月3日12时30分15", at(2024, 5, 3, 12, 30, 15)},
      {"2024年5月3日12时30分", at(2024, 5, 3, 12, 30)},
      {"2024年5月3日12时30分15秒", at(2024, 5, 3, 12, 30, 15)},
      {"2024年5月3日12时30分15秒以后", at(2024, 5, 3, 12, 30, 15)},  // nothing after 秒 is read
      {"2024年5月3日13时", at(2024, 5, 3, 13)},
      {"2024年5月3日秒", at(2024, 5, 3)},
      {"２０２４年５月３日１２：３０", at(2024, 5, 3, 12, 30)},  // full-width folded first
      {"2024-5-3", at(2024, 5, 3)},
      {"2024/05/03", at(2024, 5, 3)},
      {"2024-5-3 12:30", at(2024, 5, 3, 12, 30)},
      {"2024/5/3 8:05:09", at(2024, 5, 3, 8, 5, 9)},
      {"2024-5-3 12时30分", at(2024, 5, 3, 12, 30)},
      {"2000年2月29日23:59:59", at(2000, 2, 29, 23, 59, 59)},
      {"9999年12月31日", at(9999, 12, 31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_to_date_time(c.text), value_of(c.parts));
  }
  // The first valid day and the failure mark are the same value, so a result of kMinDateTime alone
  // does not tell a caller which one it got.
  EXPECT_EQ(text_to_date_time("100年1月1日"), kMinDateTime);
  EXPECT_EQ(text_to_date_time("9999年12月31日"), kMaxDateTime);
}

TEST(TextToDateTime, UnreadableTextGivesTheFailureMark) {
  // A fault anywhere fails the whole text; the date is not kept when only the time is bad. After 日
  // the time must follow directly, while the - and / forms need exactly one blank before it, and
  // both separators of a date must be alike.
  const char* const unreadable[] = {
      "",
      "abc",
      "2024年5月3日24:00",
      "2024年5月3日12:60",
      "2024年5月3日12:30:60",
      "2024年5月3日12:30am",
      "2024年5月3日12:30 ",
      "2024年5月3日 12:30",
      "2024年5月3日　12:30",  // the ideographic space folds to a blank
      "2024年5月3日1234567",
      "2024年5月3日12:30:15:00",
      "2024年2月30日",
      "2023年2月29日",
      "2024年13月1日",
      "2024年0月1日",
      "2024年5月0日",
      "99年1月1日",
      "10000年1月1日",
      "2024年5月",
      "2024年5月3",
      "5月3日",
      "年5月3日",
      " 2024年5月3日",
      "2024-5/3",
      "2024-5-3 ",
      "2024-5-3T12:30",
      "2024-5-3  12:30",
      "2024-5-312:30",
      "2024.5.3",
      "2024-5-3 24:00",
  };
  for (const char* text : unreadable) {
    SCOPED_TRACE(text);
    EXPECT_EQ(text_to_date_time(text), kMinDateTime);
  }
  // The date takes 15 bytes and the NUL is the 16th. The explicit length keeps it in the string;
  // built from a plain literal, the text would end before it and read as a valid date.
  EXPECT_EQ(text_to_date_time(std::string("2024年5月3日\0", 16)), kMinDateTime);
}

}  // namespace
}  // namespace vn
