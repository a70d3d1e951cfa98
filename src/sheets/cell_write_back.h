// A cell of the bound sheet edited in the main grid is written straight into its record.
// Qt-free.
#pragma once

#include <string>
#include <string_view>

#include "session/program_context.h"
#include "sheets/sheet_schema.h"

namespace vn {

// Grid column of the date text in the attendance layout.
constexpr int kDateColumn = grid_column(sheet_field::date);

// The cell-edited event of the main grid: the cell at (row, column) now holds the text typed
// over old_text. Writes it into the column its title names, of the record whose ID its row
// shows. Free-table mode and an unchanged text write nothing; any failure puts old_text back
// into the cell, and a successful write notes the cursor cell afresh and adds up a query
// result's totals row again. A date is taken only when a whole date can be read from it, and is
// stored as "Y年M月D日" together with 年, 月 and 日; a name without the blanks around it, and
// not at all when it holds a control character. The cell then shows the text stored.
void write_back_cell_edit(ProgramContext& context, int row, int column,
                          const std::string& old_text);

// One column of one record: "update [table] set [column]=? where [ID]=?". The ID must be a
// number; the value is bound and converted by the column.
bool update_record_column(AttendanceDb& db, std::string_view table, std::string_view column,
                          std::string_view value, std::string_view record_id);

}  // namespace vn
