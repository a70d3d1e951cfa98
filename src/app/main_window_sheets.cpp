// Opening databases and sheets, creating sheets, closing the database.
#include <QTimer>
#include <algorithm>
#include <optional>

#include "app/main_window.h"
#include "dialogs/admin_login_window.h"
#include "dialogs/new_sheet_window.h"
#include "dialogs/open_sheet_window.h"
#include "platform/files/file_exists.h"
#include "platform/ui/modal.h"
#include "settings/main_settings.h"
#include "settings/remembered_passwords.h"
#include "sheets/database_file.h"
#include "sheets/sheet_view.h"

namespace vn {

void MainWindow::on_main_menu_open_database_chosen() {
  const std::string chosen =
      run_file_dialog(FileDialogKind::open, QStringLiteral("打开考勤数据库"),
                      QStringLiteral("考勤数据库(*.mdb)|*.mdb"), QStringLiteral("mdb"), this)
          .toStdString();
  if (chosen.empty()) return;
  // The database in use stays open until the chosen one has opened: a mistyped password, or a
  // login left, must not leave the user on a closed connection.
  const auto refuse = [] { message_box(QStringLiteral("打开失败"), QString(), kIconWarning); };
  std::vector<std::string> tables;
  const LoginOutcome login =
      log_in_and_open(this, context_, chosen, [&](const std::string& password) {
        // Reads the file on a connection of its own, which proves the password first.
        if (!list_schema_tables(chosen, password, tables)) {
          refuse();
          return false;
        }
        return tables.empty() || settle_free_table_edits();
      });
  if (login == LoginOutcome::not_opened) return refuse();
  if (login != LoginOutcome::opened) return;
  // The opened file is current for this run only: dangqianku is not written.
  context_.current_database_path = chosen;
  if (tables.empty()) return;
  open_sheet(context_, chosen, tables.front(), RememberSheet::yes);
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
  if (run_new_sheet_flow() == NewSheetOutcome::retry)
    QTimer::singleShot(0, this, &MainWindow::queued_new_sheet_retry);
}

MainWindow::NewSheetOutcome MainWindow::run_new_sheet_flow() {
  const std::optional<NewSheetAnswer> asked = ask_new_sheet(this, context_);
  if (!asked) return NewSheetOutcome::left;
  const std::string& path = asked->new_sheet_database_path;
  const std::string& name = asked->new_sheet_name;
  const std::string& password = asked->new_sheet_password;
  // Until the sheet exists and its file is open, nothing the program works on changes: not the
  // database, the connection, the sheet on screen, the caption or the settings.
  const auto refuse = [] {
    message_box(QStringLiteral("创建新数据库失败！"), QString(), kIconError);
    return NewSheetOutcome::failed;
  };
  const bool existed = file_exists(path);
  if (existed) {
    std::vector<std::string> tables;
    // The password typed is the one the sheet is made and opened with: it must open the file.
    if (!list_schema_tables(path, password, tables)) return refuse();
    if (std::find(tables.begin(), tables.end(), name) != tables.end()) {
      message_box(QStringLiteral("输入的考勤表名已经存在，请重新输入！"), QString(), kIconWarning);
      return NewSheetOutcome::retry;
    }
  }
  if (!settle_free_table_edits()) return NewSheetOutcome::left;
  {
    // Made on a connection of its own, which it closes again: the one in use stays open.
    AttendanceDb maker;
    if (!create_database_table(maker, path, name, kSheetColumnList, password, existed))
      return refuse();
  }
  AttendanceDb& db = context_.attendance_db;
  if (!db.db_open(path, "", password)) return refuse();
  if (!existed) {
    write_remembered_password(context_.settings_path, database_base_name(path), password);
    write_current_database(context_.settings_path, path);
  }
  // The new sheet has no records: the grid shows the attendance titles over empty rows.
  open_sheet(context_, path, name, RememberSheet::yes);
  return NewSheetOutcome::made;
}

void MainWindow::queued_new_sheet_retry() { on_main_menu_new_sheet_chosen(); }

}  // namespace vn
