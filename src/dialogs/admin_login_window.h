// The administrator login: asks for the password of the database about to be opened. Whether
// to remember it goes back to the caller, which stores it once the password opened the file.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/ui/window.h"
#include "session/program_context.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class AdminLoginWindow;
}

namespace vn {

// What the login window hands back to the one who opened it.
struct AdminLoginResult {
  std::string login_password;      // the typed password after "登录", else empty
  int login_cancelled = 1;         // 0 only after "登录"
  bool remember_password = false;  // "记住密码" was ticked at "登录"
};

// After the password opened the database: remembers it under the database's base name in the
// settings file when "记住密码" was ticked, and forgets a remembered one when it was not. A
// password that did not open the file must not reach this, or it would replace the right one.
void store_login_password(const std::string& settings_path, const std::string& database_path,
                          const AdminLoginResult& login);

// Opens the database on the connection with the password of the login and, when it opened,
// stores the password as the login asked (store_login_password). Returns the open's result.
bool open_logged_in_database(ProgramContext& context, const std::string& database_path,
                             const AdminLoginResult& login);

class AdminLoginWindow : public Window<QDialog> {
 public:
  // database_path: the database being logged in to; its base name keys the password remembered
  // in the context's settings file. The window writes its answer to result, which outlives it.
  AdminLoginWindow(ProgramContext& context, std::string database_path, AdminLoginResult& result);
  ~AdminLoginWindow() override;

  const AdminLoginResult& result() const { return result_; }

  void on_window_created() override { on_admin_login_created(); }

  void on_admin_login_created();
  void on_admin_login_login_button_clicked();
  void on_admin_login_cancel_button_clicked();

  QLineEdit* password_box = nullptr;
  QCheckBox* remember_box = nullptr;
  QPushButton* login_button = nullptr;
  QPushButton* cancel_button = nullptr;
  // Shown by no one; it only keeps the fixed user name of the login.
  QLineEdit* user_name_box = nullptr;

 private:
  std::string login_key() const;

  std::unique_ptr<Ui::AdminLoginWindow> ui_;
  ProgramContext& context_;
  std::string database_path_;
  AdminLoginResult& result_;
};

}  // namespace vn
