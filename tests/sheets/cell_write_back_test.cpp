/*
 * Types text into single grid cells and checks both sides of each edit: what the cell shows
 * afterwards and what the database column holds. Two of the tests run tables of cases from a known
 * starting state, one by reopening the sheet and the other by resetting the record, so their cases
 * do not depend on each other. The last test instead lets every step build on the one before.
 */
#include "sheets/cell_write_back.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "support/records_fixture.h"
#include "support/sheet_binding.h"

namespace vn {
namespace {

// Starts each test with a sheet of two records in grid rows 1 and 2. Row 0 holds the column titles
// and column 0 the record IDs.
class CellWriteBack : public test_support::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    open_sheet({{"张三"}, {"李四"}});
  }
  // The user moves the cursor onto the cell (it then shows `arrival`) and types the new text.
  void edit(int row, int col, const std::string& new_text,
            std::optional<std::string> arrival = std::nullopt) {
    // This changes the grid only, not the database, so the two can differ on purpose. With the
    // same name as arrival text and as typed text, the record still holds its old name afterwards,
    // which shows that nothing was written.
    if (arrival) context.main_grid.set_cell_text(row, col, *arrival);
    type_over(row, col, new_text);
  }
};

TEST_F(CellWriteBack, WritesTheCellOrPutsTheEarlierTextBack) {
  const std::string too_long(21, 'x');
  struct Case {
    const char* what;
    int free_mode;
    int row, col;
    std::string new_text;
    std::optional<std::string> arrival;
    // Replaces the text in column 0 of the edited row before the edit; without a value the row
    // keeps its own ID cell.
    std::optional<std::string> id_cell;
    std::string cell_after;
    // Title of the column read back, not always the edited one: the untitled column 12 has none,
    // so the names are checked for being untouched.
    const char* column;
    std::vector<std::string> stored;
  };
  // A refused edit puts the earlier text back, but an ID that matches no record does not count as
  // one: with "99" the cell keeps the typed name while both stored names stay as they were.
  const Case cases[] = {
      {"a name is stored", 0, 1, 1, "王五", {}, {}, "王五", "姓名", {"王五", "李四"}},
      {"hours go in as a number", 0, 2, 3, "7.5", {}, {}, "7.5", "正班工时", {"8", "7.5"}},
      {"free-table mode runs no statement",
       1,
       1,
       1,
       "王五",
       {},
       {},
       "王五",
       "姓名",
       {"张三", "李四"}},
      {"the same text again writes nothing",
       0,
       1,
       1,
       "王五",
       "王五",
       {},
       "王五",
       "姓名",
       {"张三", "李四"}},
      {"letters in a number column", 0, 1, 3, "abc", {}, {}, "8", "正班工时", {"8", "8"}},
      {"an emptied number", 0, 1, 3, "", {}, {}, "8", "正班工时", {"8", "8"}},
      {"a name too long for its column",
       0,
       1,
       1,
       too_long,
       {},
       {},
       "张三",
       "姓名",
       {"张三", "李四"}},
      {"a row without an ID", 0, 3, 1, "王五", {}, {}, "", "姓名", {"张三", "李四"}},
      {"the title row names no record", 0, 0, 1, "王五", {}, {}, "姓名", "姓名", {"张三", "李四"}},
      {"the ID column names no sheet column", 0, 1, 0, "2", {}, {}, "1", "ID", {"1", "2"}},
      {"an untitled column", 0, 1, 12, "x", {}, {}, "", "姓名", {"张三", "李四"}},
      {"an ID that is no number", 0, 1, 1, "王五", {}, "1a", "张三", "姓名", {"张三", "李四"}},
      {"an ID that matches no record", 0, 2, 1, "王五", {}, "99", "王五", "姓名", {"张三", "李四"}},
      {"blanks around a name are dropped",
       0,
       1,
       1,
       " 王五　",
       {},
       {},
       "王五",
       "姓名",
       {"王五", "李四"}},
      {"a pasted line break", 0, 1, 1, "孙七\n助理", {}, {}, "张三", "姓名", {"张三", "李四"}},
      {"a tab after the name", 0, 1, 1, "王五\t", {}, {}, "张三", "姓名", {"张三", "李四"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases change stored values, and each expected column lists both records in full, so
    // every case needs new ones.
    open_fresh_sheet({{"张三"}, {"李四"}});
    test_support::enter_mode(context, c.free_mode);
    if (c.id_cell) context.main_grid.set_cell_text(c.row, 0, *c.id_cell);
    edit(c.row, c.col, c.new_text, c.arrival);
    EXPECT_EQ(cell(c.row, c.col), c.cell_after);
    EXPECT_EQ(column(c.column), c.stored);
  }
}

TEST_F(CellWriteBack, ADateIsTakenOnlyWholeAndStoredWithItsNumbers) {
  struct Case {
    std::string typed;
    std::string stored;  // the date text; empty: refused, the old one stays
    std::vector<std::string> year_month_day;
  };
  // The numbers belonging to 2024年3月1日, which a refused date must leave in place.
  const std::vector<std::string> old_numbers = {"2024", "3", "1"};
  const Case cases[] = {
      {"2019年1月5日", "2019年1月5日", {"2019", "1", "5"}},
      {"2027-01-07", "2027年1月7日", {"2027", "1", "7"}},
      {"2027/1/7", "2027年1月7日", {"2027", "1", "7"}},
      {"2027年01月06日", "2027年1月6日", {"2027", "1", "6"}},
      {"２０２７年１月３日", "2027年1月3日", {"2027", "1", "3"}},
      {"２０２７－１－８", "2027年1月8日", {"2027", "1", "8"}},
      {" 2027-1-9 ", "2027年1月9日", {"2027", "1", "9"}},
      {"1月3日", "", old_numbers},
      {"2019年", "", old_numbers},
      {"abc", "", old_numbers},
      {"", "", old_numbers},
      {"2027-02-30", "", old_numbers},
      {"2027-1-7 10:00", "", old_numbers},
      {"2027年1月7日9时", "", old_numbers},
      {"9999999999年1月1日", "", old_numbers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    edit(1, kDateColumn, c.typed);
    const std::string date = c.stored.empty() ? "2024年3月1日" : c.stored;
    EXPECT_EQ(cell(1, kDateColumn), date);
    EXPECT_EQ(column("日期")[0], date);
    EXPECT_EQ((std::vector<std::string>{column("年")[0], column("月")[0], column("日")[0]}),
              c.year_month_day);
    // Puts the first record back by hand. Otherwise "1月3日", refused right after 2027-1-9 was
    // accepted, would find that date instead of the one expected.
    ASSERT_TRUE(context.attendance_db.db_execute(
        "update [一月] set [日期]='2024年3月1日',[年]=2024,[月]=3,[日]=1 where [ID]=1"));
    // The statement above goes past the grid, so the cell has to be reset as well.
    context.main_grid.set_cell_text(1, kDateColumn, "2024年3月1日");
  }
  EXPECT_EQ(column("日期")[1], "2024年3月1日") << "the other record keeps its date";
}

// Enter leaves the cursor on the cell: each further edit there compares with, and on failure
// returns to, what the record holds after the edit before it.
TEST_F(CellWriteBack, FurtherEditsUnderAStillCursorFollowTheStoredValue) {
  context.main_grid.set_cursor(1, 3);
  note_grid_cursor(context);
  // What is typed, then what the cell shows and the record holds afterwards: "8" goes back to
  // the text of arrival, and a refused text brings back the value stored last.
  const std::pair<const char*, const char*> steps[] = {
      {"9", "9"}, {"8", "8"}, {"9", "9"}, {"abc", "9"}, {"", "9"}, {"7.5", "7.5"},
  };
  // The second step matters most: the cell arrived with "8" and the record now holds "9". Compared
  // with the arrival text, typing "8" would look like no change and the record would stay at "9".
  for (const auto& [typed, stored] : steps) {
    SCOPED_TRACE(typed);
    type_over(1, 3, typed);
    EXPECT_EQ(cell(1, 3), stored);
    EXPECT_EQ(column("正班工时")[0], stored);
    // The remembered text has to move with every stored value and stay put on a refusal, because
    // the next edit is measured against it.
    EXPECT_EQ(context.sheet.grid_cursor_text, stored);
  }
  // A date: the text and the numbers it names follow each edit.
  context.main_grid.set_cursor(1, kDateColumn);
  // The cursor is now in another column, so the text remembered from the hours cell no longer
  // applies.
  note_grid_cursor(context);
  // The middle date is the one the record started with, so it too must be written and not taken
  // for unchanged.
  for (const char* date : {"2019年1月5日", "2024年3月1日", "2019年1月5日"}) {
    type_over(1, kDateColumn, date);
    EXPECT_EQ(column("日期")[0], date);
  }
  EXPECT_EQ(column("年")[0], "2019");
}

}  // namespace
}  // namespace vn
