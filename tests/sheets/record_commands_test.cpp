/*
 * Runs the commands that insert, delete and clear attendance records and compares the stored
 * columns, the grid cells and the notices with what each command should leave behind. The fixture
 * supplies the context, which ties the open database, the main grid and the sheet state together,
 * and a log that collects notices and hands out prepared answers to questions. Tables of cases
 * open a new sheet for each case, because records and grid would otherwise carry over. The last
 * test stops the writer at arbitrary moments and checks that reported writes are still in the
 * file.
 */
#include "sheets/record_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "sheets/cell_write_back.h"
#include "sheets/record_texts.h"
#include "support/crash_rounds.h"
#include "support/records_fixture.h"
#include "support/sheet_binding.h"

namespace vn {
namespace {

using test_support::kToday;

// These values are accepted as they stand, so a test that spoils one field knows what the refusal
// is about. The two time ranges are not part of them.
RecordValues entered(const std::string& name, int day = 3) {
  RecordValues v;
  v.name = name;
  v.regular_hours = "8";
  v.overtime_duration = "1.5";
  v.piece_count = "3";
  v.absence_days = "0";
  v.late_minutes = "10";
  v.leave_duration = "0.5";
  v.year = "2024";
  v.month = "5";
  v.day = std::to_string(day);
  return v;
}

Notice warning(const std::string& text) { return {text, "", NoticeIcon::warning}; }

class RecordCommands : public test_support::RecordsTest {};

TEST_F(RecordCommands, ANewRecordGoesIntoTheTopmostEmptyRowAtTheBottom) {
  struct Case {
    const char* what;
    std::vector<int> filled;  // rows whose ID cell is set, in a grid of `rows` rows
    int rows;
    int target;
  };
  // The search goes by the empty rows at the bottom. With rows 1 and 3 filled out of 5, the gap at
  // row 2 is passed over and row 4 is taken. With rows 1 to 4 filled there is none, so row 5 is
  // added.
  const Case cases[] = {
      {"three empty rows at the bottom", {1, 2, 3}, 7, 4},
      {"an empty row above a filled one is not used", {1, 3}, 5, 4},
      {"no empty row: one is appended", {1, 2, 3, 4}, 5, 5},
      {"only the title row", {}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_fresh_sheet({});
    GridModel& grid = context.main_grid;
    grid.set_rows(c.rows);
    // These rows exist in the grid alone. The stored sheet is empty, which is why the new record
    // gets ID 1 in each case.
    for (int row : c.filled) grid.set_cell_text(row, 0, "x" + std::to_string(row));
    grid.set_cell_text(c.target, 5, "keep");  // the time-range columns are not written
    grid.set_cell_text(c.target, 10, "keep");

    ASSERT_TRUE(insert_attendance_record(context, entered("张三"), log));
    EXPECT_EQ(grid.rows(), std::max(c.rows, c.target + 1));
    // Where the row is appended it did not exist when "keep" was set, so its two time-range cells
    // come out empty.
    const std::string keep = c.target < c.rows ? "keep" : "";
    const std::vector<std::string> row_cells = {"1", "张三", "2024年5月3日", "8",   "1.5", keep,
                                                "3", "0",    "10",           "0.5", keep};
    for (int col = 0; col <= 10; ++col) EXPECT_EQ(cell(c.target, col), row_cells[col]) << col;
    EXPECT_TRUE(log.shown.empty());
  }
}

TEST_F(RecordCommands, InsertedRecordHoldsTheEnteredValuesInColumnOrder) {
  open_sheet({{"李四"}});
  RecordValues v = entered("张三");
  // The stored column holds the plain digit 3, while the grid keeps the character that was typed.
  v.piece_count = "３";  // a full-width digit is still a number
  v.year = v.month = v.day = "";
  ASSERT_TRUE(insert_attendance_record(context, v, log));
  const std::vector<std::pair<const char*, std::string>> expected = {
      {"ID", "2"},         {"姓名", "张三"},    {"日期", "2024年5月17日"},
      {"正班工时", "8"},   {"加班时长", "1.5"}, {"加班时间", ""},
      {"件数", "3"},       {"旷工天数", "0"},   {"迟到分钟", "10"},
      {"请假时长", "0.5"}, {"请假时间", ""},    {"年", "2024"},
      {"月", "5"},         {"日", "17"}};  // empty date parts are today's
  // Index 1 is the new record; index 0 is 李四's.
  for (const auto& [name, value] : expected) EXPECT_EQ(column(name)[1], value) << name;
  EXPECT_EQ(cell(2, 6), "３") << "the grid shows the value as given";
}

TEST_F(RecordCommands, TheDateTextIsWrittenFromTheNumbersStored) {
  struct Case {
    const char *year, *month, *day;
    const char* date_text;  // nullptr: refused with "添加失败"
  };
  // Leading zeros and full-width digits vanish because the text is built from numbers. In "/2/"
  // the year and day are today's, giving 2024年2月17日. 29 February passes in 2024 and fails in 2027,
  // which is no leap year.
  const Case cases[] = {
      {"2027", "01", "06", "2027年1月6日"}, {"２０２７", "１", "３", "2027年1月3日"},
      {"", "2", "", "2024年2月17日"},       {"2024", "2", "29", "2024年2月29日"},
      {"2027", "2", "29", nullptr},         {"2027", "13", "1", nullptr},
      {"2027", "1.5", "1", nullptr},        {"2027", "1", "0", nullptr},
      {"27x", "1", "1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.year) + "/" + c.month + "/" + c.day);
    open_fresh_sheet({});
    log.shown.clear();
    RecordValues v = entered("张三");
    v.year = c.year;
    v.month = c.month;
    v.day = c.day;
    EXPECT_EQ(insert_attendance_record(context, v, log), c.date_text != nullptr);
    if (!c.date_text) {
      EXPECT_EQ(log.texts(), std::vector<std::string>{"添加失败"});
      EXPECT_TRUE(column("日期").empty());
      continue;
    }
    EXPECT_EQ(column("日期"), std::vector<std::string>{c.date_text});
    // Rebuilding the text from the three stored number columns must give the stored text, so the
    // two forms of the date cannot drift apart.
    EXPECT_EQ(record_date_text(std::stoi(column("年")[0]), std::stoi(column("月")[0]),
                               std::stoi(column("日")[0])),
              c.date_text);
    EXPECT_EQ(cell(1, 2), c.date_text) << "the grid shows the stored text";
  }
}

TEST_F(RecordCommands, ANameIsStoredWithoutTheBlanksAroundItAndNeverWithAControlCharacter) {
  open_sheet({{"周杰"}});
  // Blanks around a name make no other employee.
  EXPECT_FALSE(insert_attendance_record(context, entered("周杰 "), log));
  EXPECT_EQ(log.texts(), std::vector<std::string>{"为此姓名的员工已经添加过"});
  log.shown.clear();
  // The blanks removed include the full-width space, not just the ASCII one.
  ASSERT_TRUE(insert_attendance_record(context, entered("　 王五 "), log));
  EXPECT_EQ(column("姓名"), (std::vector<std::string>{"周杰", "王五"}));
  EXPECT_EQ(cell(2, 1), "王五");
  // A control character is refused even at the end of a name, where a blank would be trimmed.
  // U+0085 shows that the ones above ASCII count as well.
  for (const char* name : {"孙七\n助理", "孙七\r", "\t孙七", "孙七\x1b", "孙七\u0085"}) {
    log.shown.clear();
    EXPECT_FALSE(insert_attendance_record(context, entered(name), log));
    EXPECT_EQ(log.shown, std::vector<Notice>{warning(std::string(kNameControlCharacterNotice))});
  }
  EXPECT_EQ(column("姓名").size(), 2u);
}

TEST_F(RecordCommands, RefusedInsertionsChangeNothing) {
  struct Case {
    const char* what;
    std::string number;  // the regular hours
    std::string name;
    const char* message;
  };
  // A name is taken whatever its date and letter case: "abc" collides with the stored "ABC". "1e3"
  // is refused although SQL would read it as a number, and 21 characters are too many for the name
  // column.
  const Case cases[] = {
      {"a name that has a record for another date", "8", "李四", "为此姓名的员工已经添加过"},
      {"the name in other letter case", "8", "abc", "为此姓名的员工已经添加过"},
      {"an emptied number box", "", "张三", "添加失败"},
      {"letters in a number box", "8h", "张三", "添加失败"},
      {"a number in another notation", "1e3", "张三", "添加失败"},
      {"a name too long for its column", "8", std::string(21, 'x'), "添加失败"},
  };
  // The same on a sheet of the program's and on one another tool made.
  for (const Case& c : cases)
    for (const bool foreign : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (foreign ? " (another tool's sheet)" : ""));
      if (foreign)
        open_foreign_sheet({{"李四"}, {"ABC"}});
      else
        open_fresh_sheet({{"李四"}, {"ABC"}});
      log.shown.clear();
      // A copy taken before the command, so that each cell, titles included, can be compared
      // afterwards.
      const GridModel before = context.main_grid;
      RecordValues v = entered(c.name);
      v.regular_hours = c.number;
      EXPECT_FALSE(insert_attendance_record(context, v, log));
      EXPECT_EQ(log.shown, std::vector<Notice>{warning(c.message)});
      EXPECT_EQ(column("姓名"), (std::vector<std::string>{"李四", "ABC"}));
      for (int row = 0; row < before.rows(); ++row)
        for (int col = 0; col < before.columns(); ++col)
          ASSERT_EQ(cell(row, col), before.cell_text(row, col));
    }
}

TEST_F(RecordCommands, WithoutAnOpenDatabaseTheInsertionFails) {
  open_sheet({});
  // The grid row must stay empty when storing fails; otherwise it would show a record the database
  // does not have.
  context.attendance_db.db_close();
  EXPECT_FALSE(insert_attendance_record(context, entered("张三"), log));
  EXPECT_EQ(log.texts(), std::vector<std::string>{"添加失败"});
  EXPECT_EQ(cell(1, 0), "");
}

TEST_F(RecordCommands, TheBlankRecordIsDatedTodayAndTakenOnce) {
  open_sheet({{"张三"}});
  add_blank_record(context, log);
  EXPECT_EQ(column("日期"), (std::vector<std::string>{"2024年3月1日", kToday}));
  EXPECT_EQ(column("姓名")[1], "");
  EXPECT_EQ(column("正班工时")[1], "0");
  EXPECT_EQ(column("日")[1], "17");
  EXPECT_EQ(cell(2, 0), "2") << "the ID of the last record is read back";
  EXPECT_EQ(cell(2, 2), kToday);
  EXPECT_TRUE(log.shown.empty());

  // The blank record has an empty name, and the rule of one record per name covers that too. A
  // second one is refused until the first has been given a name.
  add_blank_record(context, log);
  EXPECT_EQ(log.texts(), std::vector<std::string>{"为此姓名的员工已经添加过"});
  EXPECT_EQ(column("ID").size(), 2u);

  log.shown.clear();
  // Free-table mode has no attendance sheet to add to. The refusal is an information notice with a
  // title, unlike the warnings for bad input.
  test_support::enter_mode(context, 1);
  add_blank_record(context, log);
  EXPECT_EQ(
      log.shown,
      (std::vector<Notice>{{"请打开考勤表后再执行此操作。", "提示：", NoticeIcon::information}}));
}

TEST_F(RecordCommands, ARowWrittenUnderTheCursorBecomesItsComparisonText) {
  open_sheet({});
  context.main_grid.set_cursor(1, 1);
  // Notes the empty text of the cell under the cursor. The insertion then fills that very cell
  // without moving the cursor, so the noted text has to be renewed by the command.
  note_grid_cursor(context);
  ASSERT_TRUE(insert_attendance_record(context, entered("张三"), log));
  EXPECT_EQ(context.sheet.grid_cursor_text, "张三");
  // An edit that fails now restores the name the cell shows, not the empty text it had.
  type_over(1, 1, std::string(21, 'x'));
  EXPECT_EQ(cell(1, 1), "张三");
}

TEST_F(RecordCommands, DeletingTheCursorRecordMovesTheCursorToTheNextRecord) {
  open_sheet({{"张三"}, {"李四"}, {"王五"}});
  GridModel& grid = context.main_grid;
  // One title row and three records, with no spare rows below, so each deletion shows in the row
  // count.
  grid.set_rows(4);  // the three records only
  grid.set_cursor(2, 1);
  note_grid_cursor(context);

  // Row 2 goes and 王五 moves up into it. The cursor keeps its row and column but now stands on
  // another record.
  delete_cursor_record(context, log);
  EXPECT_EQ(column("姓名"), (std::vector<std::string>{"张三", "王五"}));
  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid.cursor_row(), 2);
  EXPECT_EQ(grid.cursor_column(), 1);
  EXPECT_EQ(context.sheet.grid_cursor_text, "王五") << "the cursor text follows the row moved up";

  delete_cursor_record(context, log);  // the last row: the new last row is selected
  EXPECT_EQ(column("姓名"), std::vector<std::string>{"张三"});
  EXPECT_EQ(grid.cursor_row(), 1);
  EXPECT_EQ(context.sheet.grid_cursor_text, "张三");

  delete_cursor_record(context, log);  // no record row left: no cursor
  EXPECT_TRUE(column("姓名").empty());
  EXPECT_EQ(grid.rows(), 1);
  EXPECT_EQ(grid.cursor_row(), -1);
  // The sheet state keeps its own copy of the cursor, which has to be cleared along with the
  // grid's.
  EXPECT_EQ(context.sheet.grid_cursor.row, -1);
  // Deleting the cursor's record asks no question and reports nothing on success.
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(RecordCommands, RefusedCursorDeletionsChangeNothing) {
  struct Case {
    const char* what;
    int free_mode;
    int row;  // -1: no cursor
    const char* message;
  };
  // With two records stored, row 3 is the first one without an ID. The title row does have text in
  // its ID cell, but it is a title and not a number.
  const Case cases[] = {
      {"free-table mode", 1, 1, "请先打开考勤表再执行此操作"},
      {"no cursor cell", 0, -1, "请选择要删除的记录"},
      {"a row whose ID cell is empty", 0, 3, "删除失败"},
      {"the title row", 0, 0, "删除失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_fresh_sheet({{"张三"}, {"李四"}});
    log.shown.clear();
    test_support::enter_mode(context, c.free_mode);
    if (c.row < 0)
      context.main_grid.clear_cursor();
    else
      context.main_grid.set_cursor(c.row, 1);
    const int rows = context.main_grid.rows();
    delete_cursor_record(context, log);
    EXPECT_EQ(log.shown, std::vector<Notice>{warning(c.message)});
    EXPECT_EQ(column("姓名").size(), 2u);
    EXPECT_EQ(context.main_grid.rows(), rows);
  }
}

Notice deletion_question(int count) {
  return {"将删除 " + std::to_string(count) + " 条记录，确定吗？", "", NoticeIcon::warning,
          NoticeButtons::yes_no};
}
// Shown after any deletion that was carried out, even when the count is 0.
Notice deleted_notice(int count) {
  return {"已删除 " + std::to_string(count) + " 条记录。", "", NoticeIcon::information};
}

TEST_F(RecordCommands, DeletingByConditionsAsksForManyTellsTheCountAndRefreshesTheQuery) {
  const std::vector<test_support::Stored> records = {
      {"张三", "2023年5月3日", "8", "2023", "5", "3"},
      {"张三", "2024年5月3日", "8", "2024", "5", "3"},
      {"李四", "2024年5月4日", "8", "2024", "5", "4"},
      {"王五", "2024年6月3日", "8", "2024", "6", "3"},
  };
  struct Case {
    const char* what;
    DeleteConditions conditions;
    std::vector<std::string> left;  // 日期 of the records left
    int deleted;
  };
  // Conditions narrow each other and an empty one does not count. Month 5 with day 3 takes the
  // records of 2023 and 2024 but leaves 4 May and 3 June. With all four empty the whole sheet
  // goes.
  const Case cases[] = {
      {"the year only", {"", "2024", "", ""}, {"2023年5月3日"}, 3},
      {"name and year",
       {"张三", "2024", "", ""},
       {"2023年5月3日", "2024年5月4日", "2024年6月3日"},
       1},
      {"the name with blanks around it",
       {" 李四　", "", "", ""},
       {"2023年5月3日", "2024年5月3日", "2024年6月3日"},
       1},
      {"the day", {"", "", "", "3"}, {"2024年5月4日"}, 3},
      {"month and day", {"", "", "5", "3"}, {"2024年5月4日", "2024年6月3日"}, 2},
      {"full-width year",
       {"", "２０２３", "", ""},
       {"2024年5月3日", "2024年5月4日", "2024年6月3日"},
       1},
      {"nothing matches", {"", "2011", "", ""}, {}, 0},
      {"no condition: the whole sheet", {}, {}, 4},
  };
  for (const Case& c : cases) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (yes ? "" : ", answered No"));
      open_fresh_sheet(records);
      log.shown.clear();
      // Without a prepared answer the log answers No.
      if (yes) log.answers = {Button::yes};
      // Row 5 lies below the four records; this mark still being there shows that the grid was
      // left alone.
      context.main_grid.set_cell_text(5, 5, "kept");
      // The query on screen covers 张三 alone, so a refresh that showed the whole sheet would list
      // too many rows.
      test_support::keep_query(context, "select * from [一月] where [姓名]='张三'");
      // The question is for two records or more. A single match, or none, is dealt with at once,
      // so the prepared No has no effect there.
      const bool asked = c.deleted > 1;
      const bool deletes = yes || !asked;
      EXPECT_EQ(delete_specified_records(context, c.conditions, log), deletes);
      std::vector<Notice> notices;
      if (asked) notices.push_back(deletion_question(c.deleted));
      if (deletes) notices.push_back(deleted_notice(c.deleted));
      EXPECT_EQ(log.shown, notices);
      if (!deletes) {
        EXPECT_EQ(column("姓名").size(), records.size());
        EXPECT_EQ(cell(5, 5), "kept");
        continue;
      }
      // When nothing matches, the case's own list is empty and all four records are expected
      // instead.
      const std::vector<std::string> left =
          c.deleted == 0 ? std::vector<std::string>{"2023年5月3日", "2024年5月3日", "2024年5月4日",
                                                    "2024年6月3日"}
                         : c.left;
      EXPECT_EQ(column("日期"), left);
      // The grid shows the current query again: only 张三's records that are left.
      int shown = 0;
      while (!cell(shown + 1, 0).empty()) ++shown;
      // For the year 2024 one date of 张三 is left, so one row is shown; after deleting 李四 both are
      // left and two rows are shown.
      EXPECT_EQ(shown, std::count_if(left.begin(), left.end(), [&](const std::string& date) {
                  return date == "2023年5月3日" || date == "2024年5月3日";
                }));
    }
  }
}

TEST_F(RecordCommands, ANameHoldingAControlCharacterDeletesNothing) {
  open_sheet({{"孙七"}, {"孙七\n助理"}});
  // "孙七\t" must not be trimmed to "孙七", which would delete the first record. The first name is
  // refused although a stored record has exactly that name.
  for (const char* name : {"孙七\n助理", "孙七\t", "\x7f"}) {
    log.shown.clear();
    EXPECT_FALSE(delete_specified_records(context, {name, "", "", ""}, log));
    EXPECT_EQ(log.shown, std::vector<Notice>{warning(std::string(kNameControlCharacterNotice))});
    EXPECT_EQ(column("姓名").size(), 2u);
  }
}

TEST_F(RecordCommands, ADateConditionThatIsNoNumberDeletesNothing) {
  // In the second case the name alone would match. A date part that cannot be read stops the whole
  // command; skipping it would widen the deletion to all of 张三's records.
  for (const DeleteConditions& conditions :
       {DeleteConditions{"", "20x4", "", ""}, DeleteConditions{"张三", "", "五", ""},
        DeleteConditions{"", "", "", "-"}}) {
    open_fresh_sheet({{"张三"}});
    log.shown.clear();
    context.main_grid.set_cell_text(5, 5, "kept");
    EXPECT_FALSE(delete_specified_records(context, conditions, log));
    EXPECT_EQ(log.shown, std::vector<Notice>{warning("删除失败")});
    EXPECT_EQ(column("姓名").size(), 1u);
    EXPECT_EQ(cell(5, 5), "kept");
  }
}

TEST_F(RecordCommands, ClearingAsksFirst) {
  open_sheet({{"张三"}, {"李四"}});
  const Notice question{"确定清空考勤表吗？", "", NoticeIcon::warning, NoticeButtons::yes_no};

  clear_sheet(context, log);  // answered No
  EXPECT_EQ(log.shown, std::vector<Notice>{question});
  EXPECT_EQ(column("姓名").size(), 2u);
  EXPECT_EQ(cell(2, 1), "李四");

  log.shown.clear();
  log.answers = {Button::yes};
  unbind_sheet(
      context,
      UnbindReason::wage_result);  // a wage result on screen: the emptied sheet is shown and bound
  clear_sheet(context, log);
  EXPECT_EQ(context.sheet.mode(), SheetMode::bound);
  EXPECT_EQ(log.shown, std::vector<Notice>{question});
  EXPECT_TRUE(column("姓名").empty());
  EXPECT_EQ(cell(0, 1), "姓名");
  EXPECT_EQ(cell(0, 10), "请假时间");
  EXPECT_EQ(cell(1, 0), "");
  EXPECT_EQ(cell(2, 1), "");

  log.shown.clear();
  log.answers = {Button::yes};
  context.main_grid.set_cell_text(1, 1, "kept");
  // No table has this name, so clearing fails after the question was answered Yes. The failure is
  // the last notice, and the grid is not emptied ahead of the database.
  test_support::bind_table(context, "没有这张表");
  clear_sheet(context, log);
  EXPECT_EQ(log.shown.back(), (Notice{"清空清空考勤表失败", "", NoticeIcon::none}));
  EXPECT_EQ(cell(1, 1), "kept");
}

// A refilled grid shows other records under a still cursor: an edit there is compared with, and
// on failure restored to, what the cell shows now, not the text of the record that went.
TEST_F(RecordCommands, RefillingTheGridRenewsTheCursorsComparisonText) {
  struct Case {
    const char* what;
    std::function<void()> command;
    std::string shown;  // the cursor cell (1, 3) afterwards
  };
  // Deleting 张三 brings 李四's 7 into the cursor cell, while clearing leaves it empty. In both cases
  // the cell showed 8 before.
  const Case cases[] = {
      {"deleting by conditions",
       [this] {
         ASSERT_TRUE(delete_specified_records(context, {"张三", "", "", ""}, log));
       },
       "7"},
      {"clearing the sheet",
       [this] {
         log.answers = {Button::yes};
         clear_sheet(context, log);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_fresh_sheet({{"张三", "2024年3月1日", "8"}, {"李四", "2024年3月1日", "7"}});
    context.main_grid.set_cursor(1, 3);
    note_grid_cursor(context);
    c.command();
    ASSERT_EQ(cell(1, 3), c.shown);
    EXPECT_EQ(context.sheet.grid_cursor_text, c.shown);

    // If the noted text were still "8", typing "8" would look like no change and 7 would stay in
    // the database. On the cleared sheet there is no record to write to, so the cell goes back to
    // empty.
    type_over(1, 3, "8");  // 张三's old hours typed over 李四's
    const std::vector<std::string> stored =
        c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{"8"};
    EXPECT_EQ(column("正班工时"), stored);
    EXPECT_EQ(cell(1, 3), c.shown.empty() ? "" : "8");
  }
}

TEST_F(RecordCommands, QuotesAndBracketsInNamesAreStoredAndFoundExactly) {
  const std::string table = "考勤']表";
  const std::string name = "O'Br]en";
  // This is the name with its quote and bracket doubled, as escaping would write it. Storing or
  // searching an escaped form in place of the real one would hit this record.
  open_sheet({{"O''Br]]en"}}, table);  // a look-alike that must never match
  ASSERT_TRUE(insert_attendance_record(context, entered(name), log));
  EXPECT_EQ(column("姓名"), (std::vector<std::string>{"O''Br]]en", name}));
  EXPECT_EQ(cell(2, 0), "2") << "the ID is read back by the exact name";

  // Another day makes no difference: the name alone decides whether a record is a duplicate.
  EXPECT_FALSE(insert_attendance_record(context, entered(name, 4), log));
  EXPECT_EQ(log.texts(), std::vector<std::string>{"为此姓名的员工已经添加过"});

  // The cell edit takes a different path to the database than the insertion, so quoting is tried
  // there as well.
  type_over(2, 1, "x']y");
  EXPECT_EQ(column("姓名")[1], "x']y");

  ASSERT_TRUE(delete_specified_records(context, {"x']y", "", "", ""}, log));
  EXPECT_EQ(column("姓名"), std::vector<std::string>{"O''Br]]en"});
}

TEST_F(RecordCommands, NoRecordThatWasReportedStoredIsLostWhenTheProgramIsKilled) {
  // Writes of round r: new records "r<r>-<n>" as the record-entry window inserts them, and
  // every third write a cell edit of the first record's 正班工时 written back as n.
  test_support::CheapKeyDerivation cheap_keys;
  open_sheet({{.name = "首"}});
  const std::string table = context.sheet.current_table();
  // The check expects "0" as long as no third write was reported, so the column has to start each
  // round at 0.
  const std::string reset_first =
      "update " + bracketed_identifier(table) + " set [正班工时] = 0 where [ID] = 1";
  ASSERT_TRUE(context.attendance_db.db_execute(reset_first));
  // The writer and the checker each open a connection of their own in every round.
  context.attendance_db.db_close();
  int round_number = 0;
  // Records of earlier rounds stay in the sheet, and a repeated name would be refused as a
  // duplicate. The round number keeps "r0-1" and "r1-1" apart.
  const auto name = [&](long n) {
    return "r" + std::to_string(round_number) + "-" + std::to_string(n);
  };
  test_support::run_crash_rounds(
      {"record inserts and cell write-backs", 100, 20000},
      [&](test_support::CrashReporter& reporter) {
        if (!context.attendance_db.db_open(database, "", "pw")) _exit(2);
        for (long n = 1;; ++n) {
          reporter.begin(n);
          // Writes 3, 6, 9 and so on update record 1; the others insert. A write is reported done
          // after its call has returned true, and the check relies on that order.
          const bool ok = n % 3 == 0 ? update_record_column(context.attendance_db, table,
                                                            "正班工时", std::to_string(n), "1")
                                     : insert_attendance_record(context, entered(name(n)), log);
          if (!ok) _exit(3);
          reporter.done(n);
        }
      },
      [&](const test_support::CrashRound& round) {
        AttendanceDb reader;
        ASSERT_TRUE(reader.db_open(database, "", "pw"));
        const RecordSet check = reader.db_query("PRAGMA integrity_check");
        EXPECT_EQ(reader.field(check, 1).text, "ok");
        std::set<std::string> names;
        const RecordSet rs = reader.db_query("select [姓名] from " + bracketed_identifier(table));
        for (; !reader.at_end(rs); reader.move_next(rs))
          names.insert(reader.field(rs, 1).to_text());
        long written_back = 0;
        // With writes 1 to 7 done, the names of 1, 2, 4, 5 and 7 must each be found once, and 6 is
        // the last number written back.
        for (long n : round.done) {
          if (n % 3 == 0)
            written_back = n;
          else
            ASSERT_EQ(names.count(name(n)), 1u) << name(n) << " was reported stored";
        }
        const std::string first =
            reader
                .field(reader.db_query("select [正班工时] from " + bracketed_identifier(table) +
                                       " where [ID] = 1"),
                       1)
                .to_text();
        // Killed during write 9, the column may hold 6 or 9. Killed during write 8, an insertion,
        // it must hold 6.
        EXPECT_TRUE(first == std::to_string(written_back) ||
                    (round.begun && *round.begun % 3 == 0 && first == std::to_string(*round.begun)))
            << first << " after the write-back of " << written_back;
        ASSERT_TRUE(reader.db_execute(reset_first));
        // Raised after the checks, because name() must still give the names the writer used in
        // this round.
        ++round_number;
      });
}

}  // namespace
}  // namespace vn
