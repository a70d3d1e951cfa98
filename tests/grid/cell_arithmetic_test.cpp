/*
 * Runs the two cell calculations of the grid against small tables and checks the texts they leave
 * behind. One asks for a value and applies it to the selected cells, the other combines the
 * selected columns of a row into the last one. Dialog answers are queued on the responder before a
 * command runs, and afterwards both the grid and the recorded dialogs are compared. The first
 * fixture works on a free table. The one derived from it binds a sheet, so there the attendance
 * records are read back as well as the grid.
 */
#include "grid/cell_arithmetic.h"

#include <gtest/gtest.h>

#include <optional>

#include "dialogs/modal_prompts.h"
#include "sheets/cell_write_back.h"
#include "support/grid_fixture.h"
#include "support/records_fixture.h"
#include "support/sheet_binding.h"

namespace vn {
namespace {

using test_support::fill_grid;
using test_support::grid_rows;
using test_support::messages_shown;
using test_support::notice;
using test_support::Rows;
using test_support::Shown;

// Starts in free mode, so a command may change cells without a record behind them. Tests for the
// bound state switch the mode themselves or use the derived fixture.
class CellArithmetic : public test_support::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    test_support::enter_mode(context, 1);
  }
  GridModel& grid() { return context.main_grid; }
  std::vector<Shown> shown() const { return messages_shown(responder); }
  // The cursor goes on the first cell of the selection. The value command looks for a cursor cell,
  // so a selection alone would not be enough to set it up.
  void select(int first_row, int first_column, int last_row, int last_column) {
    grid().set_cursor(first_row, first_column);
    grid().set_selection(first_row, first_column, last_row, last_column);
  }
  // The selected value applied with the typed text, as the menu item does it.
  void apply(int op, const std::string& typed) {
    // The answer has to be queued first, because the command opens its input box and returns only
    // after it has been answered.
    responder.answer_input(QString::fromStdString(typed));
    apply_value_to_selected_cells(context, op, prompts);
  }

  // Plays the user: it gives the queued answers and records what was shown, until clear_shown
  // drops the record.
  ModalResponder responder;
  ModalPrompts prompts;
};

// Checks the number reading and the number writing together. A cell counts as its leading number,
// so 3元 is 3 and 字 is 0, and the result replaces the whole text, unit included.
TEST_F(CellArithmetic, AValueIsAppliedToEverySelectedCellOfAFreeTable) {
  struct Case {
    int op;
    std::string typed;
    std::vector<std::string> cells, results;
  };
  // Results are written with 13 significant digits: 10 / 3 gives 3.333333333333. This also hides
  // binary rounding, since 3 * 0.1 is slightly above 0.3 as a double but is expected as 0.3.
  const Case cases[] = {
      {kArithmeticAdd, "5", {"1", "2.5", "", "字"}, {"6", "7.5", "5", "5"}},
      {kArithmeticSubtract, "1.5", {"1", "-2", "3元"}, {"-0.5", "-3.5", "1.5"}},
      {kArithmeticMultiply, "0.1", {"3", "1e3"}, {"0.3", "100"}},
      {kArithmeticDivide, "3", {"10", "-1"}, {"3.333333333333", "-0.3333333333333"}},
      {kArithmeticAdd, "", {"4", "x"}, {"4", "0"}},  // an empty value is 0
      {kArithmeticMultiply, "２", {"4"}, {"8"}},     // full-width digits are folded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " on " + ::testing::PrintToString(c.cells));
    // Two body rows with the same cells show that the value reaches beyond the cursor row. The
    // extra first column holds the row numbers and stays outside the selection.
    Rows rows = {std::vector<std::string>(c.cells.size() + 1, "t"), {"1"}, {"2"}};
    rows[1].insert(rows[1].end(), c.cells.begin(), c.cells.end());
    rows[2].insert(rows[2].end(), c.cells.begin(), c.cells.end());
    fill_grid(grid(), rows);
    select(1, 1, 2, static_cast<int>(c.cells.size()));
    // The record of dialogs is emptied for each case, otherwise the count of one input box below
    // would include those of earlier cases.
    responder.clear_shown();
    apply(c.op, c.typed);

    const auto asked = responder.shown(ModalKind::input_box);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "输入要计算的值");
    EXPECT_EQ(asked[0].mode, kInputDecimal);
    EXPECT_TRUE(asked[0].initial.isEmpty());
    EXPECT_TRUE(shown().empty());
    const Rows after = grid_rows(grid());
    for (int r : {1, 2})
      EXPECT_EQ(std::vector<std::string>(after[r].begin() + 1, after[r].end()), c.results);
    // Column 0 was not selected, so its number must survive the calculation.
    EXPECT_EQ(grid().cell_text(1, 0), "1");
  }
}

