/*
 * Exercises the commands that reshape a free table: adding, deleting and clearing rows and
 * columns, merging and splitting, and saving or opening the grid as a file. A first group checks
 * when a command refuses, what it asks and which cells it moves. A second group writes real files
 * in a temporary folder and follows the edit state that decides whether replacing a table needs a
 * question. Answers to dialogs are queued before the command that asks for them. Where nothing at
 * all may change, the grid is compared by its file bytes, which cover formats and merges as well
 * as texts.
 */
#include "grid/free_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "dialogs/modal_prompts.h"
#include "platform/gridctl/grid_file.h"
#include "sheets/sheet_view.h"
#include "support/grid_fixture.h"
#include "support/sheet_binding.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

using test_support::fill_grid;
using test_support::grid_column;
using test_support::grid_rows;
using test_support::messages_shown;
using test_support::notice;
using test_support::Rows;
using test_support::Shown;

// Each test begins with a free table of three numbered rows and a title row. Being unbound is what
// permits the structural commands.
class FreeTable : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::enter_mode(context, 1);
    fill_grid(grid(), kTable);
  }

  GridModel& grid() { return context.main_grid; }
  std::vector<Shown> shown() const { return messages_shown(responder); }

  // A free table: titles, three numbered rows.
  const Rows kTable = {{"编号", "A", "B", "C"},
                       {"1", "a1", "b1", "c1"},
                       {"2", "a2", "b2", "c2"},
                       {"3", "a3", "b3", "c3"}};

  ProgramContext context;
  ModalResponder responder;
  ModalPrompts prompts;
};

// Cursor and selection are valid for all eight commands, so the bound sheet is the only reason
// left to refuse.
TEST_F(FreeTable, StructuralCommandsRefuseWhileASheetIsBound) {
  grid().set_cursor(2, 2);
  grid().set_selection(1, 1, 2, 3);
  test_support::enter_mode(context, 0);
  const std::string before = grid_file_bytes(grid());
  // The commands take different arguments; wrapping them as calls without arguments lets one loop
  // check the same refusal for them.
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"添加列", [&] { add_grid_column(context, 1, prompts); }},
      {"插入列", [&] { add_grid_column(context, 0, prompts); }},
      {"添加行", [&] { add_grid_row(context, 1, prompts); }},
      {"插入行", [&] { add_grid_row(context, 0, prompts); }},
      {"删除行", [&] { delete_cursor_row(context, prompts); }},
      {"删除列", [&] { delete_cursor_column(context, prompts); }},
      {"清空", [&] { clear_grid_body(context, prompts); }},
      {"合并单元格", [&] { merge_selected_cells(context, prompts); }},
  };
  for (const auto& [name, run] : commands) {
    SCOPED_TRACE(name);
    responder.clear_shown();
    // One OK per command is enough, because a refused command must not go on to ask for a title or
    // a confirmation.
    responder.answer_message(kButtonOk);
    run();
    EXPECT_EQ(responder.shown().size(), 1u) << "nothing asked after the refusal";
    EXPECT_EQ(shown(), std::vector<Shown>{notice(kBoundSheetRefusal, kIconWarning)});
    EXPECT_EQ(grid_file_bytes(grid()), before);
  }
}

