// Puts the main grid's sheet state where a test needs it, through the routines the program
// binds and unbinds sheets with (the state has no other writer). The database path stays.
#pragma once

#include <string>

#include "session/program_context.h"
#include "sheets/sheet_view.h"

namespace vn::test_support {

// Binds `table` with `query` without storing it, as a re-query does.
inline void bind_table(ProgramContext& context, const std::string& table,
                       const std::string& query) {
  bind_sheet(context, context.current_database_path, table, query, RememberSheet::no);
}
// The same keeping the statement the grid has.
inline void bind_table(ProgramContext& context, const std::string& table) {
  bind_table(context, table, context.sheet.current_query());
}

// The mode a case names: the sheet bound again, or a free table as a wage result leaves it.
inline void enter_mode(ProgramContext& context, SheetMode mode) {
  if (mode == SheetMode::bound)
    rebind_current_sheet(context);
  else
    unbind_sheet(context, UnbindReason::wage_result);
}
// The same from the mode's stored value (0 bound, 1 free table).
inline void enter_mode(ProgramContext& context, int mode) {
  enter_mode(context, static_cast<SheetMode>(mode));
}

// The statement a re-query runs, the sheet and the mode left as they are.
inline void keep_query(ProgramContext& context, const std::string& query) {
  keep_query_window_statement(context, query);
}

}  // namespace vn::test_support
