#include "grid/cell_arithmetic.h"

#include <string>

#include "platform/text/text.h"
#include "sheets/cell_write_back.h"
#include "sheets/sheet_view.h"

namespace vn {
namespace {

double cell_value(const GridModel& grid, int row, int column) {
  return text_to_number(grid.cell_text(row, column));
}

}  // namespace

double apply_operation(int op, double x, double v) {
  switch (op) {
    case kArithmeticAdd:
      return x + v;
    case kArithmeticSubtract:
      return x - v;
    case kArithmeticMultiply:
      return x * v;
    case kArithmeticDivide:
      return x / v;
    default:
      return x;
  }
}

void apply_value_to_selected_cells(ProgramContext& context, int op, UserPrompts& prompts) {
  std::string typed;
  if (!prompts.ask_text("输入要计算的值", InputMode::decimal, typed)) return;
  const double value = text_to_number(typed);
  GridModel& grid = context.main_grid;
  if (grid.cursor_row() == -1) {
    prompts.tell("请选择要执行计算的单元格");
    return;
  }
  const CellRange range = grid.selection();
  if (!range.valid()) return;

  const bool bound = context.sheet.mode() == SheetMode::bound;
  grid.begin_batch();  // one repaint for the whole selection
  for (int row = range.first_row; row <= range.last_row; ++row) {
    const std::string record_id = bound ? grid.cell_text(row, 0) : std::string();
    for (int column = range.first_column; column <= range.last_column; ++column) {
      // On a bound sheet the ID, name and date cells show what the record holds: the ID names
      // the record for every later edit, and a name or date turned into a number would show
      // what is not stored.
      if (bound && column < kFirstRecordColumn) continue;
      // A quotient by 0 or an overflow is written as its text ("inf", "nan") like any result:
      // dropping it would leave a stale value that reads as computed.
      const std::string text =
          number_to_text(apply_operation(op, cell_value(grid, row, column), value));
      if (bound && column >= kFirstRecordColumn &&
          (record_id.empty() ||
           !update_record_column(context.attendance_db, context.sheet.current_table(),
                                 grid.cell_text(0, column), text, record_id)))
        continue;
      grid.set_cell_text(row, column, text);
    }
  }
  grid.end_batch();
  if (bound) refresh_totals_row(grid);
  // A cell edited next is compared with what the cursor cell shows now.
  note_grid_cursor(context);
}

void column_arithmetic(ProgramContext& context, int op, UserPrompts& prompts) {
  if (context.sheet.mode() == SheetMode::bound) {
    prompts.warn("数据库打开状态不能进行表格编辑操作。");
    return;
  }
  GridModel& grid = context.main_grid;
  const CellRange range = grid.selection();
  if (range.last_column - range.first_column < 2 || !range.valid()) {
    prompts.tell("执行计算操作最少选择三列。前两列为要计算的数值，后一列用于存储计算结果");
    return;
  }
  grid.begin_batch();
  for (int row = range.first_row; row <= range.last_row; ++row) {
    double result = cell_value(grid, row, range.first_column);
    for (int column = range.first_column + 1; column < range.last_column; ++column)
      result = apply_operation(op, result, cell_value(grid, row, column));
    grid.set_cell_text(row, range.last_column, number_to_text(result));
  }
  grid.end_batch();
}

}  // namespace vn
