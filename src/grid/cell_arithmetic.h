// Arithmetic on the selected cells of the main grid: a typed value applied to every selected
// cell (written to the records as well while a sheet is bound), and the selected columns of each
// row combined into the last of them (free tables only). Qt-free.
#pragma once

#include "grid/free_table.h"
#include "session/program_context.h"

namespace vn {

// Operation codes.
constexpr int kArithmeticAdd = 1;
constexpr int kArithmeticSubtract = 2;
constexpr int kArithmeticMultiply = 3;
constexpr int kArithmeticDivide = 4;

// Grid columns from this one on show record columns; while a sheet is bound their results are
// written to the records first and shown only once written.
constexpr int kFirstRecordColumn = 3;

// x op v; the operation codes above, any other code leaves x as it is.
double apply_operation(int op, double x, double v);

// Asks for a value and applies it with the operation to every cell of the selected range, row by
// row. While a sheet is bound only the record columns change, each cell only when its record
// took the result (one statement per cell, no transaction), and a row without an ID changes
// none; the ID, name and date cells stay as stored, and a query result's totals row is added up
// again. A quotient by 0 or an overflow is written as
// the text of its infinity or not-a-number, as any other result.
void apply_value_to_selected_cells(ProgramContext& context, int op, UserPrompts& prompts);

// In each selected row, combines the selected columns but the last from left to right and writes
// the result into the last one. Refused while a sheet is bound and for fewer than three columns.
// A 0 divisor gives the text of an infinity (0 / 0: of not-a-number) in the result cell.
void column_arithmetic(ProgramContext& context, int op, UserPrompts& prompts);

}  // namespace vn
