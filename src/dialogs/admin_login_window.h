// The administrator login: asks for the password of the database about to be opened. Whether
// to remember it goes back to the caller, which stores it once the password opened the file.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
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

// What the user answered with "登录".
struct LoginAnswer {
  std::string login_password;
  bool remember_password = false;  // "记住密码" was ticked
};

// Asks for the password of the database at database_path in the login window, modal over owner.
// No answer when the user left the window without "登录" (or one was open already).
std::optional<LoginAnswer> ask_login_password(QWidget* owner, ProgramContext& context,
                                              const std::string& database_path);

// After the password opened the database: remembers it under the database's base name in the
// settings file when "记住密码" was ticked, and forgets a remembered one when it was not. A
// password that did not open the file must not reach this, or it would replace the right one.
void store_login_password(const std::string& settings_path, const std::string& database_path,
                          const LoginAnswer& login);

// Opens the database on the connection with the password of the login and, when it opened,
// stores the password as the login asked (store_login_password). Returns the open's result.
bool open_logged_in_database(ProgramContext& context, const std::string& database_path,
                             const LoginAnswer& login);

enum class LoginOutcome {
  opened,      // the database is open on the connection with the password typed
  cancelled,   // the login window was left: the connection is as it was
  held,        // the check before opening said no: the connection is as it was
  not_opened,  // the password typed did not open the file: the connection is as it was
};
// Run with the password typed, before the database opens; false keeps the one in use.
using BeforeLoginOpen = std::function<bool(const std::string& password)>;

// Logging in, then opening: asks for the database's password (ask_login_password), runs
// before_open with it when given, and opens the database with it (open_logged_in_database).
LoginOutcome log_in_and_open(QWidget* owner, ProgramContext& context,
                             const std::string& database_path,
                             const BeforeLoginOpen& before_open = {});

class AdminLoginWindow : public Window<QDialog> {
 public:
  // database_path: the database being logged in to; its base name keys the password remembered
  // in the context's settings file. "登录" hands the answer to logged_in (when given).
  AdminLoginWindow(ProgramContext& context, std::string database_path,
                   std::function<void(const LoginAnswer&)> logged_in = {});
  ~AdminLoginWindow() override;

  // The answer so far: none until "登录".
  const std::optional<LoginAnswer>& answer() const { return answer_; }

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
  std::function<void(const LoginAnswer&)> logged_in_;
  std::optional<LoginAnswer> answer_;
};

}  // namespace vn
