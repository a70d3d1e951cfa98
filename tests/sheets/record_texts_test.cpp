/*
 * Feeds tables of typed names and dates to the text functions and compares what comes back with
 * the form a record stores. Names lose the blanks at their ends, and spellings that trim to one
 * name are gathered under it. Dates are read into parts and written back as text, so an accepted
 * row checks both directions. In both tables a null expectation means that the input is refused.
 */
#include "sheets/record_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vn {
namespace {

TEST(EmployeeName, BlanksAroundItGoAndAControlCharacterRefusesIt) {
  struct Case {
    const char* typed;
    const char* taken;  // nullptr: refused
  };
  const Case cases[] = {
      {"周杰", "周杰"},
      {"周杰 ", "周杰"},
      {" \u3000周杰\u3000 ", "周杰"},
      {"周 杰", "周 杰"},  // a blank inside stays
      {"   ", ""},
      {"孙七\n助理", nullptr},
      {"孙七\r\n", nullptr},
      {"\t孙七", nullptr},
      {"孙七\x7f", nullptr},
      {"孙七\u0085", nullptr},       // a C1 control character
      {"孙七\u00a0", "孙七\u00a0"},  // no control character, and no blank of ours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The preset text shows that a refusal leaves the output alone: "\t孙七" returns false and out
    // still reads "untouched", while three blanks are accepted and give an empty name.
    std::string out = "untouched";
    EXPECT_EQ(clean_employee_name(c.typed, out), c.taken != nullptr);
    EXPECT_EQ(out, c.taken ? c.taken : "untouched");
  }
  EXPECT_EQ(employee_key(" Tom\u3000"), employee_key("tom"));
  EXPECT_NE(employee_key("Tom"), employee_key("Tommy"));
}

TEST(EmployeeName, TheSpellingsOfAnEmployeeAreTheStoredNamesThatTrimToIt) {
  const StoredSpellings spellings({"周杰 ", "李四", "周杰", "\u3000周杰", "周杰 ", "Tom", "tom "});
  // The name asked for comes first, then the other spellings in stored order without repeats: "周杰
  // " is stored twice and listed once.
  EXPECT_EQ(spellings.of("周杰"), (std::vector<std::string>{"周杰", "周杰 ", "\u3000周杰"}));
  EXPECT_EQ(spellings.of("李四"), std::vector<std::string>{"李四"});
  EXPECT_EQ(spellings.of("TOM"), (std::vector<std::string>{"TOM", "tom "}))
      << "a spelling in other letter case is found with the name itself";
  EXPECT_EQ(spellings.of("王五"), std::vector<std::string>{"王五"});
}

TEST(RecordDate, OnlyAWholeRealDateIsRead) {
  struct Case {
    const char* text;
    const char* stored;  // nullptr: no date
  };
  const Case cases[] = {
      {"2027年1月7日", "2027年1月7日"},
      {"2027年01月07日", "2027年1月7日"},
      {"2027-01-07", "2027年1月7日"},
      {"2027/1/7", "2027年1月7日"},
      {"２０２７年１月７日", "2027年1月7日"},
      {"２０２７／１／７", "2027年1月7日"},
      {"\u30002027-1-7 ", "2027年1月7日"},
      {"2024-2-29", "2024年2月29日"},
      {"2027-2-29", nullptr},
      {"2027-13-1", nullptr},
      {"1月3日", nullptr},
      {"2027年1月", nullptr},
      {"2027-1", nullptr},
      {"2027-1-7 8:30", nullptr},
      {"2027年1月7日8时", nullptr},
      {"2027年1月7日x", nullptr},
      {"2027.1.7", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<DateTimeParts> date = read_record_date(c.text);
    ASSERT_EQ(date.has_value(), c.stored != nullptr);
    if (date) {
      // Leading zeros go on the way through: "2027-01-07" gives 2027, 1 and 7, which is written as
      // 2027年1月7日.
      EXPECT_EQ(record_date_text(date->year, date->month, date->day), c.stored);
    }
  }
}

}  // namespace
}  // namespace vn
