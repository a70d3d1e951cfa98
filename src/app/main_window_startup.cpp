// The start-up sequence and the end of the main window.
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/main_window.h"
#include "dialogs/admin_login_window.h"
#include "grid/grid_appearance.h"
#include "platform/files/file_exists.h"
#include "platform/text/clock.h"
#include "platform/text/text.h"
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
namespace {

// Table names compare without ASCII case, as the database compares them.
bool names_a_table(const std::vector<std::string>& tables, const std::string& name) {
  const std::string wanted = ascii_case_key(name);
  return !wanted.empty() && std::any_of(tables.begin(), tables.end(), [&](const std::string& t) {
    return ascii_case_key(t) == wanted;
  });
}

}  // namespace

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

  const std::string& path = context_.current_database_path;
  // The sheet start-up binds: the one bound last, or the first of a file made just now.
  std::string table;
  LoginOutcome login = LoginOutcome::cancelled;
  if (file_exists(path)) {
    table = read_current_sheet(context_.settings_path);
    login = log_in_and_open(this, context_, path);
    if (login == LoginOutcome::cancelled) return end_program(0);
  } else {
    // Start-up waits for the sheet: a name the file holds already asks again at once.
    while (run_new_sheet_flow() == NewSheetOutcome::retry) {
    }
    if (!file_exists(path)) return end_program(0);
    // The flow left the new sheet's file open with the password typed for it.
    const std::string password = db.open_password();
    std::vector<std::string> tables;
    std::string remembered;  // empty: the password remembered for the file is used
    list_current_database_tables(db, path, context_.settings_path, tables, remembered);
    table = tables.empty() ? sheet.current_table() : tables.front();
    db.db_close();
    // The new-sheet flow has remembered the password of a file it created already.
    login = db.db_open(path, "", password) ? LoginOutcome::opened : LoginOutcome::not_opened;
  }

  // A mistyped password must not leave the program without its database and nothing to try
  // again with: ask once more until the file opens or the login is cancelled.
  while (login == LoginOutcome::not_opened) {
    message_box(QStringLiteral("打开考勤数据库失败"), QString(), kIconWarning);
    login = log_in_and_open(this, context_, path);
  }
  const bool opened = login == LoginOutcome::opened;
  // Without an open file the statement stays as it was: nothing to run it on.
  std::string query =
      opened ? select_month_statement(table, clock_now().month) : sheet.current_query();
  bind_sheet(context_, path, std::move(table), std::move(query), RememberSheet::no);
  std::vector<std::string> tables;
  if (opened) {
    RecordSet records = db.db_query(sheet.current_query());
    if (!db.at_end(records)) fill_grid_from_records(context_, std::move(records));
    list_catalog_tables(path, tables, db.open_password());
  }
  apply_interface_settings(context_.main_grid, context_.settings_path);
  // After the appearance, which is no edit of the grid the user might have to save.
  if (opened && !names_a_table(tables, sheet.current_table()))
    offer_the_sheets_of_the_database(!tables.empty());
  start_update_check(update_session_, context_.program_folder);
}

void MainWindow::offer_the_sheets_of_the_database(bool database_has_sheets) {
  // The remembered sheet may be one of another database file: the grid shows no sheet, and
  // the user picks one of this file's instead of working on a sheet that is not there.
  unbind_sheet(context_, UnbindReason::sheet_not_in_database);
  if (!database_has_sheets) {
    message_box(QStringLiteral("当前数据库中还没有考勤表，请先新建考勤表。"), QString(),
                kIconInformation);
    return;
  }
  const std::string& name = context_.sheet.current_table();
  const QString text = name.empty()
                           ? QStringLiteral("还没有选定考勤表，请选择要打开的考勤表。")
                           : QStringLiteral("当前数据库中没有考勤表“%1”，请选择要打开的考勤表。")
                                 .arg(QString::fromStdString(name));
  message_box(text, QString(), kIconInformation);
  // Over the main window once it is shown.
  QTimer::singleShot(0, this, &MainWindow::on_main_menu_open_sheet_chosen);
}

void MainWindow::on_main_destroyed() { context_.attendance_db.db_close(); }

}  // namespace vn