// Flag 1 puts the new column before the cursor column and flag 0 puts it at the end. With the
// cursor on the last column, 3, the new one takes position 3 and C moves to 4. The fixed column is
// no valid place to insert at, so there the column is appended.
TEST_F(FreeTable, AColumnGoesBeforeTheCursorOrAfterTheLastOne) {
  struct Case {
    const char* what;
    int flag;
    int cursor_column;  // -1: no cursor
    std::optional<std::string> typed;
    std::vector<std::string> titles;
    // Where the new column is expected; -1 when none is added.
    int new_at = -1;
  };
  const Case cases[] = {
      {"添加列 at the cursor", 1, 2, "新", {"编号", "A", "新", "B", "C"}, 2},
      {"添加列 at the last column", 1, 3, "新", {"编号", "A", "B", "新", "C"}, 3},
      {"插入列 ignores the cursor", 0, 2, "新", {"编号", "A", "B", "C", "新"}, 4},
      {"添加列 without a cursor appends", 1, -1, "新", {"编号", "A", "B", "C", "新"}, 4},
      {"添加列 on the fixed column appends", 1, 0, "新", {"编号", "A", "B", "C", "新"}, 4},
      {"an empty title still adds a column", 1, 1, "", {"编号", "", "A", "B", "C"}, 1},
      {"Cancel adds none", 1, 2, std::nullopt, {"编号", "A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case without a cursor depends on this refill leaving none behind from the case before.
    fill_grid(grid(), kTable);
    if (c.cursor_column >= 0) grid().set_cursor(1, c.cursor_column);
    responder.clear_shown();
    c.typed ? responder.answer_input(QString::fromStdString(*c.typed)) : responder.cancel_input();
    add_grid_column(context, c.flag, prompts);

    const auto asked = responder.shown(ModalKind::input_box);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "输入列标题：");
    EXPECT_EQ(asked[0].mode, kInputText);
    EXPECT_TRUE(asked[0].initial.isEmpty());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(grid_rows(grid())[0], c.titles);
    if (c.new_at >= 0) {
      // The title is the typed text and the three body cells start empty. A position is given only
      // for cases with a typed text, so reading that text here is valid.
      EXPECT_EQ(grid_column(grid(), c.new_at), (std::vector<std::string>{*c.typed, "", "", ""}));
    }
  }
}

// The search for the largest number starts at 0, so -5 and -2 lead to 1 and not to -1. Texts count
// by their leading number: 12abc gives 12, hence 13, and a text without one has no effect.
TEST_F(FreeTable, ANewRowIsNumberedOneAboveTheLargestNumberInColumnZero) {
  struct Case {
    std::vector<std::string> numbers;  // column 0 of rows 1 and below
    std::string next;
  };
  // The last case goes one past the largest 32-bit integer; a sum kept in an int would overflow
  // there.
  const Case cases[] = {
      {{}, "1"},
      {{"3", "word", "", "7"}, "8"},
      {{"abc", "def"}, "1"},
      {{"-5", "-2"}, "1"},
      {{"１２", "3"}, "13"},  // full-width digits count
      {{"12abc", "4"}, "13"},
      {{"2147483647"}, "2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.numbers));
    Rows rows = {{"编号", "A"}};
    for (const std::string& n : c.numbers) rows.push_back({n, "x"});
    fill_grid(grid(), rows);
    responder.clear_shown();
    // Flag 1 appends, so the new row is the last one; apart from its number it is empty.
    add_grid_row(context, 1, prompts);
    EXPECT_TRUE(responder.shown().empty()) << "nothing is asked";
    ASSERT_EQ(grid().rows(), static_cast<int>(rows.size()) + 1);
    EXPECT_EQ(grid_rows(grid()).back(), (std::vector<std::string>{c.next, ""}));
  }
}

// The flag works the other way round than for columns: 1 appends and 0 inserts before the cursor
// row. The title row counts as no position, so nothing can get above it.
TEST_F(FreeTable, ARowGoesAfterTheLastOneOrBeforeTheCursorRow) {
  struct Case {
    const char* what;
    int flag;
    int cursor_row;  // -1: no cursor
    std::vector<std::string> numbers;
  };
  // An inserted row still gets the next free number, here 4 between 1 and 2. The rows below are
  // not renumbered.
  const Case cases[] = {
      {"添加行 appends whatever the cursor", 1, 2, {"编号", "1", "2", "3", "4"}},
      {"插入行 goes before the cursor row", 0, 2, {"编号", "1", "4", "2", "3"}},
      {"插入行 without a cursor appends", 0, -1, {"编号", "1", "2", "3", "4"}},
      {"插入行 on the title row appends", 0, 0, {"编号", "1", "2", "3", "4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill_grid(grid(), kTable);
    if (c.cursor_row >= 0) grid().set_cursor(c.cursor_row, 1);
    add_grid_row(context, c.flag, prompts);
    EXPECT_EQ(grid_column(grid(), 0), c.numbers);
  }
}

// No message answers are queued for the first deletions, as they take effect without a question.
// Row 2 leaves the gap 1, 3, and the next row becomes 4, since the number follows the largest one
// left and not the row count.
TEST_F(FreeTable, DeletingTakesTheCursorRowOrColumnAtOnceAndNumbersStay) {
  grid().set_cursor(2, 2);
  delete_cursor_row(context, prompts);
  EXPECT_EQ(grid_column(grid(), 0), (std::vector<std::string>{"编号", "1", "3"}));
  add_grid_row(context, 1, prompts);
  EXPECT_EQ(grid_column(grid(), 0), (std::vector<std::string>{"编号", "1", "3", "4"}));
  // The cursor is set anew, so that the column to delete is B whatever the row commands did to it.
  grid().set_cursor(1, 2);
  delete_cursor_column(context, prompts);
  EXPECT_EQ(grid_rows(grid())[0], (std::vector<std::string>{"编号", "A", "C"}));
  EXPECT_TRUE(shown().empty()) << "no confirmation";

  // Without a cursor each command names what is missing, row or column, and leaves the grid as it
  // is.
  grid().clear_cursor();
  const Rows before = grid_rows(grid());
  responder.answer_message(kButtonOk).answer_message(kButtonOk);
  delete_cursor_row(context, prompts);
  delete_cursor_column(context, prompts);
  EXPECT_EQ(shown(), (std::vector<Shown>{notice("请选择要删除的行", kIconNone),
                                         notice("请选择要删除的列", kIconNone)}));
  EXPECT_EQ(grid_rows(grid()), before);
}

// The format and the merge are set on body cells, where clearing would destroy them if it reset
// cells instead of only emptying their texts.
TEST_F(FreeTable, ClearingEmptiesTheBodyAfterAYesAndKeepsTitlesNumbersFormatsAndMerges) {
  CellFormat red;
  red.background_colour = 0x0000FF;
  red.font_style = kGridStyleBold;
  grid().set_cell_format(2, 2, red);
  grid().merge_cells(1, 1, 1, 2);
  const std::string before = grid_file_bytes(grid());

  // The No comes first: the byte comparison then shows that asking alone has changed nothing, and
  // the same grid can be used for the Yes.
  responder.answer_message(kButtonNo);
  clear_grid_body(context, prompts);
  EXPECT_EQ(shown(), (std::vector<Shown>{{"确定清空表格数据吗？", "询问：", kIconQuestion, true}}));
  EXPECT_EQ(grid_file_bytes(grid()), before);

  responder.answer_message(kButtonYes);
  clear_grid_body(context, prompts);
  EXPECT_EQ(
      grid_rows(grid()),
      (Rows{{"编号", "A", "B", "C"}, {"1", "", "", ""}, {"2", "", "", ""}, {"3", "", "", ""}}));
  EXPECT_EQ(grid().cell_format(2, 2), red);
  EXPECT_EQ(grid().merges(), (std::vector<CellRange>{{1, 1, 1, 2}}));
}

// What counts is the number of cells, not the shape: 1 x 2 and 2 x 1 are both enough.
TEST_F(FreeTable, MergingNeedsAtLeastTwoSelectedCells) {
  struct Case {
    const char* what;
    std::optional<CellRange> selection;  // none: no cursor and no selection
    bool merged;
  };
  const Case cases[] = {
      {"one cell", CellRange{2, 2, 2, 2}, false},
      {"no selection", std::nullopt, false},
      {"one row, two columns", CellRange{1, 1, 1, 2}, true},
      {"two rows, one column", CellRange{1, 3, 2, 3}, true},
      {"a block", CellRange{1, 1, 3, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill_grid(grid(), kTable);
    if (c.selection) {
      grid().set_cursor(c.selection->first_row, c.selection->first_column);
      grid().set_selection(c.selection->first_row, c.selection->first_column, c.selection->last_row,
                           c.selection->last_column);
    }
    responder.clear_shown();
    // A refusal shows one message that needs an OK; a merge shows none, so nothing is queued for
    // it.
    if (!c.merged) responder.answer_message(kButtonOk);
    merge_selected_cells(context, prompts);
    if (c.merged) {
      EXPECT_TRUE(shown().empty());
      EXPECT_EQ(grid().merges(), std::vector<CellRange>{*c.selection});
    } else {
      EXPECT_EQ(shown(),
                std::vector<Shown>{notice("最少选择两个单元格才能进行合并", kIconWarning)});
      EXPECT_TRUE(grid().merges().empty());
    }
  }
}

// Unlike merging, splitting is allowed while a sheet is bound. The cursor on (2, 2), the last cell
// of the merge, is enough to undo it; it need not stand on the first cell.
TEST_F(FreeTable, SplittingWorksInBothModesAndSilently) {
  struct Case {
    const char* what;
    int free_mode;
    std::optional<std::pair<int, int>> cursor;
    std::vector<CellRange> merges_after;
  };
  const Case cases[] = {
      {"inside the merge, free table", 1, std::pair{2, 2}, {}},
      {"inside the merge, sheet bound", 0, std::pair{2, 2}, {}},
      {"a cell in no merge", 1, std::pair{3, 3}, {{1, 1, 2, 2}}},
      {"no cursor", 1, std::nullopt, {{1, 1, 2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill_grid(grid(), kTable);
    grid().merge_cells(1, 1, 2, 2);
    if (c.cursor) grid().set_cursor(c.cursor->first, c.cursor->second);
    test_support::enter_mode(context, c.free_mode);
    split_cursor_cell(context);
    EXPECT_EQ(grid().merges(), c.merges_after);
    EXPECT_TRUE(responder.shown().empty());
  }
}

// Adds a grid with a format, a merge, a column width and a row height, so that a file which loses
// one of them is noticed.
class GridFiles : public FreeTable {
 protected:
  void SetUp() override {
    FreeTable::SetUp();
    CellFormat format;
    format.text_colour = 0x00FF00;
    format.font_size = 14;
    format.font_style = kGridStyleItalic | kGridStyleUnderline;
    grid().set_cell_format(1, 2, format);
    grid().merge_cells(2, 1, 3, 2);
    grid().set_column_width(3, 133);
    grid().set_row_height(2, 41);
    // Taken last, after all changes above, because the tests use it as the picture of the
    // untouched grid.
    saved = grid_file_bytes(grid());
  }
  std::vector<ModalRequest> dialogs() const { return responder.shown(ModalKind::file_dialog); }

  // Must be declared before the path: members are initialised in this order, and the path is built
  // from the folder.
  test_support::TempFolder folder;
  std::string path = folder.file("表格.kqb");
  std::string saved;
};

// Saving leaves the sheet bound, while loading switches to the free mode but keeps the name of the
// current table.
TEST_F(GridFiles, ASavedGridLoadsBackWholeAndLoadingUnbindsTheSheet) {
  test_support::enter_mode(context, 0);
  test_support::bind_table(context, "一月");
  responder.answer_file(QString::fromStdString(path));
  save_main_grid_file(context, prompts);
  ASSERT_EQ(dialogs().size(), 1u);
  EXPECT_EQ(dialogs()[0].file_kind, FileDialogKind::save);
  EXPECT_EQ(dialogs()[0].title, "保存");
  EXPECT_EQ(dialogs()[0].filter, "考勤表(*.kqb)|*.kqb");
  EXPECT_EQ(dialogs()[0].default_extension, "kqb");
  EXPECT_EQ(context.sheet.mode(), SheetMode::bound) << "saving keeps the sheet bound";

  // The grid is emptied and cut to two rows before loading, so what is compared afterwards can
  // only come from the file.
  grid().grid_reset();
  grid().set_rows(2);
  responder.answer_file(QString::fromStdString(path));
  open_main_grid_file(context, prompts);
  ASSERT_EQ(dialogs().size(), 2u);
  EXPECT_EQ(dialogs()[1].file_kind, FileDialogKind::open);
  EXPECT_EQ(dialogs()[1].title, "打开");
  EXPECT_EQ(dialogs()[1].filter, "考勤表(*.kqb)|*.kqb");
  EXPECT_EQ(grid_file_bytes(grid()), saved);
  // Width and height are read back directly, since a property the file did not hold would be
  // absent from both byte strings and go unnoticed.
  EXPECT_EQ(grid().column_width(3), 133);
  EXPECT_EQ(grid().row_height(2), 41);
  EXPECT_EQ(context.sheet.mode(), SheetMode::free_table);
  EXPECT_EQ(context.sheet.current_table(), "一月");
  EXPECT_TRUE(shown().empty()) << "saving and loading report nothing";

  // Unbound now, the structural commands work on the loaded grid.
  add_grid_row(context, 1, prompts);
  // Four loaded rows, titles included, plus the new one.
  EXPECT_EQ(grid().rows(), 5);
  EXPECT_TRUE(shown().empty());
}

// The mode changes as soon as a file has been chosen, even if it cannot be read; only a cancelled
// dialog keeps the sheet bound. The grid itself must stay whole in all three cases.
TEST_F(GridFiles, CancelOrAnUnreadableFileChangesNothingButTheMode) {
  struct Case {
    const char* what;
    std::optional<std::string> file_bytes;  // none: the dialog is cancelled
    int mode_after;
  };
  const Case cases[] = {
      {"cancelled", std::nullopt, 0},
      {"not a grid file", std::string("考勤表\n1,2,3\n"), 1},
      {"a grid file cut short", std::string(), 1},
  };
  // Size and content differ from the grid on screen, so a load that stopped halfway would leave
  // visible traces.
  const std::string other_grid = [] {
    GridModel other(7, 9);
    other.set_cell_text(3, 3, "别的");
    return grid_file_bytes(other);
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::enter_mode(context, 0);
    if (c.file_bytes) {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      // An empty entry in the table stands for the first half of a valid grid file.
      out << (c.file_bytes->empty() ? other_grid.substr(0, other_grid.size() / 2) : *c.file_bytes);
    }
    responder.answer_file(c.file_bytes ? QString::fromStdString(path) : QString());
    open_main_grid_file(context, prompts);
    EXPECT_EQ(grid_file_bytes(grid()), saved);
    EXPECT_EQ(static_cast<int>(context.sheet.mode()), c.mode_after);
    EXPECT_TRUE(shown().empty());
  }
}

// The second path lies in a folder that does not exist. The temporary folder must still be empty
// afterwards, so the save may not create the missing folder either.
TEST_F(GridFiles, ACancelledOrFailedSaveWritesNothingAndSaysNothing) {
  responder.answer_file(QString());  // cancelled
  save_main_grid_file(context, prompts);
  responder.answer_file(QString::fromStdString(folder.file("无此文件夹/表格.kqb")));
  save_main_grid_file(context, prompts);
  EXPECT_TRUE(std::filesystem::is_empty(folder.file("")));
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(grid_file_bytes(grid()), saved);
}

// Before a free table with edits not saved is replaced, the user chooses: save it as a grid
// file (是), drop the edits (否) or keep it on screen (取消).
TEST_F(GridFiles, UnsavedEditsAreSavedDroppedOrKeptAsTheUserChooses) {
  // The caller may go on only if the edits are stored or given up. A save that is cancelled or
  // fails counts like 取消, otherwise the edits would be lost.
  struct Case {
    const char* what;
    bool edited;
    int answer;                          // to the question, when there is one
    std::optional<std::string> save_to;  // the save dialog's answer; none: not shown
    bool go_on;
    bool saved_after;
  };
  const std::string target = folder.file("存.kqb");
  const Case cases[] = {
      {"no edit since the last save", false, 0, std::nullopt, true, false},
      {"是, saved", true, kButtonYes, target, true, true},
      {"是, the save dialog cancelled", true, kButtonYes, std::string(), false, false},
      {"是, the save failing", true, kButtonYes, folder.file("无此文件夹/x.kqb"), false, false},
      {"否", true, kButtonNo, std::nullopt, true, false},
      {"取消", true, kButtonCancel, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the file of an earlier case, so that its existence below proves that this case wrote
    // it.
    std::filesystem::remove(target);
    responder.clear_shown();
    // Sets the starting point for the case: edits left on screen by the case before it no longer
    // count as unsaved.
    note_free_table_saved(context);
    if (c.edited) {
      // The text differs from case to case, so this is a real change even where the previous edit
      // is still in the cell.
      grid().set_cell_text(1, 1, c.what);
      responder.answer_message(c.answer);
    }
    if (c.save_to) responder.answer_file(QString::fromStdString(*c.save_to));
    EXPECT_EQ(settle_unsaved_free_table(context, prompts), c.go_on);
    const std::vector<ModalRequest> boxes = responder.shown(ModalKind::message_box);
    ASSERT_EQ(boxes.size(), c.edited ? 1u : 0u);
    if (c.edited) {
      EXPECT_EQ(boxes[0].text.toStdString(), kUnsavedFreeTableQuestion);
      EXPECT_EQ(boxes[0].title, "询问：");
      EXPECT_EQ(boxes[0].buttons, (QStringList{"是(&Y)", "否(&N)", "取消"}));
    }
    EXPECT_EQ(dialogs().size(), c.save_to ? 1u : 0u);
    EXPECT_EQ(std::filesystem::exists(target), c.saved_after);
    if (c.saved_after) {
      GridModel back;
      // Reads the file into a separate grid to check its content and not only its existence.
      ASSERT_TRUE(load_grid_file(back, target));
      EXPECT_EQ(grid_file_bytes(back), grid_file_bytes(grid()));
    }
    // Answering 否 lets the caller go on but does not mark the table as saved; the edits count as
    // unsaved until the table is actually replaced.
    EXPECT_EQ(has_unsaved_free_table_edits(context), c.edited && !c.saved_after);
  }
}

// The same file is opened twice over the same edit. A cancel keeps the text and its unsaved state;
// 否 lets the file's three rows replace the table and clears that state.
TEST_F(GridFiles, OpeningAGridFileOverUnsavedEditsAsksAndACancelKeepsThem) {
  ASSERT_TRUE(save_grid_file(GridModel(3, 3), path));
  grid().set_cell_text(1, 1, "改过");
  responder.answer_file(QString::fromStdString(path)).answer_message(kButtonCancel);
  open_main_grid_file(context, prompts);
  EXPECT_EQ(grid().cell_text(1, 1), "改过");
  EXPECT_TRUE(has_unsaved_free_table_edits(context));

  responder.answer_file(QString::fromStdString(path)).answer_message(kButtonNo);
  open_main_grid_file(context, prompts);
  EXPECT_EQ(grid().rows(), 3);
  EXPECT_FALSE(has_unsaved_free_table_edits(context)) << "the file's content is no edit";
  // The count runs over both attempts, one question each.
  EXPECT_EQ(responder.shown(ModalKind::message_box).size(), 2u);
}

}  // namespace
}  // namespace vn
