#include "dialogs/admin_login_window.h"

#include "settings/remembered_passwords.h"
#include "sheets/database_file.h"
#include "ui_admin_login_window.h"

namespace vn {

AdminLoginWindow::AdminLoginWindow(ProgramContext& context, std::string database_path,
                                   AdminLoginResult& result)
    : ui_(std::make_unique<Ui::AdminLoginWindow>()),
      context_(context),
      database_path_(std::move(database_path)),
      result_(result) {
  ui_->setupUi(this);
  password_box = ui_->编辑框_密码;
  remember_box = ui_->选择框1;
  login_button = ui_->按钮_登陆;
  cancel_button = ui_->按钮2;
  user_name_box = ui_->编辑框_用户名;
  connect(login_button, &QPushButton::clicked, this,
          &AdminLoginWindow::on_admin_login_login_button_clicked);
  connect(cancel_button, &QPushButton::clicked, this,
          &AdminLoginWindow::on_admin_login_cancel_button_clicked);
}

AdminLoginWindow::~AdminLoginWindow() = default;

std::string AdminLoginWindow::login_key() const { return database_base_name(database_path_); }

void AdminLoginWindow::on_admin_login_created() {
  password_box->setText(
      QString::fromStdString(read_remembered_password(context_.settings_path, login_key())));
  if (!password_box->text().isEmpty()) remember_box->setChecked(true);
  // Until "登录" is pressed, every way out of the window counts as cancelled.
  result_.login_password.clear();
  result_.login_cancelled = 1;
  result_.remember_password = false;
}

void AdminLoginWindow::on_admin_login_login_button_clicked() {
  result_.login_password = password_box->text().toStdString();
  result_.remember_password = remember_box->isChecked();
  result_.login_cancelled = 0;
  close();
}

void AdminLoginWindow::on_admin_login_cancel_button_clicked() {
  result_.login_password.clear();
  close();
}

void store_login_password(const std::string& settings_path, const std::string& database_path,
                          const AdminLoginResult& login) {
  // An unticked box forgets a password remembered earlier.
  write_remembered_password(settings_path, database_base_name(database_path),
                            login.remember_password ? login.login_password : std::string());
}

bool open_logged_in_database(ProgramContext& context, const std::string& database_path,
                             const AdminLoginResult& login) {
  if (!context.attendance_db.db_open(database_path, "", login.login_password)) return false;
  store_login_password(context.settings_path, database_path, login);
  return true;
}

}  // namespace vn
