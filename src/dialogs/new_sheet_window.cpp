/*
 * Collects a database path, a sheet name and a password, and hands them out once a name is
 * confirmed. The answer leaves by two routes: it is stored for answer() and passed to the callback
 * given at construction. ask_new_sheet uses the callback to copy it into a local of its own, so a
 * window left in another way yields no answer.
 */
#include "dialogs/new_sheet_window.h"

#include "platform/ui/modal.h"
#include "settings/remembered_passwords.h"
#include "sheets/database_file.h"
#include "ui_new_sheet_window.h"

namespace vn {

NewSheetWindow::NewSheetWindow(ProgramContext& context,
                               std::function<void(const NewSheetAnswer&)> confirmed)
    : ui_(std::make_unique<Ui::NewSheetWindow>()),
      context_(context),
      confirmed_(std::move(confirmed)) {
  ui_->setupUi(this);
  path_box = ui_->编辑框3;
  browse_button = ui_->按钮3;
  table_name_box = ui_->编辑框1;
  password_box = ui_->编辑框2;
  ok_button = ui_->按钮1;
  cancel_button = ui_->按钮2;
  connect(browse_button, &QPushButton::clicked, this,
          &NewSheetWindow::on_new_sheet_browse_button_clicked);
  connect(ok_button, &QPushButton::clicked, this, &NewSheetWindow::on_new_sheet_ok_button_clicked);
  connect(cancel_button, &QPushButton::clicked, this,
          &NewSheetWindow::on_new_sheet_cancel_button_clicked);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
NewSheetWindow::~NewSheetWindow() = default;

void NewSheetWindow::on_new_sheet_created() {
  answer_.reset();
  const std::string& database = context_.current_database_path;
  // The password is looked up by database_base_name of the path, not by the whole path.
  password_box->setText(QString::fromStdString(
      read_remembered_password(context_.settings_path, database_base_name(database))));
  path_box->setText(QString::fromStdString(database));
}

void NewSheetWindow::on_new_sheet_browse_button_clicked() {
  // A save dialog, so that a file that does not exist yet can be named.
  const QString chosen = run_file_dialog(FileDialogKind::save, QStringLiteral("选择考勤数据库"),
                                         QString(), QString(), this);
  if (!chosen.isEmpty()) path_box->setText(chosen);
}

void NewSheetWindow::on_new_sheet_ok_button_clicked() {
  // Only the name is required; path and password go out as typed, even when empty.
  if (table_name_box->text().isEmpty()) {
    message_box(QStringLiteral("请输入新表名"), QStringLiteral("提示："), kIconInformation);
    return;
  }
  answer_ = NewSheetAnswer{table_name_box->text().toStdString(), path_box->text().toStdString(),
                           password_box->text().toStdString()};
  // answer_ is already set, so answer() is valid inside the callback. Calling an empty
  // std::function would throw, hence the test.
  if (confirmed_) confirmed_(*answer_);
  close();
}

void NewSheetWindow::on_new_sheet_cancel_button_clicked() { close(); }

std::optional<NewSheetAnswer> ask_new_sheet(QWidget* owner, ProgramContext& context) {
  std::optional<NewSheetAnswer> answer;
  // The callback writes to a local by reference, so it must not run after this function returns.
  load_window<NewSheetWindow>(owner, true, context,
                              [&answer](const NewSheetAnswer& given) { answer = given; });
  return answer;
}

}  // namespace vn
