#include "grid/free_table.h"

#include <algorithm>
#include <cstdint>

#include "platform/gridctl/grid_file.h"
#include "platform/text/text.h"
#include "sheets/sheet_view.h"

namespace vn {
namespace {

// True (after showing the refusal) while a sheet is bound to the grid.
bool refused_while_bound(const ProgramContext& context, UserPrompts& prompts) {
  if (context.sheet.is_free_table()) return false;
  prompts.warn(kBoundSheetRefusal);
  return true;
}

// Deletes the row or column at the cursor at once; without a cursor says which to choose.
void delete_at_cursor(GridModel& grid, int at, bool (GridModel::*remove)(int), const char* missing,
                      UserPrompts& prompts) {
  if (at == -1) {
    prompts.tell(missing);
    return;
  }
  (grid.*remove)(at);
}

}  // namespace

void add_grid_column(ProgramContext& context, int flag, UserPrompts& prompts) {
  if (refused_while_bound(context, prompts)) return;
  std::string title;
  if (!prompts.ask_text("输入列标题：", InputMode::any_text, title)) return;
  GridModel& grid = context.main_grid;
  grid.insert_column(title, flag == 1 ? grid.cursor_column() : -1);
}

std::string next_row_number(const GridModel& grid) {
  // Wide enough that a column-0 number at the top of the integer range still gets a successor.
  std::int64_t largest = 0;
  // Starts at row 1 to skip the title row. Text that does not begin with a number counts as 0, so
  // column 0 holding 3, a blank and 12 gives 13. With no rows below the title, or only negative
  // numbers, largest stays 0 and the result is 1.
  for (int row = 1; row < grid.rows(); ++row)
    largest = std::max<std::int64_t>(largest, text_to_integer(grid.cell_text(row, 0)));
  return std::to_string(largest + 1);
}

void add_grid_row(ProgramContext& context, int flag, UserPrompts& prompts) {
  if (refused_while_bound(context, prompts)) return;
  GridModel& grid = context.main_grid;
  grid.insert_row(next_row_number(grid), flag == 1 ? -1 : grid.cursor_row());
}

void delete_cursor_row(ProgramContext& context, UserPrompts& prompts) {
  if (refused_while_bound(context, prompts)) return;
  GridModel& grid = context.main_grid;
  delete_at_cursor(grid, grid.cursor_row(), &GridModel::delete_row, "请选择要删除的行", prompts);
}

void delete_cursor_column(ProgramContext& context, UserPrompts& prompts) {
  if (refused_while_bound(context, prompts)) return;
  GridModel& grid = context.main_grid;
  delete_at_cursor(grid, grid.cursor_column(), &GridModel::delete_column, "请选择要删除的列",
                   prompts);
}

void clear_grid_body(ProgramContext& context, UserPrompts& prompts) {
  if (refused_while_bound(context, prompts)) return;
  if (prompts.show({"确定清空表格数据吗？", "询问：", NoticeIcon::question,
                    NoticeButtons::yes_no}) != Button::yes)
    return;
  GridModel& grid = context.main_grid;
  grid.clear_range(1, 1, grid.rows() - 1, grid.columns() - 1);
}

void merge_selected_cells(ProgramContext& context, UserPrompts& prompts) {
  if (refused_while_bound(context, prompts)) return;
  GridModel& grid = context.main_grid;
  const CellRange range = grid.selection();
  // Whole-number bounds: at least two columns, or else at least two rows.
  if (range.last_column - range.first_column < 1 && range.last_row - range.first_row < 1) {
    prompts.warn("最少选择两个单元格才能进行合并");
    return;
  }
  grid.merge_cells(range.first_row, range.first_column, range.last_row, range.last_column);
}

void split_cursor_cell(ProgramContext& context) {
  GridModel& grid = context.main_grid;
  // Without a cursor row nothing happens, and no message is shown.
  if (grid.cursor_row() >= 0) grid.split_cell(grid.cursor_row(), grid.cursor_column());
}

bool save_main_grid_file(ProgramContext& context, UserPrompts& prompts) {
  const std::string path = prompts.choose_file({true, "保存", kGridFileFilter, kGridFileExtension});
  if (path.empty() || !save_grid_file(context.main_grid, path)) return false;
  note_free_table_saved(context);
  return true;
}

void open_main_grid_file(ProgramContext& context, UserPrompts& prompts) {
  // The open dialog lists grid files only; it adds no extension of its own.
  const std::string path = prompts.choose_file({false, "打开", kGridFileFilter, ""});
  if (path.empty() || !settle_unsaved_free_table(context, prompts)) return;
  load_grid_file(context.main_grid, path);
  unbind_sheet(context, UnbindReason::grid_file_opened);
}

bool settle_unsaved_free_table(ProgramContext& context, UserPrompts& prompts) {
  if (!has_unsaved_free_table_edits(context)) return true;
  switch (prompts.show(
      {kUnsavedFreeTableQuestion, "询问：", NoticeIcon::question, NoticeButtons::yes_no_cancel})) {
    case Button::yes:
      return save_main_grid_file(context, prompts);
    case Button::no:
      return true;
    default:
      return false;
  }
}

void fill_header_grid(const GridModel& main_grid, GridModel& header_grid) {
  header_grid.begin_batch();
  header_grid.set_rows(1);
  // The column count is set before the loop because the loop runs to header_grid.columns().
  header_grid.set_columns(main_grid.columns());
  for (int column = 0; column < header_grid.columns(); ++column) {
    header_grid.set_column_width(column, main_grid.column_width(column));
    header_grid.set_cell_text(0, column, main_grid.cell_text(0, column));
  }
  header_grid.end_batch();
}

void copy_header_cell(const GridModel& header_grid, GridModel& main_grid) {
  const int row = header_grid.cursor_row();
  const int column = header_grid.cursor_column();
  // The same indexes serve both grids because fill_header_grid gives the editor the main grid's
  // columns and a single row 0.
  main_grid.set_cell_text(row, column, header_grid.cell_text(row, column));
}

}  // namespace vn
