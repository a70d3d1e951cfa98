// Opening databases and sheets, creating sheets, closing the database.
#include <QTimer>
#include <algorithm>

#include "app/main_window.h"
#include "dialogs/admin_login_window.h"
#include "dialogs/new_sheet_window.h"
#include "dialogs/open_sheet_window.h"
#include "platform/ui/modal.h"
#include "settings/main_settings.h"
#include "settings/remembered_passwords.h"
#include "sheets/database_file.h"
#include "sheets/grid_layouts.h"
#include "sheets/sheet_view.h"

namespace vn {

void MainWindow::on_main_menu_open_database_chosen() {
  const std::string chosen =
      run_file_dialog(FileDialogKind::open, QStringLiteral("打开考勤数据库"),
                      QStringLiteral("考勤数据库(*.mdb)|*.mdb"), QStringLiteral("mdb"), this)
          .toStdString();
  if (chosen.empty()) return;
  SheetState& sheet = context_.sheet;
  AttendanceDb& db = context_.attendance_db;
  db.db_close();
  AdminLoginResult login;
  load_window<AdminLoginWindow>(this, true, context_, chosen, login);
  if (login.login_cancelled == 1) return;
  std::vector<std::string> tables;
  list_schema_tables(chosen, login.login_password, tables);
  if (!db.db_open(chosen, "", login.login_password)) {
    message_box(QStringLiteral("打开失败"), QString(), kIconWarning);
    db.db_open(context_.current_database_path, "", context_.builtin_database_password);
    return;
  }
  // The opened file is current for this run only: dangqianku is not written.
  context_.current_database_path = chosen;
  if (tables.empty()) return;
  sheet.current_table = tables.front();
  sheet.current_query = select_all_statement(sheet.current_table);
  fill_grid_from_records(context_, db.db_query(sheet.current_query));
  bind_current_sheet(context_);
}

void MainWindow::on_main_menu_close_database_chosen() { close_database(context_); }

void MainWindow::on_main_menu_refresh_sheet_chosen() { reload_sheet(context_); }

void MainWindow::on_main_menu_open_sheet_chosen() {
  if (file_exists(context_.current_database_path)) {
    load_window<OpenSheetWindow>(this, false, context_);
    return;
  }
  message_box(QStringLiteral("没有可打开的考勤！请新建后再操作。"));
}

void MainWindow::on_main_menu_new_sheet_chosen() {
  load_window<NewSheetWindow>(this, true, context_, new_sheet_);
  SheetState& sheet = context_.sheet;
  if (new_sheet_.new_sheet_name.empty()) return;
  AttendanceDb& db = context_.attendance_db;
  context_.current_database_path = new_sheet_.new_sheet_database_path;
  sheet.current_table = new_sheet_.new_sheet_name;
  const std::string& path = context_.current_database_path;
  if (file_exists(path)) {
    std::vector<std::string> tables;
    std::string remembered;  // empty: the password remembered for the file is used
    list_current_database_tables(db, path, context_.settings_path, tables, remembered);
    if (std::find(tables.begin(), tables.end(), sheet.current_table) != tables.end()) {
      message_box(QStringLiteral("输入的考勤表名已经存在，请重新输入！"), QString(), kIconWarning);
      QTimer::singleShot(0, this, &MainWindow::new_sheet_retry_thread);
      return;
    }
    const bool created = create_database_table(db, path, sheet.current_table, kSheetColumnList,
                                               new_sheet_.new_sheet_password, true);
    db.db_open(path, "", new_sheet_.new_sheet_password);
    // A name that SQLite or the database layer keeps for itself: say that the sheet was not
    // made, rather than bind a sheet without a table.
    if (!created && db.table_name_unavailable(sheet.current_table)) {
      message_box(QStringLiteral("创建新数据库失败！"), QString(), kIconError);
      return;
    }
  } else {
    if (!create_database_table(db, path, sheet.current_table, kSheetColumnList,
                               new_sheet_.new_sheet_password, false)) {
      message_box(QStringLiteral("创建新数据库失败！"), QString(), kIconError);
      return;
    }
    write_remembered_password(context_.settings_path, database_base_name(path),
                              new_sheet_.new_sheet_password);
    write_current_database(context_.settings_path, path);
    db.db_open(path, "", new_sheet_.new_sheet_password);
  }
  fit_grid_rows(context_.main_grid, 0);
  context_.main_grid.grid_reset();
  sheet.current_query = select_all_statement(sheet.current_table);
  bind_current_sheet(context_);
  set_grid_columns(context_, attendance_layout);
}

void MainWindow::new_sheet_retry_thread() { on_main_menu_new_sheet_chosen(); }

}  // namespace vn
