// Restoring one of the four backups over the default database file, and the manual backup.
// Also the main menu's "另存数据库", the other whole-file copy of the database.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/window.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

namespace Ui {
class RestoreBackupWindow;
}

namespace vn {

struct LoginAnswer;
struct ProgramContext;

class RestoreBackupWindow : public Window<QDialog> {
 public:
  explicit RestoreBackupWindow(ProgramContext& context);
  ~RestoreBackupWindow() override;

  void on_restore_backup_restore_button_clicked();
  void on_restore_backup_backup_button_clicked();
  void on_restore_backup_cancel_button_clicked();

  QGroupBox* options_group = nullptr;
  QRadioButton* startup_backup_radio = nullptr;
  QRadioButton* yesterday_backup_radio = nullptr;
  QRadioButton* day_before_backup_radio = nullptr;
  QRadioButton* manual_backup_radio = nullptr;
  QPushButton* restore_button = nullptr;
  QPushButton* backup_button = nullptr;
  QPushButton* cancel_button = nullptr;

 private:
  // A backup that no known password opens: the login window asks for its password.
  std::optional<LoginAnswer> ask_backup_password();
  // After a restore that left the connection closed: the login window for the default file.
  void log_in_to_default_database();

  std::unique_ptr<Ui::RestoreBackupWindow> ui_;
  ProgramContext& context_;
};

// Asks where to save a copy of the current database file, copies it there and says whether that
// worked. The program goes on working on the file it had open.
void save_database_as_chosen(ProgramContext& context, QWidget* owner);

}  // namespace vn
