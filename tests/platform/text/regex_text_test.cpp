#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/text/clock.h"
#include "platform/text/regex_text.h"
#include "platform/text/text.h"

namespace vn {
namespace {

TEST(RegexExtract, TakesTheMatchOrAGroupOfIt) {
  struct Case {
    const char* pattern;
    std::string text;
    std::optional<int> group;
    const char* expected;
  };
  const Case cases[] = {
      // The date parts of an edited date cell.
      {R"((\d+)年)", "2019年1月5日", 1, "2019"},
      {R"(年(\d+)月)", "2019年1月5日", 1, "1"},
      {R"(月(\d+)日)", "2019年1月5日", 1, "5"},
      {R"(年(\d+)月)", "1月5日", 1, ""},  // the month is only found after 年
      {R"(月(\d+)日)", "1月5日", 1, "5"},
      {R"((\d+)年)", "abc", 1, ""},
      {R"((\d+)年)", "２０１９年", 1, ""},          // full-width digits are not \d
      {R"(\d+)", "中文12中3", std::nullopt, "12"},  // leftmost
      {"a.+c", "xabcbcx", std::nullopt, "abcbc"},   // greedy
      {"a.c", "a中c", std::nullopt, ""},            // "." is one byte
      {"a...c", "a中c", std::nullopt, "a中c"},
      {"ABC", "xxabcxx", std::nullopt, "abc"},     // ASCII case ignored
      {"\xC3\x84", "\xC3\xA4", std::nullopt, ""},  // no folding beyond ASCII
      {R"(\w+)", "中文abc", std::nullopt, "abc"},
      {R"((\d+))", "x12", 0, "12"},
      {R"((a)|(b))", "b", 1, ""},  // a group that took no part
      {R"((\d+))", "12", 2, ""},
      {R"((\d+))", "12", -1, ""},
      {"x*", "abc", std::nullopt, ""},
      {"", "abc", std::nullopt, ""},
      {"b", std::string("a\0b", 3), std::nullopt, "b"},
      // Patterns that do not compile.
      {"(", "(abc", std::nullopt, ""},
      {"[z-a]", "abc", std::nullopt, ""},
      {R"(\)", "abc", std::nullopt, ""},
      {"a{3,1}", "aaa", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << " on " << c.text);
    EXPECT_EQ(regex_extract(c.pattern, c.text, c.group), c.expected);
  }
}

TEST(RegexExtract, ASearchTooComplexToFinishGivesNoMatch) {
  // Exponential backtracking makes Boost give up with an exception, which must not escape.
  const std::string text(40, 'a');
  EXPECT_EQ(regex_extract("(a|aa|a*)+$b", text), "");
  EXPECT_EQ(regex_extract(R"((\w+\s?)*\d)", text), "");
}

double date_time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  double value = 0;
  EXPECT_TRUE(date_time_from_parts({year, month, day, hour, minute, second}, value));
  return value;
}

TEST(DateTextExtract, CutsAfterTheLastSuffixNotAtTheStart) {
  struct Case {
    double value;
    const char* suffix;
    const char* expected;
  };
  const Case cases[] = {
      {date_time(2018, 11, 3), "日", "2018年11月3日"},
      {date_time(2018, 11, 3, 14, 5, 6), "日", "2018年11月3日"},
      {date_time(2018, 11, 3, 14, 5, 6), "月", "2018年11月"},
      {date_time(2018, 11, 3, 14, 5, 6), "1", "2018年11月3日1"},  // the last occurrence
      {date_time(2018, 11, 3), "2", ""},                          // only at the very start
      {date_time(2018, 11, 3), "秒", ""},                         // midnight has no time part
      {date_time(2018, 11, 3, 12), "时", "2018年11月3日12时"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    EXPECT_EQ(date_text_extract(c.value, c.suffix), c.expected);
  }
}

TEST(DateTextExtract, TakesTodayFromTheClock) {
  clock_set(DateTimeParts{2024, 5, 3, 8, 15, 0});
  EXPECT_EQ(date_text_extract(std::nullopt, "日"), "2024年5月3日");
  clock_set(DateTimeParts{1999, 12, 31, 23, 59, 59});
  EXPECT_EQ(date_text_extract(std::nullopt, "日"), "1999年12月31日");
  clock_set(std::nullopt);
}

}  // namespace
}  // namespace vn
