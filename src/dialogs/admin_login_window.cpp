#include "dialogs/admin_login_window.h"

#include "settings/remembered_passwords.h"
#include "sheets/database_file.h"
#include "ui_admin_login_window.h"

namespace vn {

AdminLoginWindow::AdminLoginWindow(ProgramContext& context, std::string database_path,
                                   std::function<void(const LoginAnswer&)> logged_in)
    : ui_(std::make_unique<Ui::AdminLoginWindow>()),
      context_(context),
      database_path_(std::move(database_path)),
      logged_in_(std::move(logged_in)) {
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

// Reading and writing must share this key, or a remembered password would not be found again.
std::string AdminLoginWindow::login_key() const { return database_base_name(database_path_); }

void AdminLoginWindow::on_admin_login_created() {
  password_box->setText(
      QString::fromStdString(read_remembered_password(context_.settings_path, login_key())));
  if (!password_box->text().isEmpty()) remember_box->setChecked(true);
  // Until "登录" is pressed, every way out of the window counts as cancelled.
  answer_.reset();
}

void AdminLoginWindow::on_admin_login_login_button_clicked() {
  answer_ = LoginAnswer{password_box->text().toStdString(), remember_box->isChecked()};
  if (logged_in_) logged_in_(*answer_);
  close();
}

void AdminLoginWindow::on_admin_login_cancel_button_clicked() { close(); }

std::optional<LoginAnswer> ask_login_password(QWidget* owner, ProgramContext& context,
                                              const std::string& database_path) {
  std::optional<LoginAnswer> answer;
  load_window<AdminLoginWindow>(owner, true, context, database_path,
                                [&answer](const LoginAnswer& given) { answer = given; });
  return answer;
}

void store_login_password(const std::string& settings_path, const std::string& database_path,
                          const LoginAnswer& login) {
  // An unticked box forgets a password remembered earlier.
  write_remembered_password(settings_path, database_base_name(database_path),
                            login.remember_password ? login.login_password : std::string());
}

bool open_logged_in_database(ProgramContext& context, const std::string& database_path,
                             const LoginAnswer& login) {
  if (!context.attendance_db.db_open(database_path, "", login.login_password)) return false;
  store_login_password(context.settings_path, database_path, login);
  return true;
}

LoginOutcome log_in_and_open(QWidget* owner, ProgramContext& context,
                             const std::string& database_path, const BeforeLoginOpen& before_open) {
  const std::optional<LoginAnswer> login = ask_login_password(owner, context, database_path);
  if (!login) return LoginOutcome::cancelled;
  if (before_open && !before_open(login->login_password)) return LoginOutcome::held;
  return open_logged_in_database(context, database_path, *login) ? LoginOutcome::opened
                                                                 : LoginOutcome::not_opened;
}

}  // namespace vn
