/*
 * Adds attendance records to a test database, computes wages from them and reads the result back
 * from the main grid as text. Most tests go through compute(), which passes an employee, a period
 * and rates to compute_wages(); the titles then stand in row 0 and one employee in each row below.
 * The return value tells whether the grid was taken over, and the sheet's mode is checked along
 * with it. The last test goes below the grid and compares the single pass over all records with a
 * separate collection for each name.
 */
#include "wages/wage_computation.h"
#include "support/sheet_binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "platform/text/text.h"
#include "sheets/grid_layouts.h"
#include "sheets/record_texts.h"
#include "sheets/sheet_view.h"
#include "support/sheet_fixture.h"

namespace vn {
namespace {

using test_support::kSheet;
using test_support::Rec;

class WageComputation : public test_support::SheetFixture {
 protected:
  // An empty year, month or day sets no condition, so the defaults take in records of every date.
  bool compute(const std::string& employee, const WageRates& rates = {}, std::string year = "",
               std::string month = "", std::string day = "") {
    return compute_wages(context, {employee, year, month, day, rates});
  }
  // Gives "number:name" for each row and stops at the first empty name, so it suits only tests in
  // which no employee has an empty name.
  std::vector<std::string> names_column() const {
    std::vector<std::string> names;
    for (int r = 1; r < context.main_grid.rows() && !cell(r, 1).empty(); ++r)
      names.push_back(cell(r, 0) + ":" + cell(r, 1));
    return names;
  }
};

TEST_F(WageComputation, WorkedExampleGivesThePayOfEachColumn) {
  add({{.name = "张三", .regular = "100", .overtime = "4", .pieces = "6", .late = "10"},
       {.name = "张三", .regular = "60", .overtime = "6", .pieces = "4", .late = "20"}});
  // Both records are summed before the rates apply: 160 * 20 = 3200, 10 * 30 = 300 and 10 / 5 * 2
  // = 4 make 3504. From that goes 30 * 0.5 = 15 for lateness, which leaves 3489.
  WageRates rates;
  rates.regular_rate = 20;
  rates.overtime_rate = 30;
  rates.piece_unit = 5;
  rates.piece_price = 2;
  rates.late_deduction = 0.5;
  ASSERT_TRUE(compute("张三", rates, "2018", "11"));
  EXPECT_EQ(row_texts(0, 9, 14),
            (std::vector<std::string>{"正班工资(元)", "加班工资(元)", "计件工资(元)", "总工资(元)",
                                      "扣除工资(元)", "所得工资(元)"}));
  EXPECT_EQ(row_texts(1, 0, 8), (std::vector<std::string>{"1", "张三", "2018年11月", "160", "10",
                                                          "10", "0", "30", "0"}));
  EXPECT_EQ(row_texts(1, 9, 14),
            (std::vector<std::string>{"3200", "300", "4", "3504", "15", "3489"}));
  EXPECT_EQ(context.sheet.mode(), SheetMode::free_table);
  EXPECT_TRUE(cell(2, 1).empty());
}

TEST_F(WageComputation, EveryEmployeeInFirstAppearanceOrderWithoutThoseOutsideThePeriod) {
  // The last name contains a comma and must stay one employee; splitting it would add its hour to
  // two others.
  add({{.name = "张三", .month = 11, .regular = "8"},
       {.name = "李四", .month = 10, .regular = "7"},
       {.name = "张三", .month = 11, .regular = "8.5"},
       {.name = "王五", .month = 11, .regular = "6"},
       {.name = "张三,李四", .month = 11, .regular = "1"}});
  ASSERT_TRUE(compute("所有"));
  EXPECT_EQ(names_column(),
            (std::vector<std::string>{"1:张三", "2:李四", "3:王五", "4:张三,李四"}));
  EXPECT_EQ(cell(1, 3), "16.5");

  ASSERT_TRUE(compute("所有", {}, "", "11"));
  // The employee whose only record is from October has no row, and the numbering closes the gap.
  EXPECT_EQ(names_column(), (std::vector<std::string>{"1:张三", "2:王五", "3:张三,李四"}));
  EXPECT_EQ(cell(2, 3), "6");
  EXPECT_EQ(cell(1, 2), "11月");
}

TEST_F(WageComputation, PeriodTextAndConditions) {
  // The hours 1, 2, 4 and 8 make every sum unique, so the total tells which records matched: 13 is
  // 1 + 4 + 8, the three records of May.
  add({{.name = "甲", .year = 2018, .month = 5, .day = 5, .regular = "1"},
       {.name = "甲", .year = 2018, .month = 7, .day = 5, .regular = "2"},
       {.name = "甲", .year = 2018, .month = 5, .day = 6, .regular = "4"},
       {.name = "甲", .year = 2019, .month = 5, .day = 5, .regular = "8"}});
  struct Case {
    const char *year, *month, *day, *text, *regular;
  };
  // Conditions compare as numbers, so full-width digits, blanks and "2018.0" all find 2018, while
  // the period text repeats them as typed. If nothing matches, the titles are still written,
  // without a row below them.
  const Case cases[] = {
      {"2018", "", "5", "2018年5日", "3"},  // day 5 of every month of 2018
      {"", "5", "", "5月", "13"},
      {"2018", "5", "6", "2018年5月6日", "4"},
      {"", "", "", "", "15"},
      {"２０１８", "", " 5 ", "２０１８年 5 日", "3"},  // full-width digits and blanks
      {"2018.0", "", "", "2018.0年", "7"},
      {"2018", "abc", "", "", ""},  // no record can match a text that is not a number
      {"2020", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.year) + "/" + c.month + "/" + c.day);
    // Back to the bound mode before each case; otherwise the free_table expectation would already
    // hold from the case before.
    test_support::enter_mode(context, 0);
    ASSERT_TRUE(compute("甲", {}, c.year, c.month, c.day));
    EXPECT_EQ(cell(1, 2), c.text);
    EXPECT_EQ(cell(1, 3), c.regular);
    EXPECT_EQ(cell(0, 14), "所得工资(元)");
    EXPECT_EQ(context.sheet.mode(), SheetMode::free_table);
  }
  // "所有" with a year that is not a number: the sheet has records, so the titles and no row.
  ASSERT_TRUE(compute("所有", {}, "x"));
  EXPECT_TRUE(cell(1, 1).empty());
}

TEST_F(WageComputation, RatesAtTheThresholdAndPieceUnitZero) {
  add({{.name = "甲",
        .regular = "10",
        .overtime = "10",
        .pieces = "10",
        .absence = "2",
        .late = "3",
        .leave = "4"},
       {.name = "乙", .pieces = "0"}});
  // The rates stand in the order regular, overtime, absence, late, leave, piece unit, piece price.
  struct Case {
    WageRates rates;
    std::vector<std::string> pay_of_甲;  // columns 9 to 14
    std::string piece_pay_of_乙;
  };
  const double below = 0.00000005;
  // A negative rate counts like a positive one: overtime 10 * -2 = -20 and absence 2 * -1 = -2
  // leave -20 - (-2) = -18. With all three deductions, 2 * 1 + 3 * 10 + 4 * 100 = 432. With unit 0
  // and price 2, 10 pieces give infinity and 0 pieces give 0 / 0, which is not a number; a price
  // of 0 skips the division.
  const Case cases[] = {
      // The regular rate has no threshold; the others count only above 1e-7.
      {{below, below, below, below, below, 1, below},
       {"5e-07", "0", "0", "5e-07", "0", "5e-07"},
       "0"},
      {{0, 1e-7, 0, 0, 0, 1, 1e-7}, {"0", "0", "0", "0", "0", "0"}, "0"},
      {{0, -2, -1, 0, 0, 1, 0}, {"0", "-20", "0", "-20", "-2", "-18"}, "0"},
      // Deductions in the order absence, late, leave.
      {{0, 0, 1, 10, 100, 1, 0}, {"0", "0", "0", "0", "432", "-432"}, "0"},
      // piece_unit 0: an unbounded division, shown, never an end of the program.
      {{0, 0, 0, 0, 0, 0, 2}, {"0", "0", "∞", "∞", "0", "∞"}, "非数字"},
      {{0, 0, 0, 0, 0, 0, -2}, {"0", "0", "-∞", "-∞", "0", "-∞"}, "非数字"},
      {{0, 0, 0, 0, 0, 0, 0}, {"0", "0", "0", "0", "0", "0"}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pay_of_甲[0] + " " + c.pay_of_甲[2]);
    ASSERT_TRUE(compute("所有", c.rates));
    EXPECT_EQ(row_texts(1, 9, 14), c.pay_of_甲);
    EXPECT_EQ(cell(2, 11), c.piece_pay_of_乙);
    // 甲's absence, lateness and leave are not 乙's.
    EXPECT_EQ(cell(2, 13), "0");
  }
}

TEST_F(WageComputation, RealColumnsEnterWithTheirExactThirtyTwoBitValue) {
  add({{.name = "甲", .regular = "0.1", .absence = "0.1", .late = "0.1", .leave = std::nullopt},
       {.name = "甲", .regular = std::nullopt, .absence = "0.2"}});
  ASSERT_TRUE(compute("甲"));
  // Each value is widened to double before the addition. Adding in 32 bits would round once more
  // and could give another text.
  const double absence = static_cast<double>(0.1f) + static_cast<double>(0.2f);
  // The regular hours keep their decimal 0.1, whereas the lateness below shows the digits that 0.1
  // takes on as a 32-bit value.
  EXPECT_EQ(cell(1, 3), "0.1");
  EXPECT_EQ(cell(1, 6), number_to_text(absence));
  EXPECT_EQ(cell(1, 7), "0.1000000014901");
  EXPECT_EQ(cell(1, 8), "0");  // NULL counts as 0
}

// False means that neither the grid nor the mode was touched. "所有" needs at least one employee to
// be found, but a single name is accepted without records and still replaces the grid with the
// titles.
TEST_F(WageComputation, NothingToComputeLeavesGridAndModeAlone) {
  context.main_grid.set_cell_text(1, 1, "earlier");
  test_support::enter_mode(context, 0);
  EXPECT_FALSE(compute("所有"));
  EXPECT_EQ(cell(1, 1), "earlier");
  EXPECT_EQ(context.sheet.mode(), SheetMode::bound);

  // With the database closed: "所有" has nothing; one name gives the titles only.
  add({{.name = "甲", .regular = "1"}});
  context.attendance_db.db_close();
  EXPECT_FALSE(compute("所有"));
  EXPECT_EQ(cell(1, 1), "earlier");
  EXPECT_TRUE(compute("甲"));
  EXPECT_EQ(cell(0, 9), "正班工资(元)");
  EXPECT_TRUE(cell(1, 1).empty());
  EXPECT_EQ(context.sheet.mode(), SheetMode::free_table);
}

TEST_F(WageComputation, EmptyEmployeeIsOneNameLikeAnyOther) {
  add({{.name = "甲", .regular = "1"}});
  ASSERT_TRUE(compute(""));
  EXPECT_EQ(cell(0, 1), "姓名");
  EXPECT_TRUE(cell(1, 0).empty());
  // Only the record with an empty text is counted. The one whose name is NULL is another matter,
  // so the sum is 2 and not 6.
  add({{.name = "", .regular = "2"}, {.name = std::nullopt, .regular = "4"}});
  ASSERT_TRUE(compute(""));
  EXPECT_EQ(row_texts(1, 0, 3), (std::vector<std::string>{"1", "", "", "2"}));
}

// The grid takes the rows of the employees computed, and never fewer than the layout's: the
// rows of a larger sheet shown before go.
TEST_F(WageComputation, TheGridTakesTheRowsOfItsEmployeesAndNoMore) {
  add({{.name = "甲"}, {.name = "乙"}, {.name = "丙"}});
  // A grid that is too large and, further down, one that is too small must both end at the
  // layout's row count.
  context.main_grid.set_rows(400);
  context.main_grid.set_cell_text(10, 3, "old");
  ASSERT_TRUE(compute("所有"));
  EXPECT_EQ(context.main_grid.rows(), kMainGridRows);
  EXPECT_EQ(cell(3, 1), "丙");
  EXPECT_TRUE(cell(10, 3).empty());
  context.main_grid.set_rows(2);
  ASSERT_TRUE(compute("所有"));
  EXPECT_EQ(context.main_grid.rows(), kMainGridRows);
  EXPECT_EQ(cell(3, 0), "3");

  std::vector<Rec> many;
  for (int i = 0; i < kMainGridRows + 5; ++i) many.push_back({.name = "员工" + std::to_string(i)});
  add(many);
  ASSERT_TRUE(compute("所有"));
  // The 3 earlier employees and the kMainGridRows + 5 new ones make kMainGridRows + 8 rows, and
  // the title row adds one more.
  EXPECT_EQ(context.main_grid.rows(), kMainGridRows + 9);
  EXPECT_EQ(cell(kMainGridRows + 8, 1), "员工" + std::to_string(kMainGridRows + 4));
}

// Names that differ only in letter case are one employee, as the database compares them: one
// row under the spelling met first, each record counted once.
TEST_F(WageComputation, NamesThatDifferOnlyInCaseMakeOneRow) {
  add({{.name = "Tom", .regular = "8"},
       {.name = "李四", .regular = "2"},
       {.name = "tom", .regular = "6"},
       {.name = "TOM", .month = 10, .regular = "1"}});
  WageRates rates;
  rates.regular_rate = 10;
  ASSERT_TRUE(compute("所有", rates));
  // The spellings add up to 8 + 6 + 1 = 15 hours under the first one met.
  EXPECT_EQ(names_column(), (std::vector<std::string>{"1:Tom", "2:李四"}));
  EXPECT_EQ(cell(1, 3), "15");
  EXPECT_EQ(cell(1, 14), "150");

  ASSERT_TRUE(compute("所有", rates, "", "10"));
  // Only the record spelled TOM falls in October, yet the row keeps the spelling found first in
  // the whole sheet. The spelling is thus settled before the period filters the records.
  EXPECT_EQ(names_column(), (std::vector<std::string>{"1:Tom"})) << "named as first met";
  EXPECT_EQ(cell(1, 3), "1");

  ASSERT_TRUE(compute("tom", rates));
  // A single employee is shown as asked for, not as first stored, while the sum still covers all
  // spellings.
  EXPECT_EQ(names_column(), (std::vector<std::string>{"1:tom"}));
  EXPECT_EQ(cell(1, 3), "15");
}

TEST_F(WageComputation, NamesStoredWithBlanksAroundThemAreTheTrimmedEmployee) {
  // One name ends in an ordinary blank and another starts with U+3000, the full-width one. Both
  // have to be trimmed for 8 + 4 + 1 = 13 hours to meet in one row.
  add({{.name = "周杰 ", .regular = "8"},
       {.name = "李四", .regular = "2"},
       {.name = "周杰", .regular = "4"},
       {.name = "\u3000周杰", .regular = "1"}});
  WageRates rates;
  rates.regular_rate = 10;
  ASSERT_TRUE(compute("所有", rates));
  EXPECT_EQ(names_column(), (std::vector<std::string>{"1:周杰", "2:李四"}));
  EXPECT_EQ(cell(1, 3), "13");
  EXPECT_EQ(cell(1, 14), "130");
}

TEST_F(WageComputation, EmployeesPastTheLastRowAreLeftOutWithAWarning) {
  test_support::NoticeLog notices;
  context.prompts = &notices;
  std::vector<Rec> records;
  for (int i = 1; i <= 12; ++i) records.push_back({.name = "员工" + std::to_string(i)});
  add(records);
  // Ten rows hold the titles and 9 employees, so 3 of the 12 are left out and counted in the
  // notice.
  context.main_grid.set_max_rows(10);
  context.main_grid.set_rows(2);
  ASSERT_TRUE(compute("所有"));
  EXPECT_EQ(context.main_grid.rows(), 10);
  EXPECT_EQ(cell(9, 1), "员工9");
  EXPECT_EQ(notices.texts(), std::vector<std::string>{"表格只能显示前9条记录，另有3条记录未显示"});
  // The log is a local of this test while the context belongs to the fixture and outlives it, so
  // the pointer must not stay behind.
  context.prompts = nullptr;
}

// The one pass over the sheet must give what one statement per employee gives, bit for bit, also
// for names the database takes as equal (ASCII case), names stored with blanks around them,
// records without a name and empty values.
TEST_F(WageComputation, OnePassMatchesOneStatementPerName) {
  std::vector<Rec> records;
  const char* names[] = {"Tom", "李四", "tom", "", "TOM ", "王五", "张三,李四", " 王五"};
  // The counters run with different periods, so names, dates and empty values meet in many
  // combinations. The fractional hours make rounding depend on the order of addition, which the
  // comparison at the end would reveal.
  for (int i = 0; i < 160; ++i) {
    Rec r;
    r.name = names[i % 8];
    if (i % 17 == 0) r.name = std::nullopt;
    r.year = 2017 + i % 3;
    r.month = 1 + i % 12;
    r.day = 1 + i % 28;
    r.regular = std::to_string(i * 0.37);
    r.overtime = i % 5 == 0 ? std::optional<std::string>() : std::to_string(i * 0.1);
    r.pieces = std::to_string(i % 9);
    r.absence = std::to_string(i * 0.013);
    r.late = std::to_string(i % 11 * 0.7);
    r.leave = i % 4 == 0 ? std::optional<std::string>() : std::to_string(i * 0.31);
    records.push_back(r);
  }
  add(records);
  const char* periods[][3] = {{"", "", ""},      {"2018", "", ""},  {"", "3", ""},
                              {"2019", "", "5"}, {"2017", "x", ""}, {"1999", "", ""}};
  for (const auto& p : periods) {
    SCOPED_TRACE(std::string(p[0]) + "/" + p[1] + "/" + p[2]);
    const WagePeriod period = build_wage_period(p[0], p[1], p[2]);
    std::vector<WageRow> fast;
    ASSERT_TRUE(collect_all_rows(context.attendance_db, kSheet, period, fast));

    // The reference way starts here: the names are read in sheet order, repeats included, so that
    // the first spelling of each employee also fixes the order of the rows.
    std::vector<std::string> stored;
    const RecordSet all = context.attendance_db.db_query(select_all_statement(kSheet));
    for (; !context.attendance_db.at_end(all); context.attendance_db.move_next(all))
      stored.push_back(context.attendance_db.field(all, 2).to_text());
    const StoredSpellings spellings(stored);
    std::vector<WageRow> by_name;
    std::unordered_set<std::string> seen;
    // employee_key() gives equal keys for names that count as one employee, so each is collected
    // once. The trimmed name then brings in all its stored spellings, and the rows are appended to
    // by_name.
    for (const std::string& name : stored)
      if (seen.insert(employee_key(name)).second) {
        const std::string employee = trim_name_blanks(name);
        collect_spelling_rows(context.attendance_db, kSheet, employee, spellings.of(employee),
                              period, by_name);
      }

    // An ASSERT, because the loop below uses the index of one vector to read the other.
    ASSERT_EQ(fast.size(), by_name.size());
    for (std::size_t i = 0; i < fast.size(); ++i) {
      EXPECT_EQ(fast[i].name, by_name[i].name);
      // Compares the stored bits, which is stricter than ==: even 0.0 and -0.0 would count as
      // different.
      EXPECT_EQ(std::memcmp(&fast[i].sums, &by_name[i].sums, sizeof(WageSums)), 0) << fast[i].name;
    }
  }
}

}  // namespace
}  // namespace vn
