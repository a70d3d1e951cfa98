/*
 * Lists the tables of the current database and opens the chosen one as the current sheet. The list
 * is filled when the window is created; a click first lets the host settle unsaved free-table
 * edits, and only then switches sheets and closes.
 */
#include "dialogs/open_sheet_window.h"

#include <string>
#include <vector>

#include "session/main_window_host.h"
#include "sheets/database_file.h"
#include "sheets/sheet_view.h"
#include "ui_open_sheet_window.h"

namespace vn {
namespace {

// A table of that name is never offered as a sheet.
constexpr std::string_view kAdministratorTable = "管理员";

}  // namespace

OpenSheetWindow::OpenSheetWindow(ProgramContext& context)
    : ui_(std::make_unique<Ui::OpenSheetWindow>()), context_(context) {
  ui_->setupUi(this);
  sheet_combo = ui_->组合框1;
  open_button = ui_->按钮1;
  connect(open_button, &QPushButton::clicked, this,
          &OpenSheetWindow::on_open_sheet_open_button_clicked);
}

OpenSheetWindow::~OpenSheetWindow() = default;

void OpenSheetWindow::on_open_sheet_created() {
  std::vector<std::string> tables;
  list_open_database_tables(context_.attendance_db, context_.current_database_path,
                            context_.settings_path, tables);
  // With the tables 管理员 and 一月, only 一月 is added.
  for (const std::string& name : tables)
    if (name != kAdministratorTable) sheet_combo->addItem(QString::fromStdString(name));
  if (sheet_combo->count() > 0) sheet_combo->setCurrentIndex(0);
}

void OpenSheetWindow::on_open_sheet_open_button_clicked() {
  const std::string chosen = sheet_combo->currentText().toStdString();
  // An empty choice, as when no table was listed, does nothing and leaves the window open.
  if (chosen.empty()) return;
  // The window stays open when the user keeps the free table on screen.
  if (context_.host && !context_.host->settle_free_table_edits()) return;
  // Reached only once the host has agreed or when there is no host, so a refusal leaves the
  // current sheet untouched.
  open_sheet(context_, context_.current_database_path, chosen, RememberSheet::yes);
  close();
}

}  // namespace vn
