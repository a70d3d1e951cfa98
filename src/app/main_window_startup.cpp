// The start-up sequence and the end of the main window.
#include <utility>

#include "app/main_window.h"
#include "dialogs/admin_login_window.h"
#include "grid/grid_appearance.h"
#include "platform/text/clock.h"
#include "platform/ui/modal.h"
#include "settings/main_settings.h"
#include "settings/settings_file.h"
#include "sheets/backups.h"
#include "sheets/database_file.h"
#include "sheets/grid_layouts.h"
#include "sheets/sheet_view.h"
#include "skins/skins.h"
#include "update/update_check.h"

namespace vn {

void MainWindow::on_main_created() {
  SheetState& sheet = context_.sheet;
  AttendanceDb& db = context_.attendance_db;
  context_.settings_path = context_.program_file(std::string(kSettingsFileName));
  const std::string default_database = context_.program_file(std::string(kDefaultDatabaseName));
  context_.current_database_path = read_current_database(context_.settings_path, default_database);
  remove_stale_temporary_files(context_);
  // Before anything opens the default database: what it held when the program started.
  make_startup_backups(context_);
  set_grid_columns(context_, attendance_layout);

  const std::string skin = read_skin_number(context_.settings_path);
  if (skin != "0") apply_skin_number(text_to_integer(skin));

  std::string password;
  if (file_exists(context_.current_database_path)) {
    sheet.current_table = read_current_sheet(context_.settings_path);
    AdminLoginResult login;
    load_window<AdminLoginWindow>(this, true, context_, context_.current_database_path, login);
    if (login.login_cancelled != 0) return end_program(0);
    password = login.login_password;
  } else {
    on_main_menu_new_sheet_chosen();
    if (!file_exists(context_.current_database_path)) return end_program(0);
    std::vector<std::string> tables;
    std::string remembered;  // empty: the password remembered for the file is used
    list_current_database_tables(db, context_.current_database_path, context_.settings_path, tables,
                                 remembered);
    if (!tables.empty()) sheet.current_table = tables.front();
    db.db_close();
    password = new_sheet_.new_sheet_password;
  }

  bind_current_sheet(context_, true);
  if (db.db_open(context_.current_database_path, "", password)) {
    sheet.current_query = select_month_statement(sheet.current_table, clock_now().month);
    RecordSet records = db.db_query(sheet.current_query);
    if (!db.at_end(records)) fill_grid_from_records(context_, std::move(records));
  } else {
    message_box(QStringLiteral("打开考勤数据库失败"), QString(), kIconWarning);
  }
  apply_interface_settings(context_.main_grid, context_.settings_path);
  start_update_check(update_session_, context_.program_folder);
}

void MainWindow::on_main_destroyed() { context_.attendance_db.db_close(); }

}  // namespace vn
