#include "dialogs/restore_backup_window.h"

#include <QPushButton>
#include <QRadioButton>

#include "dialogs/admin_login_window.h"
#include "platform/ui/modal.h"
#include "session/program_context.h"
#include "sheets/backups.h"
#include "sheets/sheet_view.h"
#include "ui_restore_backup_window.h"

namespace vn {
namespace {

// Ties a radio button to the backup it stands for and to the message shown when that backup does
// not exist, so a further kind of backup needs only one more row in the table.
struct BackupChoice {
  QRadioButton* radio;
  BackupKind kind;
  const char* missing_message;
};

// What a finished restore tells the user: the file it replaced, and from which backup made when.
QString restored_message(const QRadioButton& radio, BackupKind kind, const std::string& file,
                         const std::string& made_at) {
  return QStringLiteral("已用%1（%2，%3备份）还原考勤数据库：%4")
      .arg(radio.text(), QString::fromStdString(std::string(backup_file_name(kind))),
           QString::fromStdString(made_at), QString::fromStdString(file));
}

}  // namespace

RestoreBackupWindow::RestoreBackupWindow(ProgramContext& context)
    : ui_(std::make_unique<Ui::RestoreBackupWindow>()), context_(context) {
  // Its buttons are not auto-default: a restore asks for no confirmation, so Enter pressed on a
  // radio button must not overwrite the database.
  ui_->setupUi(this);
  options_group = ui_->分组框1;
  startup_backup_radio = ui_->单选框_启动;
  yesterday_backup_radio = ui_->单选框_昨天;
  day_before_backup_radio = ui_->单选框_前天;
  manual_backup_radio = ui_->单选框_手动;
  restore_button = ui_->按钮1;
  backup_button = ui_->按钮3;
  cancel_button = ui_->按钮2;
  connect(restore_button, &QPushButton::clicked, this,
          &RestoreBackupWindow::on_restore_backup_restore_button_clicked);
  connect(backup_button, &QPushButton::clicked, this,
          &RestoreBackupWindow::on_restore_backup_backup_button_clicked);
  connect(cancel_button, &QPushButton::clicked, this,
          &RestoreBackupWindow::on_restore_backup_cancel_button_clicked);
}

RestoreBackupWindow::~RestoreBackupWindow() = default;

void RestoreBackupWindow::on_restore_backup_restore_button_clicked() {
  const BackupChoice choices[] = {
      {startup_backup_radio, BackupKind::startup, "程序启动前备份考勤数据库不存在"},
      {yesterday_backup_radio, BackupKind::yesterday, "昨天备份考勤数据库不存在"},
      {day_before_backup_radio, BackupKind::day_before, "前天备份考勤数据库不存在"},
      {manual_backup_radio, BackupKind::manual, "找不到手动备份的考勤数据库"},
  };
  for (const BackupChoice& choice : choices) {
    if (!choice.radio->isChecked()) continue;
    const std::string made_at = backup_time_text(context_, choice.kind);
    std::optional<LoginAnswer> backup_login;
    const RestoreResult result =
        restore_backup(context_, choice.kind, [&]() -> std::optional<std::string> {
          backup_login = ask_backup_password();
          if (!backup_login) return std::nullopt;
          return backup_login->login_password;
        });
    // A password typed for the backup is remembered (or one forgotten) only once it opened the
    // restored file: one that opened nothing must not replace the one of the database that stays.
    if (result == RestoreResult::restored && backup_login)
      store_login_password(context_.settings_path,
                           context_.program_file(std::string(kDefaultDatabaseName)), *backup_login);
    switch (result) {
      case RestoreResult::restored:
        break;
      case RestoreResult::backup_missing:
        message_box(QString::fromUtf8(choice.missing_message));
        return;
      // Silence would read as success: the default file stayed as it was.
      case RestoreResult::backup_unreadable:
        message_box(QStringLiteral("所选备份打不开，考勤数据库没有还原"), QString(), kIconWarning);
        return;
      case RestoreResult::backup_damaged:
        message_box(QStringLiteral("所选备份已损坏，考勤数据库没有还原"), QString(), kIconWarning);
        return;
      case RestoreResult::failed:
        message_box(QStringLiteral("还原失败"), QString(), kIconWarning);
        return;
    }
    // The password that proved the copy opens the restored file; should it not, ask.
    if (!context_.attendance_db.is_open()) log_in_to_default_database();
    message_box(
        restored_message(*choice.radio, choice.kind, context_.current_database_path, made_at),
        QString(), kIconInformation);
    return;
  }
}

std::optional<LoginAnswer> RestoreBackupWindow::ask_backup_password() {
  message_box(QStringLiteral("所选备份用已知的密码打不开，请输入它的密码"), QString(),
              kIconWarning);
  return ask_login_password(this, context_,
                            context_.program_file(std::string(kDefaultDatabaseName)));
}

void RestoreBackupWindow::log_in_to_default_database() {
  // No password the program knows opens the file: say so and ask for it, as opening a database
  // does, instead of leaving the user disconnected without a word.
  message_box(QStringLiteral("还原后的考勤数据库打不开，请输入它的密码"), QString(), kIconWarning);
  switch (
      log_in_and_open(this, context_, context_.program_file(std::string(kDefaultDatabaseName)))) {
    case LoginOutcome::opened:
      requery_into_grid(context_);
      break;
    case LoginOutcome::not_opened:
      message_box(QStringLiteral("打开失败"), QString(), kIconWarning);
      break;
    case LoginOutcome::cancelled:
    case LoginOutcome::held:
      break;
  }
}

void RestoreBackupWindow::on_restore_backup_backup_button_clicked() {
  // Each outcome gets a message, success included, unlike a restore, which shows none here when it
  // succeeds.
  switch (make_manual_backup(context_)) {
    case BackupResult::done:
      message_box(QStringLiteral("备份成功"), QString(), kIconInformation);
      break;
    case BackupResult::database_missing:
      message_box(QStringLiteral("欲备份考勤数据库不存在"));
      break;
    case BackupResult::failed:
      message_box(QStringLiteral("备份失败"), QString(), kIconWarning);
      break;
  }
}

// Only closes the window; a restore or backup already made is not undone.
void RestoreBackupWindow::on_restore_backup_cancel_button_clicked() { close(); }

void save_database_as_chosen(ProgramContext& context, QWidget* owner) {
  const QString target =
      run_file_dialog(FileDialogKind::save, QStringLiteral("考勤数据库另存为"),
                      QStringLiteral("考勤数据库(*.mdb)|*.mdb"), QStringLiteral("mdb"), owner);
  // No file was chosen, so nothing is copied and no message appears.
  if (target.isEmpty()) return;
  if (save_database_as(context, target.toStdString()))
    message_box(QStringLiteral("保存成功"), QString(), kIconInformation);
  else
    message_box(QStringLiteral("保存失败"), QString(), kIconWarning);
}

}  // namespace vn
