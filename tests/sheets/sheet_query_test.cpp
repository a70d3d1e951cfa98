/*
 * Follows an attendance query from the four boxes of the query window to the grid. The boxes
 * become one SQL statement, the statement fills the rows below the titles, and a totals row closes
 * a result that has records. A statement that could run is kept as the sheet's current query, and
 * later deletes and re-queries run it again, so the tests compare that kept text as well as the
 * cells. The fixture supplies the database, the grid and the context that these steps share; tests
 * add their records first and then run the query.
 */
#include "sheets/sheet_query.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/db/jet_sql.h"
#include "sheets/cell_write_back.h"
#include "sheets/record_commands.h"
#include "sheets/record_texts.h"
#include "sheets/sheet_view.h"
#include "support/sheet_binding.h"
#include "support/sheet_fixture.h"

namespace vn {
namespace {

using test_support::Rec;

TEST(QueryStatement, ConditionInBoxOrderWithQuotedNameAndNumericDates) {
  // fails marks boxes where a date part is no number. Its text then goes into the condition in
  // quotes, as in [年]='abc', and the statement is flagged instead of being left without the
  // condition.
  struct Case {
    QueryBoxes boxes;
    std::string where;
    bool fails;
  };
  const Case cases[] = {
      {{}, "", false},
      {{"", "2018", "", ""}, " where [年]=2018", false},
      {{"张三", "", "11", ""}, " where [姓名]='张三' and [月]=11", false},
      {{"O'Neil", "2018", "3", "5"},
       " where [姓名]='O''Neil' and [年]=2018 and [月]=3 and [日]=5",
       false},
      {{"", "abc", "", ""}, " where [年]='abc'", true},
      {{"", "", "1'", ""}, " where [月]='1'''", true},
      {{"", "２０１８", " 3 ", ".5"}, " where [年]=2018 and [月]=3 and [日]=0.5", false},
      {{"", "-5.", "", ""}, " where [年]=-5", false},
  };
  for (const Case& c : cases) {
    // The table name holds a closing bracket, which has to be doubled inside the brackets: 考]勤
    // becomes [考]]勤]. Unescaped, it would end the name early.
    const QueryStatement s = build_query_statement("考]勤", c.boxes);
    EXPECT_EQ(s.sql, "select * from [考]]勤]" + c.where);
    EXPECT_EQ(s.compares_number_with_text, c.fails) << s.sql;
  }
}

TEST(DistinctEmployees, NamesThatDifferOnlyInBlanksOrAsciiCaseAreOneUnderTheFirstSpelling) {
  EXPECT_EQ(distinct_employees({"周杰 ", "李四", "周杰", "　周杰", "Tom", "tom　"}),
            (std::vector<std::string>{"周杰", "李四", "Tom"}));
}

class Query : public test_support::SheetFixture {
 protected:
  // Returns the number of records put into the grid. The totals row is not counted, and a query
  // that is refused or fails gives 0.
  int run(const std::string& name, const std::string& year = "", const std::string& month = "",
          const std::string& day = "") {
    return run_attendance_query(context, {name, year, month, day});
  }
  std::vector<std::string> names_shown() const { return column_below_titles(1); }
};

TEST_F(Query, FiltersByNameAndDateAndEndsWithTotals) {
  add({{.name = "张三", .year = 2018, .month = 3, .regular = "8"},
       {.name = "李四", .year = 2018, .month = 4, .regular = "8.5"},
       {.name = "张三", .year = 2019, .month = 4, .regular = "1"},
       {.name = "O'Neil", .year = 2019, .month = 3, .regular = "2"},
       {.name = "张三", .year = 2019, .month = 3, .regular = "4"}});
  struct Case {
    QueryBoxes boxes;
    std::vector<std::string> names;
    std::string regular_total;
  };
  // Expected names include the closing 总计, so their count is also the row number of the totals:
  // for 2018 there are three entries, and row 3 holds 8 + 8.5 = 16.5. A result without records has
  // no totals row, hence the empty lists.
  const Case cases[] = {
      {{}, {"张三", "李四", "张三", "O'Neil", "张三", "总计"}, "23.5"},
      {{"", "2018", "", ""}, {"张三", "李四", "总计"}, "16.5"},
      {{"张三", "", "3", ""}, {"张三", "张三", "总计"}, "12"},
      {{"O'Neil", "", "", ""}, {"O'Neil", "总计"}, "2"},
      {{"王五", "", "", ""}, {}, ""},
      {{"", "二〇一八", "", ""}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxes.name + "/" + c.boxes.year + "/" + c.boxes.month);
    run_attendance_query(context, c.boxes);
    EXPECT_EQ(names_shown(), c.names);
    if (!c.names.empty()) {
      EXPECT_EQ(cell(static_cast<int>(c.names.size()), 3), c.regular_total);
    }
    EXPECT_EQ(cell(0, 10), "请假时间");
    const QueryStatement statement = build_query_statement(test_support::kSheet, c.boxes);
    // A flagged statement leaves the current query empty. One that runs but finds nothing, as for
    // 王五, is kept like any other.
    EXPECT_EQ(context.sheet.current_query(),
              statement.compares_number_with_text ? std::string() : statement.sql);
  }
}

TEST_F(Query, TheNameIsTakenWithoutItsBlanksAndNeverWithAControlCharacter) {
  add({{.name = "张三", .regular = "8"}, {.name = "李四"}, {.name = "张三", .regular = "1"}});
  run(" 张三\u3000");
  EXPECT_EQ(names_shown(), (std::vector<std::string>{"张三", "张三", "总计"}));
  const std::string query = context.sheet.current_query();
  // The kept statement is the one built from the trimmed name, so a re-query does not depend on
  // the blanks that were typed.
  EXPECT_EQ(query, build_query_statement(test_support::kSheet, {"张三", "", "", ""}).sql);

  test_support::NoticeLog notices;
  context.prompts = &notices;
  for (const char* name : {"张三\n", "孙七\n助理", "\t张三"}) {
    EXPECT_EQ(run(name), 0);
    EXPECT_EQ(names_shown(), (std::vector<std::string>{"张三", "张三", "总计"}))
        << "the grid stays as it was";
    EXPECT_EQ(context.sheet.current_query(), query);
  }
  // One notice for each of the three refused names; the successful query above ran before the log
  // was attached.
  EXPECT_EQ(notices.texts(), std::vector<std::string>(3, std::string(kNameControlCharacterNotice)));
  // The log is local to this test while the context belongs to the fixture, so the pointer is
  // taken back before the log is destroyed.
  context.prompts = nullptr;
}

TEST_F(Query, RowsShowEveryFieldAndNumbersAsSixtyFourBitTexts) {
  add({{.name = "甲",
        .regular = std::nullopt,
        .overtime = "1.25",
        .pieces = "3",
        .absence = "0.1",
        .late = "2",
        .leave = "0.5"},
       {.name = "甲", .regular = "8", .absence = "0.1"}});
  ASSERT_EQ(run(""), 2);
  const std::string id = cell(1, 0);
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(std::to_string(std::stoi(id)), id);
  EXPECT_EQ(cell(1, 2), "2018年11月3日");
  EXPECT_EQ(cell(1, 3), "0");
  EXPECT_EQ(cell(1, 4), "1.25");
  EXPECT_EQ(cell(1, 5), "");
  // Absence days come back as a 32-bit float widened to 64 bits, so 0.1 shows as 0.1000000014901.
  // The total adds the widened values, which is why two such records give 0.2000000029802 and not
  // 0.2.
  EXPECT_EQ(cell(1, 7), "0.1000000014901");
  EXPECT_EQ(cell(1, 8), "2");
  EXPECT_EQ(cell(1, 11), "");
  // Totals: 3, 4, 6, 7, 8, 9 only.
  EXPECT_EQ(row_texts(3, 0, 10), (std::vector<std::string>{"", "总计", "", "8", "1.25", "", "3",
                                                           "0.2000000029802", "2", "0.5", ""}));
}

// A date box without a number fails the query, and leaves no statement for the re-run of the
// delete window or a restore: that re-run fails too and keeps what the grid shows by then.
TEST_F(Query, ADateBoxWithoutANumberFailsNowAndOnEveryReRun) {
  add({{.name = "甲", .regular = "8"}});
  const QueryBoxes cases[] = {{"", "abc", "", ""}, {"甲", "", "三", ""}, {"", "2018", "11", "x'"}};
  for (const QueryBoxes& boxes : cases) {
    SCOPED_TRACE(boxes.year + "/" + boxes.month + "/" + boxes.day);
    // The planted text makes the clearing visible: a failed query still resets the grid to its
    // titles, so this cell must be blank afterwards.
    context.main_grid.set_cell_text(1, 1, "old");
    test_support::enter_mode(context, 1);
    EXPECT_EQ(run_attendance_query(context, boxes), 0);
    EXPECT_EQ(context.sheet.mode(), SheetMode::free_table)
        << "a query that did not run binds nothing";
    EXPECT_EQ(cell(0, 1), "姓名");
    EXPECT_EQ(cell(1, 1), "");
    EXPECT_EQ(cell(2, 1), "");
    // The statement left behind must not run either. Otherwise the re-query below would replace
    // what the grid shows by then.
    EXPECT_FALSE(context.attendance_db.db_query(context.sheet.current_query()));
    context.main_grid.set_cell_text(1, 1, "shown since");
    requery_into_grid(context);
    EXPECT_EQ(cell(1, 1), "shown since");
    EXPECT_EQ(cell(0, 1), "姓名");
  }
  // With the connection closed even empty boxes, which make a valid statement, return 0 and leave
  // the titles over blank rows.
  context.attendance_db.db_close();
  EXPECT_EQ(run(""), 0);
  EXPECT_EQ(cell(0, 9), "请假时长");
  EXPECT_EQ(cell(1, 1), "");
}

TEST_F(Query, TheGridTakesTheRowsOfItsRecordsAndTotalsAndNoMore) {
  std::vector<Rec> records(35, Rec{.name = "甲", .regular = "1"});
  add(records);
  ASSERT_EQ(context.main_grid.rows(), kMainGridRows);
  ASSERT_EQ(run(""), 35);
  // One title row, 35 records and the totals row make 37, with the totals in row 36.
  EXPECT_EQ(context.main_grid.rows(), 37);
  EXPECT_EQ(cell(36, 1), "总计");
  EXPECT_EQ(cell(36, 3), "35");
  context.main_grid.set_rows(50);
  ASSERT_EQ(run("", "2018"), 35);
  EXPECT_EQ(context.main_grid.rows(), 37) << "rows left by a larger grid go";
  EXPECT_EQ(cell(36, 1), "总计");
}

TEST_F(Query, RecordsPastTheLastRowButOneAreLeftOutYetTotalled) {
  test_support::NoticeLog notices;
  context.prompts = &notices;
  std::vector<Rec> records;
  for (int i = 1; i <= 45; ++i)
    records.push_back({.name = "员工" + std::to_string(i), .pieces = std::to_string(i)});
  add(records);
  context.main_grid.set_max_rows(40);
  // Of 40 rows the titles and the totals take one each, which leaves 38 for records and 7 of the
  // 45 unshown. The total still covers them all: 1 + 2 + ... + 45 = 1035, where the shown rows
  // alone would give 741.
  ASSERT_EQ(run(""), 38);
  EXPECT_EQ(context.main_grid.rows(), 40);
  EXPECT_EQ(cell(38, 1), "员工38");
  EXPECT_EQ(cell(39, 1), "总计");
  EXPECT_EQ(cell(39, 6), "1035") << "pieces of all 45 records";
  EXPECT_EQ(notices.texts(), std::vector<std::string>{"表格只能显示前38条记录，另有7条记录未显示，"
                                                      "总计行合计了全部记录"});

  notices.shown.clear();
  // The name is matched whole: 员工1 finds one record and not 员工10 to 员工19 as well.
  ASSERT_EQ(run("员工1"), 1);
  EXPECT_EQ(cell(2, 6), "1");
  EXPECT_TRUE(notices.shown.empty());
  context.prompts = nullptr;
}

// The totals row of a query result adds up what the rows above it show after every change
// that reaches the records: a cell written back, a row deleted, records deleted and re-queried.
TEST_F(Query, TheTotalsRowFollowsEditsAndDeletes) {
  using Texts = std::vector<std::string>;
  test_support::NoticeLog no_notice;
  // The user types the text over the cell, as the grid commits an edit.
  const auto type_over = [this](int row, int column, const std::string& text) {
    // The old text has to be read before the cell is overwritten, because the write-back is handed
    // both states: the new one in the grid and the old one as an argument.
    const std::string old_text = cell(row, column);
    context.main_grid.set_cell_text(row, column, text);
    write_back_cell_edit(context, row, column, old_text);
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    Texts names;   // below the titles, the totals row's "总计" included
    Texts totals;  // 正班工时, 加班时长, 件数, 旷工天数, 迟到分钟, 请假时长
  };
  // Sums of the three records added for each case, in the order of grid columns 3, 4, 6, 7, 8 and
  // 9. Regular hours, for example, are 8 + 8.5 + 4 = 20.5.
  const Texts before = {"20.5", "2", "3", "0", "0", "1.5"};
  const Case cases[] = {
      {"nothing changed", [] {}, {"张三", "李四", "张三", "总计"}, before},
      {"正班工时 written back",
       [&] { type_over(1, 3, "10"); },
       {"张三", "李四", "张三", "总计"},
       {"22.5", "2", "3", "0", "0", "1.5"}},
      {"请假时长 and 加班时长 written back",
       [&] {
         // Row 3 had no leave, so the total goes from 1.5 to 3.5; row 2 had no overtime, so that
         // total goes from 2 to 2.5.
         type_over(3, 9, "2");
         type_over(2, 4, "0.5");
       },
       {"张三", "李四", "张三", "总计"},
       {"20.5", "2.5", "3", "0", "0", "3.5"}},
      {"a refused edit leaves the totals",
       [&] { type_over(2, 3, "abc"); },
       {"张三", "李四", "张三", "总计"},
       before},
      {"a name written back",
       [&] { type_over(2, 1, "王五"); },
       {"张三", "王五", "张三", "总计"},
       before},
      {"the cursor row deleted",
       [&] {
         // Row 2 is 李四, whose 8.5 hours and 3 pieces leave the totals: 20.5 becomes 12 and the
         // pieces become 0.
         context.main_grid.set_cursor(2, 3);
         delete_cursor_record(context, no_notice);
       },
       {"张三", "张三", "总计"},
       {"12", "2", "0", "0", "0", "1.5"}},
      {"a record added",
       [&] {
         RecordValues added;
         added.name = "王五";
         added.regular_hours = "4";
         added.overtime_duration = added.absence_days = added.late_minutes = "0";
         added.piece_count = "2";
         added.leave_duration = "0.5";
         // A failed ASSERT inside a lambda leaves only the lambda, so the checks after c.change()
         // still run and report as well.
         ASSERT_TRUE(insert_attendance_record(context, added, no_notice));
       },
       {"张三", "李四", "张三", "王五", "总计"},
       {"24.5", "2", "5", "0", "0", "2"}},
      {"records deleted and queried again",
       [&] {
         // The day box narrows the delete to the 张三 record of day 1. The other 张三 stays, and the
         // totals fall by 4 hours to 16.5.
         ASSERT_TRUE(delete_specified_records(context, {"张三", "", "", "1"}, no_notice));
       },
       {"张三", "李四", "总计"},
       {"16.5", "2", "3", "0", "0", "1.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases change the stored records, so each starts from an emptied table and the same three
    // records.
    ASSERT_TRUE(context.attendance_db.db_execute("delete from [考勤]"));
    add({{.name = "张三", .regular = "8", .overtime = "2", .leave = "1.5"},
         {.name = "李四", .regular = "8.5", .pieces = "3"},
         {.name = "张三", .day = 1, .regular = "4"}});
    ASSERT_EQ(run("", "2018", "11"), 3);
    c.change();
    const Texts names = names_shown();
    EXPECT_EQ(names, c.names);
    const int totals = static_cast<int>(names.size());
    EXPECT_EQ(find_totals_row(context.main_grid), totals);
    Texts sums;
    for (int column : {3, 4, 6, 7, 8, 9}) sums.push_back(cell(totals, column));
    EXPECT_EQ(sums, c.totals);
    EXPECT_EQ(cell(totals, 0), "");
  }
}

// Without a query's totals row nothing adds one: the sheet shown whole, a re-query of it.
TEST_F(Query, ASheetShownWholeGetsNoTotalsRow) {
  add({{.name = "张三", .regular = "8"}, {.name = "李四", .regular = "8.5"}});
  test_support::keep_query(context, select_all_statement(test_support::kSheet));
  fill_grid_from_records(context);
  // -1 is the answer for a grid without a totals row. The refresh at the end of this test relies
  // on it and must leave row 2 blank instead of writing sums there.
  EXPECT_EQ(find_totals_row(context.main_grid), -1);
  test_support::NoticeLog no_notice;
  ASSERT_TRUE(delete_specified_records(context, {"李四", "", "", ""}, no_notice));
  EXPECT_EQ(names_shown(), std::vector<std::string>{"张三"});
  EXPECT_EQ(cell(2, 1), "");
  refresh_totals_row(context.main_grid);
  EXPECT_EQ(cell(2, 3), "");
}

}  // namespace
}  // namespace vn