// The value is asked for before the cursor is looked at. That is why Cancel without a cursor stays
// silent, while a typed 2 without a cursor brings the message.
TEST_F(CellArithmetic, NoValueOrNoCursorChangesNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> typed;  // none: Cancel
    bool cursor;
    std::vector<Shown> messages;
  };
  const Case cases[] = {
      {"Cancel, even without a cursor", std::nullopt, false, {}},
      {"no cursor cell", "2", false, {notice("请选择要执行计算的单元格", kIconNone)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill_grid(grid(), {{"编号", "A", "B"}, {"1", "7", "1e300"}});
    if (c.cursor) select(1, 1, 1, 2);
    const Rows before = grid_rows(grid());
    responder.clear_shown();
    // Exactly one answer is queued for the input box, either the typed text or a Cancel.
    c.typed ? responder.answer_input(QString::fromStdString(*c.typed)) : responder.cancel_input();
    // The expected messages serve twice: here they are answered in advance, below they are
    // compared with what was shown.
    answer_notices(responder, c.messages);
    apply_value_to_selected_cells(context, kArithmeticAdd, prompts);
    EXPECT_EQ(shown(), c.messages);
    EXPECT_EQ(grid_rows(grid()), before);
  }
}

// The text the number-to-text rule gives for a value that is not a number, whatever sign the
// division left on it.
const std::string kNotANumber = "nan";

// Division by zero and overflow are neither refused nor reported; the floating-point result is
// written as text.
TEST_F(CellArithmetic, ZeroDivisorsAndOverflowsWriteTheTextOfTheResult) {
  struct Case {
    const char* what;
    int op;
    std::string typed;
    std::vector<std::string> cells, results;
  };
  // The sign follows the cell: 7 / 0 gives inf and -7 / 0 gives -inf. 1e300 * 1e300 would be
  // 1e600, far above the largest double of about 1.8e308, so it becomes inf too.
  const Case cases[] = {
      {"division by 0", kArithmeticDivide, "0", {"7", "-7"}, {"inf", "-inf"}},
      {"division by an empty value", kArithmeticDivide, "", {"2.5"}, {"inf"}},
      {"a result beyond the range of numbers",
       kArithmeticMultiply,
       "1e300",
       {"1e300", "-1e300"},
       {"inf", "-inf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rows rows = {std::vector<std::string>(c.cells.size() + 1, "t"), {"1"}};
    rows[1].insert(rows[1].end(), c.cells.begin(), c.cells.end());
    fill_grid(grid(), rows);
    select(1, 1, 1, static_cast<int>(c.cells.size()));
    responder.clear_shown();
    apply(c.op, c.typed);
    EXPECT_TRUE(shown().empty());
    const Rows after = grid_rows(grid());
    EXPECT_EQ(std::vector<std::string>(after[1].begin() + 1, after[1].end()), c.results);
  }
  // 0 / 0 has no value. The cell 字 counts as 0 and therefore ends the same way as the literal 0.
  fill_grid(grid(), {{"编号", "A"}, {"1", "0"}, {"2", "字"}});
  select(1, 1, 2, 1);
  apply(kArithmeticDivide, "0");
  EXPECT_EQ(grid().cell_text(1, 1), kNotANumber);
  EXPECT_EQ(grid().cell_text(2, 1), kNotANumber);
}

// The last selected column only receives the result. Its old content takes no part, so 2, 3, 9
// added give 5 and not 14.
TEST_F(CellArithmetic, ColumnsCombineFromLeftToRightIntoTheLastSelectedColumn) {
  struct Case {
    int op;
    std::vector<std::string> cells;  // the selected columns of one row, the last overwritten
    std::string result;
  };
  // Order matters for subtraction and division: 12, 2, 3 gives (12 / 2) / 3 = 2. Texts without a
  // number count as 0, so 1.5, abc and an empty cell add up to 1.5.
  const Case cases[] = {
      {kArithmeticAdd, {"2", "3", "9"}, "5"},
      {kArithmeticSubtract, {"10", "3", "2", "99"}, "5"},  // (10 - 3) - 2
      {kArithmeticMultiply, {"1.5", "4", "2", ""}, "12"},
      {kArithmeticDivide, {"1", "3", "x"}, "0.3333333333333"},
      {kArithmeticDivide, {"12", "2", "3", ""}, "2"},
      {kArithmeticAdd, {"1.5", "abc", "", "7"}, "1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.cells));
    // Two columns stand left of the selection, the number and 左. They reveal a calculation that
    // starts at the table edge instead of at the first selected column.
    Rows rows = {std::vector<std::string>(c.cells.size() + 2, "t"), {"1", "左"}};
    rows[1].insert(rows[1].end(), c.cells.begin(), c.cells.end());
    fill_grid(grid(), rows);
    select(1, 2, 1, static_cast<int>(c.cells.size()) + 1);
    responder.clear_shown();
    column_arithmetic(context, c.op, prompts);
    EXPECT_TRUE(responder.shown().empty());
    // Only the last cell may differ from the row as filled in, so comparing the whole row also
    // covers the operands.
    std::vector<std::string> expected = rows[1];
    expected.back() = c.result;
    EXPECT_EQ(grid_rows(grid())[1], expected);
  }
}

// Three columns are the minimum because two operands and one target are needed. The number of rows
// does not make up for missing columns.
TEST_F(CellArithmetic, ColumnArithmeticRefusesWhileBoundAndForFewerThanThreeColumns) {
  struct Case {
    const char* what;
    int free_mode;
    std::optional<CellRange> selection;
    std::vector<Shown> messages;
  };
  const Shown three_columns =
      notice("执行计算操作最少选择三列。前两列为要计算的数值，后一列用于存储计算结果", kIconNone);
  const Shown bound = notice("数据库打开状态不能进行表格编辑操作。", kIconWarning);
  // The bound case with two columns breaks both rules and expects a single message, which fixes
  // the order: the mode is checked before the column count.
  const Case cases[] = {
      {"two columns", 1, CellRange{1, 1, 2, 2}, {three_columns}},
      {"one column of many rows", 1, CellRange{1, 1, 2, 1}, {three_columns}},
      {"no selection", 1, std::nullopt, {three_columns}},
      {"bound, two columns: the refusal comes first", 0, CellRange{1, 1, 2, 2}, {bound}},
      {"bound, three columns", 0, CellRange{1, 1, 2, 3}, {bound}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill_grid(grid(), {{"编号", "A", "B", "C"}, {"1", "2", "3", "4"}, {"2", "5", "6", "7"}});
    // The case without a selection must not inherit the cells selected by the case before it.
    grid().clear_cursor();
    if (c.selection)
      select(c.selection->first_row, c.selection->first_column, c.selection->last_row,
             c.selection->last_column);
    test_support::enter_mode(context, c.free_mode);
    const Rows before = grid_rows(grid());
    responder.clear_shown();
    answer_notices(responder, c.messages);
    column_arithmetic(context, kArithmeticAdd, prompts);
    EXPECT_EQ(shown(), c.messages);
    EXPECT_EQ(grid_rows(grid()), before);
  }
}

// An infinity or a nan arising in an early step is carried through the remaining columns of its
// row, and the rows after it are still computed.
TEST_F(CellArithmetic, AZeroDivisorColumnOrAnOverflowWritesTheTextOfTheResult) {
  // Row by row: 8 / 2 / 2 = 2. 8 / 0 is inf and stays inf when halved. -8 / 4 = -2, then divided
  // by the empty cell gives -inf. 0 / 0 is nan and stays nan. 9 / 3 / 1 = 3.
  fill_grid(grid(), {{"编号", "A", "B", "C", "D"},
                     {"1", "8", "2", "2", "旧"},
                     {"2", "8", "0", "2", "旧"},
                     {"3", "-8", "4", "", "旧"},
                     {"4", "0", "0", "1", "旧"},
                     {"5", "9", "3", "1", "旧"}});
  select(1, 1, 5, 4);
  column_arithmetic(context, kArithmeticDivide, prompts);
  EXPECT_EQ(grid().cell_text(1, 4), "2");
  EXPECT_EQ(grid().cell_text(2, 4), "inf");
  EXPECT_EQ(grid().cell_text(3, 4), "-inf");
  EXPECT_EQ(grid().cell_text(4, 4), kNotANumber);
  EXPECT_EQ(grid().cell_text(5, 4), "3");
  EXPECT_TRUE(shown().empty());

  fill_grid(grid(), {{"编号", "A", "B", "C"}, {"1", "1e300", "1e300", "旧"}});
  select(1, 1, 1, 3);
  column_arithmetic(context, kArithmeticMultiply, prompts);
  EXPECT_EQ(grid().cell_text(1, 3), "inf");
}

// While a sheet is bound the results in record columns go to the records first.
class BoundSheetArithmetic : public CellArithmetic {
 protected:
  // The base set-up leaves the free mode on; add_overtime switches to the bound mode as its last
  // step, once the grid shows the records.
  void SetUp() override {
    CellArithmetic::SetUp();
    open_sheet({{"张三"}, {"李四"}});
    add_overtime();
  }
  // Record 1 with overtime 1.5 at 12:30-13:30, record 2 with overtime 2, shown bound.
  void add_overtime() {
    ASSERT_TRUE(context.attendance_db.db_execute(
        "update [一月] set [加班时长]=1.5,[加班时间]='12:30-13:30' where [ID]=1"));
    ASSERT_TRUE(context.attendance_db.db_execute("update [一月] set [加班时长]=2 where [ID]=2"));
    // The grid must be refilled after the updates, or it would still show the records without
    // overtime and the calculations would start from old texts.
    fill_grid_from_records(context);
    test_support::enter_mode(context, 0);
  }
};

// A grid cell in a record column changes only if its record was updated. Each case therefore
// checks both sides, the grid and the stored columns, so that neither can run ahead of the other.
TEST_F(BoundSheetArithmetic, RecordColumnsChangeOnlyWhereTheRecordTookTheResult) {
  using Texts = std::vector<std::string>;
  const Texts row_2 = {"2", "李四", "2024年3月1日", "8", "2", ""};
  const Texts empty_row(6, "");
  struct Case {
    const char* what;
    // Optional change made after the sheet is shown and before the cells are selected, such as
    // breaking an ID or closing the connection.
    std::function<void(ProgramContext&)> before = nullptr;
    CellRange selection;
    int op;
    std::string typed;
    Rows grid_after;  // rows 1 to 3, columns 0 to 5
    // The records' columns afterwards, in ID order; as stored unless given.
    Texts regular = {"8", "8"};
    Texts overtime = {"1.5", "2"};
    Texts overtime_periods = {"12:30-13:30", ""};
  };
  // Texts are read by their leading number here as well, so 12:30-13:30 plus 1 becomes 13. The ID
  // 1a makes the statements for row 1 fail, yet row 2 still goes from 8 to 7.5 and from 2 to 1.5.
  // With no fixed columns the selection can include column 0, and the ID must still stay 1.
  const Case cases[] = {
      {.what = "names and dates stay as stored, hours change in the records and the grid",
       .selection = {1, 1, 1, 4},
       .op = kArithmeticAdd,
       .typed = "2",
       .grid_after = {{"1", "张三", "2024年3月1日", "10", "3.5", "12:30-13:30"}, row_2, empty_row},
       .regular = {"10", "8"},
       .overtime = {"3.5", "2"}},
      {.what = "a time range counts as its leading number",
       .selection = {1, 5, 1, 5},
       .op = kArithmeticAdd,
       .typed = "1",
       .grid_after = {{"1", "张三", "2024年3月1日", "8", "1.5", "13"}, row_2, empty_row},
       .overtime_periods = {"13", ""}},
      {.what = "a row without an ID keeps its record cells",
       .before =
           [](ProgramContext& c) {
             c.main_grid.set_cell_text(3, 1, "4");
             c.main_grid.set_cell_text(3, 3, "4");
           },
       .selection = {2, 1, 3, 3},
       .op = kArithmeticMultiply,
       .typed = "3",
       .grid_after = {{"1", "张三", "2024年3月1日", "8", "1.5", "12:30-13:30"},
                      {"2", "李四", "2024年3月1日", "24", "2", ""},
                      {"", "4", "", "4", "", ""}},
       .regular = {"8", "24"}},
      {.what = "a failed statement does not stop the next ones",
       .before = [](ProgramContext& c) { c.main_grid.set_cell_text(1, 0, "1a"); },
       .selection = {1, 3, 2, 4},
       .op = kArithmeticSubtract,
       .typed = "0.5",
       .grid_after = {{"1a", "张三", "2024年3月1日", "8", "1.5", "12:30-13:30"},
                      {"2", "李四", "2024年3月1日", "7.5", "1.5", ""},
                      empty_row},
       .regular = {"8", "7.5"},
       .overtime = {"1.5", "1.5"}},
      {.what = "the ID column is never recomputed",
       .before = [](ProgramContext& c) { c.main_grid.set_fixed_columns(0); },
       .selection = {1, 0, 1, 3},
       .op = kArithmeticAdd,
       .typed = "1",
       .grid_after = {{"1", "张三", "2024年3月1日", "9", "1.5", "12:30-13:30"}, row_2, empty_row},
       .regular = {"9", "8"}},
      {.what = "no connection: no record column changes",
       .before = [](ProgramContext& c) { c.attendance_db.db_close(); },
       .selection = {1, 2, 2, 5},
       .op = kArithmeticAdd,
       .typed = "1",
       .grid_after = {{"1", "张三", "2024年3月1日", "8", "1.5", "12:30-13:30"}, row_2, empty_row}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Results are stored in the records, so each case needs a new sheet; the overtime values have
    // to be entered again for it.
    open_fresh_sheet({{"张三"}, {"李四"}});
    add_overtime();
    if (c.before) c.before(context);
    select(c.selection.first_row, c.selection.first_column, c.selection.last_row,
           c.selection.last_column);
    apply(c.op, c.typed);

    const Rows after = grid_rows(grid());
    Rows shown_rows;
    // Only the six columns from the ID to the overtime period are compared; the sheet has further
    // columns to the right.
    for (int r = 1; r <= 3; ++r) shown_rows.emplace_back(after[r].begin(), after[r].begin() + 6);
    EXPECT_EQ(shown_rows, c.grid_after);
    // The case that closes the connection needs it open again here, because the stored columns are
    // read through it.
    ASSERT_TRUE(context.attendance_db.is_open() ||
                context.attendance_db.db_open(database, "", "pw"));
    EXPECT_EQ(column("正班工时"), c.regular);
    EXPECT_EQ(column("加班时长"), c.overtime);
    EXPECT_EQ(column("加班时间"), c.overtime_periods);
    EXPECT_EQ(column("姓名"), (std::vector<std::string>{"张三", "李四"}));
    EXPECT_EQ(column("日期"), (std::vector<std::string>(2, "2024年3月1日")));
    EXPECT_TRUE(shown().empty()) << "failed statements say nothing";
  }
}

// Columns 11 to 14 have no title to name a record column. A computed cell would show 6 in row 1
// and 1 in the empty row 2.
TEST_F(BoundSheetArithmetic, UntitledColumnsWriteNothing) {
  for (int c = 11; c <= 14; ++c) grid().set_cell_text(1, c, "5");
  select(1, 11, 2, 14);
  apply(kArithmeticAdd, "1");
  EXPECT_EQ(grid().cell_text(1, 11), "5");
  EXPECT_EQ(grid().cell_text(2, 14), "") << "the statement under an empty title fails";
}

// The operands are 8, 1.5 and the leading 12 of the period, so each quotient is inf. What differs
// is whether the column accepts that text, and the grid follows the record in each of the three.
TEST_F(BoundSheetArithmetic, AQuotientByZeroGoesToTheRecordsAsItsText) {
  // Number columns refuse the text of an infinity; a text column takes it like any result.
  select(1, 3, 1, 5);
  apply(kArithmeticDivide, "0");
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(column("正班工时"), (std::vector<std::string>{"8", "8"}));
  EXPECT_EQ(column("加班时长"), (std::vector<std::string>{"1.5", "2"}));
  EXPECT_EQ(column("加班时间"), (std::vector<std::string>{"inf", ""}));
  EXPECT_EQ(grid().cell_text(1, 3), "8");
  EXPECT_EQ(grid().cell_text(1, 4), "1.5");
  EXPECT_EQ(grid().cell_text(1, 5), "inf");
}

// The totals are 8 + 8 = 16 before. Afterwards they must be 9 + 9 = 18 and 2.5 + 3 = 5.5; adding 1
// to the old total would give 17.
TEST_F(BoundSheetArithmetic, AQueryResultsTotalsRowAddsUpTheResults) {
  fill_grid_with_totals(context, context.attendance_db.db_query(select_all_statement("一月")));
  ASSERT_EQ(grid().cell_text(3, 1), "总计");
  ASSERT_EQ(grid().cell_text(3, 3), "16");
  // The totals row is selected too: without an ID it is not computed, only added up again.
  select(1, 3, 3, 4);
  apply(kArithmeticAdd, "1");
  EXPECT_EQ(column("正班工时"), (std::vector<std::string>{"9", "9"}));
  EXPECT_EQ(grid().cell_text(3, 3), "18");
  EXPECT_EQ(grid().cell_text(3, 4), "5.5");
}

// Guards the text an edit is compared with. If that were still the 8 from before the calculation,
// typing 8 would look like no change and the record would keep 9.
TEST_F(BoundSheetArithmetic, AnEditAfterwardsComparesWithTheComputedText) {
  select(1, 3, 1, 3);
  apply(kArithmeticAdd, "1");
  ASSERT_EQ(grid().cell_text(1, 3), "9");
  // The user types the old value back into the cell the cursor still stands on.
  type_over(1, 3, "8");
  EXPECT_EQ(column("正班工时"), (std::vector<std::string>{"8", "8"}));
}

}  // namespace
}  // namespace vn
