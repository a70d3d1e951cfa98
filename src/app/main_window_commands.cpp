// Menu and toolbar commands whose routines come with the windows and editing tools they open.
// Each stays wired to its item so that nothing in the menus is disabled meanwhile.
#include "app/embedded_zip_library.h"
#include "app/main_window.h"

#include "dialogs/about_window.h"
#include "dialogs/add_hours_window.h"
#include "dialogs/add_record_window.h"
#include "dialogs/delete_records_window.h"
#include "dialogs/help_window.h"
#include "dialogs/query_window.h"
#include "dialogs/restore_backup_window.h"
#include "grid/cell_arithmetic.h"
#include "grid/cell_properties_window.h"
#include "grid/free_table_ui.h"
#include "grid/grid_appearance_window.h"
#include "grid/print_export.h"
#include "platform/ui/window.h"
#include "sheets/cell_write_back.h"
#include "sheets/record_commands.h"
#include "sheets/sheet_view.h"
#include "skins/skin_menu.h"
#include "wages/wage_window.h"

namespace vn {

// Database copy and backups.
void MainWindow::on_main_menu_save_database_as_chosen() { save_database_as_chosen(context_, this); }
void MainWindow::on_main_menu_restore_backup_chosen() {
  // Nothing after this call depends on the window's outcome. The login and new-sheet windows are
  // loaded with true instead, and their results are read back through globals() right after.
  load_window<RestoreBackupWindow>(this, false, context_);
}

// Printing and export.
void MainWindow::on_main_menu_print_preview_chosen() {
  grid_print_preview(context_.main_grid, this);
}
void MainWindow::on_main_menu_print_chosen() { grid_print(context_.main_grid, *printer_unit); }
void MainWindow::on_main_menu_export_data_chosen() {
  grid_export_data(context_.main_grid, load_embedded_zip_library(), this);
}

// Hours entry and wages.
void MainWindow::on_main_menu_add_hours_chosen() {
  // The reload runs only when the hours window closes on its own, never during teardown.
  load_window<AddHoursWindow>(this, false, context_, [this] { reload_sheet(context_); });
}
void MainWindow::on_main_menu_compute_wages_chosen() {
  load_window<WageWindow>(this, false, context_);
}

// Records.
void MainWindow::on_main_menu_add_record_chosen() { add_blank_record(context_, prompts_); }
void MainWindow::on_main_menu_delete_record_chosen() { delete_cursor_record(context_, prompts_); }
void MainWindow::on_main_menu_delete_specified_records_chosen() {
  load_window<DeleteRecordsWindow>(this, false, context_);
}
void MainWindow::on_main_menu_clear_sheet_chosen() { clear_sheet(context_, prompts_); }
void MainWindow::show_add_record_window() { load_window<AddRecordWindow>(this, false, context_); }

// The query window, placed by show_query_window.
void MainWindow::open_query_window() {
  // Has to precede load_window, because the position applies to the next window of this class.
  set_next_position<QueryWindow>(query_position_.left, query_position_.top);
  load_window<QueryWindow>(this, false, context_);
}

// Cell edits written back to the records.
void MainWindow::on_main_grid_cell_edited(int row, int column, const QString& old_text) {
  write_back_cell_edit(context_, row, column, old_text.toStdString());
}

// Free-table editing.
void MainWindow::on_main_grid_mouse_down(int, int) { hide_header_editor(*header_grid_view); }
void MainWindow::on_main_header_grid_cell_edited(int, int, const QString&) {
  copy_header_cell(context_.header_grid, context_.main_grid);
}
void MainWindow::on_main_menu_open_grid_file_chosen() { open_main_grid_file(context_, prompts_); }
void MainWindow::on_main_menu_save_grid_file_chosen() { save_main_grid_file(context_, prompts_); }
void MainWindow::on_main_menu_add_column_chosen() { add_grid_column(context_, 1, prompts_); }
void MainWindow::on_main_menu_insert_column_chosen() { add_grid_column(context_, 0, prompts_); }
void MainWindow::on_main_menu_add_row_chosen() { add_grid_row(context_, 1, prompts_); }
void MainWindow::on_main_menu_insert_row_chosen() { add_grid_row(context_, 0, prompts_); }
void MainWindow::on_main_menu_delete_row_chosen() { delete_cursor_row(context_, prompts_); }
void MainWindow::on_main_menu_delete_column_chosen() { delete_cursor_column(context_, prompts_); }
void MainWindow::on_main_menu_clear_grid_chosen() { clear_grid_body(context_, prompts_); }
void MainWindow::on_main_menu_merge_cells_chosen() { merge_selected_cells(context_, prompts_); }
void MainWindow::on_main_menu_split_cells_chosen() { split_cursor_cell(context_); }
void MainWindow::on_main_menu_edit_header_chosen() {
  show_header_editor(*main_grid_view, *header_grid_view);
}

// Cell properties.
void MainWindow::on_main_menu_cell_properties_chosen() {
  show_cell_properties_window(this, context_.main_grid);
}

// Cell arithmetic.
void MainWindow::on_main_menu_add_columns_chosen() {
  column_arithmetic(context_, kArithmeticAdd, prompts_);
}
void MainWindow::on_main_menu_subtract_columns_chosen() {
  column_arithmetic(context_, kArithmeticSubtract, prompts_);
}
void MainWindow::on_main_menu_multiply_columns_chosen() {
  column_arithmetic(context_, kArithmeticMultiply, prompts_);
}
void MainWindow::on_main_menu_divide_columns_chosen() {
  column_arithmetic(context_, kArithmeticDivide, prompts_);
}
void MainWindow::on_main_menu_add_value_chosen() {
  apply_value_to_selected_cells(context_, kArithmeticAdd, prompts_);
}
void MainWindow::on_main_menu_subtract_value_chosen() {
  apply_value_to_selected_cells(context_, kArithmeticSubtract, prompts_);
}
void MainWindow::on_main_menu_multiply_value_chosen() {
  apply_value_to_selected_cells(context_, kArithmeticMultiply, prompts_);
}
void MainWindow::on_main_menu_divide_value_chosen() {
  apply_value_to_selected_cells(context_, kArithmeticDivide, prompts_);
}

// Grid appearance and skins.
void MainWindow::on_main_menu_grid_appearance_chosen() {
  show_grid_appearance_window(this, context_.main_grid, context_.settings_path);
}
void MainWindow::on_main_menu_previous_skin_chosen() {
  choose_previous_skin(context_.settings_path);
}
void MainWindow::on_main_menu_next_skin_chosen() { choose_next_skin(context_.settings_path); }

// Help and about.
void MainWindow::on_main_menu_usage_help_chosen() { load_window<HelpWindow>(this, false); }
// Loaded with true, as the login and new-sheet windows are, while the help window is loaded with
// false.
void MainWindow::on_main_menu_about_chosen() { load_window<AboutWindow>(this, true); }

}  // namespace vn
