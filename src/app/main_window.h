// The program's main window: menu bar, toolbar and the attendance grid. Its created handler is
// the start-up sequence.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "app/window_placement.h"
#include "dialogs/modal_prompts.h"
#include "platform/ui/window.h"
#include "session/main_window_host.h"
#include "session/program_context.h"

class QAction;
class QMenuBar;
class QToolBar;

namespace vn {

class PrinterUnit;
class UpdateSession;

class GridView;

// Toolbar buttons by index; separators count.
enum ToolbarIndex {
  kToolbarNewSheet = 1,
  kToolbarOpenSheet = 2,
  kToolbarAddRecord = 4,
  kToolbarAddHours = 5,
  kToolbarDeleteRecord = 6,
  kToolbarQuery = 7,
  kToolbarComputeWages = 8,
  kToolbarRefresh = 9,
  kToolbarPrint = 11,
  kToolbarButtonCount = 12,
};

class MainWindow : public Window<QMainWindow>, public MainWindowHost {
 public:
  // update_session: the program's update session, which program_start owns; the start-up's
  // update check runs in it and the program's exit routine ends its downloads. Without one
  // no update is checked for.
  MainWindow(ProgramContext& context, std::shared_ptr<UpdateSession> update_session);
  ~MainWindow() override;

  ProgramContext& context() { return context_; }

  // --- start-up and the window itself ---------------------------------------------------
  void on_window_created() override { on_main_created(); }
  void on_window_destroyed() override { on_main_destroyed(); }
  void on_main_created();
  void on_main_destroyed();
  void on_main_resized();
  // Start-up ended before the window was shown (no database, login left); the window closes.
  bool ended_early() const { return ended_early_; }
  int exit_code() const { return exit_code_; }

  // MainWindowHost
  int main_window_width() const override;
  void set_main_window_width(int width) override;
  void set_main_caption(const std::string& caption) override;
  bool settle_free_table_edits() override;

  // --- toolbar and grid events ------------------------------------------------------------
  void on_main_toolbar_button_clicked(int index);
  void on_main_grid_current_cell_changed();
  void on_main_grid_cell_edited(int row, int column, const QString& old_text);
  void on_main_grid_mouse_down(int row, int column);
  void on_main_header_grid_cell_edited(int row, int column, const QString& old_text);

  // --- 数据 ---------------------------------------------------------------------------------
  void on_main_menu_open_database_chosen();
  void on_main_menu_close_database_chosen();
  void on_main_menu_save_database_as_chosen();
  void on_main_menu_restore_backup_chosen();
  void on_main_menu_print_preview_chosen();
  void on_main_menu_print_chosen();
  void on_main_menu_export_data_chosen();
  // --- 考勤 ---------------------------------------------------------------------------------
  void on_main_menu_new_sheet_chosen();
  void on_main_menu_open_sheet_chosen();
  void on_main_menu_refresh_sheet_chosen();
  void on_main_menu_add_hours_chosen();
  void on_main_menu_compute_wages_chosen();
  // --- 记录 ---------------------------------------------------------------------------------
  void on_main_menu_add_record_chosen();
  void on_main_menu_delete_record_chosen();
  void on_main_menu_delete_specified_records_chosen();
  void on_main_menu_clear_sheet_chosen();
  void on_main_menu_query_chosen();
  void show_add_record_window();
  // --- 表格 ---------------------------------------------------------------------------------
  void on_main_menu_open_grid_file_chosen();
  void on_main_menu_save_grid_file_chosen();
  void on_main_menu_add_column_chosen();
  void on_main_menu_insert_column_chosen();
  void on_main_menu_add_row_chosen();
  void on_main_menu_insert_row_chosen();
  void on_main_menu_delete_row_chosen();
  void on_main_menu_delete_column_chosen();
  void on_main_menu_clear_grid_chosen();
  void on_main_menu_cell_properties_chosen();
  void on_main_menu_merge_cells_chosen();
  void on_main_menu_split_cells_chosen();
  void on_main_menu_edit_header_chosen();
  void on_main_menu_add_columns_chosen();
  void on_main_menu_subtract_columns_chosen();
  void on_main_menu_multiply_columns_chosen();
  void on_main_menu_divide_columns_chosen();
  void on_main_menu_add_value_chosen();
  void on_main_menu_subtract_value_chosen();
  void on_main_menu_multiply_value_chosen();
  void on_main_menu_divide_value_chosen();
  // --- 界面 and 帮助 --------------------------------------------------------------------------
  void on_main_menu_grid_appearance_chosen();
  void on_main_menu_previous_skin_chosen();
  void on_main_menu_next_skin_chosen();
  void on_main_menu_usage_help_chosen();
  void on_main_menu_about_chosen();

  // The new-sheet flow again after a duplicate name. Windows live on the GUI thread only, so it
  // runs as a fresh call queued there rather than on a thread of its own.
  void queued_new_sheet_retry();

  // Places the query window across the lower edge of this window and opens it.
  void show_query_window();
  // Loads the query window at query_window_position().
  void open_query_window();
  // Where the query window was placed last (screen pixels).
  WindowPosition query_window_position() const { return query_position_; }

  QMenuBar* main_menu = nullptr;
  QToolBar* toolbar = nullptr;
  GridView* main_grid_view = nullptr;
  GridView* header_grid_view = nullptr;
  // The printer unit handed to the grid's print ("打印机1").
  PrinterUnit* printer_unit = nullptr;
  // The toolbar's buttons by index; separators included.
  std::vector<QAction*> toolbar_buttons;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Leaving the program with free-table edits not saved asks first; 取消 keeps it running.
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class NewSheetOutcome { made, left, failed, retry };
  // The new-sheet flow once: the window, then the sheet made and bound. retry after a name the
  // file holds already, when the window is to be shown again.
  NewSheetOutcome run_new_sheet_flow();
  // Says that the remembered sheet is not in the open database and opens 打开考勤表 for it (or
  // asks for a new sheet when the database has none).
  void offer_the_sheets_of_the_database(bool database_has_sheets);
  void build_menus();
  void build_toolbar();
  // Ends the program before the window is shown: start-up unwinds and returns the code.
  void end_program(int code);

  ProgramContext& context_;
  // The window-free routines' notices and questions, over this window.
  ModalPrompts prompts_{this};
  std::shared_ptr<UpdateSession> update_session_;
  QWidget* client_ = nullptr;
  bool ended_early_ = false;
  int exit_code_ = 0;
  WindowPosition query_position_;
};

// Height of the strip above the grid that holds the toolbar.
constexpr int kToolbarStripHeight = 32;

}  // namespace vn
