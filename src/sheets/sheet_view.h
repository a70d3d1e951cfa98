// The bound sheet in the main grid: binding a sheet, turning records into grid rows, reloading
// and re-querying, closing the database. Qt-free.
#pragma once

#include <string>
#include <string_view>

#include "session/program_context.h"
#include "sheets/sheet_schema.h"  // select_all_statement, the statements on a sheet

namespace vn {

// Applies a layout to the main grid together with the window-width rule it brings.
void set_grid_columns(ProgramContext& context, int layout);

// Whether binding a sheet makes it the one the next start binds (peizhi/dangqianbiao).
enum class RememberSheet { no, yes };

// Binds the sheet `table` of the database at database_path to the main grid, whose records
// `query` selects: the database becomes the current one, the caption names database and sheet,
// free-table mode ends, and the sheet's table gets the value rules of the database layer when it
// lacks them. With RememberSheet::yes the sheet is stored under peizhi/dangqianbiao. With
// unbind_sheet the one writer of the sheet state's mode, table and query.
void bind_sheet(ProgramContext& context, std::string database_path, std::string table,
                std::string query, RememberSheet remember);
// Binds the sheet the grid shows again, with its statement, without storing it: after the grid
// was filled from it anew (a wage result it replaced ends free-table mode).
void rebind_current_sheet(ProgramContext& context);
// Fills the main grid with all records of `table` in the database at database_path (already
// open on the connection) and binds that sheet with the statement that selects them.
void open_sheet(ProgramContext& context, std::string database_path, std::string table,
                RememberSheet remember);
// Enters free-table mode over what the grid now holds: the caption names no sheet (only the
// database, while one is open), and that content counts as saved.
void unbind_sheet(ProgramContext& context, UnbindReason why);
// The query window's statement becomes the one a re-run repeats, whether or not it ran (an empty
// one makes the re-run fail); the sheet and the mode stay.
void keep_query_window_statement(ProgramContext& context, std::string statement);

// True in free-table mode when the main grid changed since the program put it there or it was
// last saved as a grid file.
bool has_unsaved_free_table_edits(const ProgramContext& context);
// The main grid's content counts as saved from now on.
void note_free_table_saved(ProgramContext& context);

// Puts the main grid's cursor cell into grid_cursor and its text into grid_cursor_text, as
// moving the cursor there does; for code that changes the cells under a still cursor.
void note_grid_cursor(ProgramContext& context);

// Grid rows that can show records below the title row, with `reserved` rows kept after them.
int record_rows_available(const GridModel& grid, int reserved = 0);
// Gives the grid its title row and `body_rows` rows below it (as many as it takes), and never
// fewer rows than the layout's kMainGridRows: rows that a larger fill left behind go.
void fit_grid_rows(GridModel& grid, std::int64_t body_rows);
// Tells the user that the grid shows only the first `shown` records and `hidden` more are not
// in it; `note` is added to the message. Nothing when none is hidden.
void tell_records_not_shown(ProgramContext& context, std::int64_t shown, std::int64_t hidden,
                            std::string_view note = {});

// Resets the main grid to the attendance layout and writes record k of the set to grid row k,
// appending rows as needed; the set closes on return. An empty set leaves the empty layout. Records
// beyond the grid's last row are not shown, and the user is told how many.
void fill_grid_from_records(ProgramContext& context, RecordSet records);
// The same with all records of the bound sheet.
void fill_grid_from_records(ProgramContext& context);
// The same as a query result: after the records shown comes the totals row, "总计" with the
// sums of the number columns over every record of the set, those not shown included (the
// user is told). No totals row without a record. Returns the number of records shown.
int fill_grid_with_totals(ProgramContext& context, const RecordSet& records);

// The totals row of a query result in the grid: the first row below the titles whose ID cell is
// empty, when it holds "总计"; -1 when the grid shows none.
int find_totals_row(const GridModel& grid);
// Adds up the record rows above the totals row again, from the texts they show now, after some
// of their cells were written to the records or rows were deleted. Nothing without a totals row.
void refresh_totals_row(GridModel& grid);

// Shows all records of current_table; current_query stays. When the statement ran, the sheet
// is bound again (caption, free-table mode off; dangqianbiao is not written).
void reload_sheet(ProgramContext& context);
// Runs current_query again and binds the sheet whose records it shows (dangqianbiao is not
// written); when it fails the grid keeps its content and its mode. A query result shows its
// totals row again.
void requery_into_grid(ProgramContext& context);
// Closes the connection; the grid keeps its content as a free table.
void close_database(ProgramContext& context);

}  // namespace vn
