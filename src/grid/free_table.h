// The main grid as a free table: adding, inserting and deleting rows and columns, clearing the
// body, merging and splitting cells, the title-row editor and grid files. The structural commands
// refuse while a sheet is bound. Qt-free: message boxes, input boxes and file dialogs go out
// through UserPrompts.
#pragma once

#include <string>

#include "session/program_context.h"
#include "session/user_prompts.h"

namespace vn {

inline constexpr const char* kGridFileFilter = "考勤表(*.kqb)|*.kqb";
inline constexpr const char* kGridFileExtension = "kqb";

// The message every structural command gives while a sheet is bound.
inline constexpr const char* kBoundSheetRefusal = "数据库打开状态不能进行此操作！请先关闭数据库。";

// Asks for a title and adds a column with it: with flag 1 before the cursor column, otherwise
// (or without a cursor column among the non-fixed ones) after the last column.
void add_grid_column(ProgramContext& context, int flag, UserPrompts& prompts);
// Adds a row numbered one above the largest number in column 0: with flag 1 after the last row,
// otherwise before the cursor row (appended without a cursor row among the non-fixed ones).
void add_grid_row(ProgramContext& context, int flag, UserPrompts& prompts);
// The column-0 text of a new row: one more than the largest integer in column 0 of rows 1 and
// below, never below 1.
std::string next_row_number(const GridModel& grid);

// Delete the cursor row or column at once; without one a message says to choose it.
void delete_cursor_row(ProgramContext& context, UserPrompts& prompts);
void delete_cursor_column(ProgramContext& context, UserPrompts& prompts);
// After a Yes, empties every cell outside row 0 and column 0; formats and merges stay.
void clear_grid_body(ProgramContext& context, UserPrompts& prompts);
// Merges the selected range when it holds at least two cells.
void merge_selected_cells(ProgramContext& context, UserPrompts& prompts);
// Splits the merge holding the cursor cell; in both modes, silently.
void split_cursor_cell(ProgramContext& context);

// Saves the whole main grid to the chosen file; reports nothing to the user and leaves the mode
// alone. true when the file was written.
bool save_main_grid_file(ProgramContext& context, UserPrompts& prompts);
// Loads the chosen grid file into the main grid and enters free-table mode, whether or not the
// file could be read; a file that cannot be read leaves the grid exactly as it was. Free-table
// edits not saved yet are settled first (settle_unsaved_free_table).
void open_main_grid_file(ProgramContext& context, UserPrompts& prompts);

// The question asked before free-table edits not saved yet would be replaced.
inline constexpr const char* kUnsavedFreeTableQuestion =
    "表格中的修改还没有保存，是否保存为表格文件？";
// Before the main grid is replaced: with free-table edits not saved yet, asks whether to save
// them as a grid file. true when the caller may go on: nothing to save, 否, or 是 and the file
// was written; false after 取消 or a save that was cancelled or failed.
bool settle_unsaved_free_table(ProgramContext& context, UserPrompts& prompts);

// The title-row editor: gives it the main grid's columns, their widths and titles in its one row.
void fill_header_grid(const GridModel& main_grid, GridModel& header_grid);
// Copies the editor's cursor cell into the same cell of the main grid (a title, never a record).
void copy_header_cell(const GridModel& header_grid, GridModel& main_grid);

}  // namespace vn
