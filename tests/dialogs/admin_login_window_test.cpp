#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/admin_login_window.h"
#include "dialogs/new_sheet_window.h"
#include "dialogs/open_sheet_window.h"
#include "platform/profile/profile.h"
#include "session/main_window_host.h"
#include "settings/remembered_passwords.h"
#include "sheets/sheet_view.h"
#include "support/sheet_binding.h"
#include "support/sheet_databases.h"
#include "support/window_drivers.h"

namespace vn {
namespace {

using test_support::drive;

class LoginWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    set_password_key_folder(folder.file("keys"));
    context.settings_path = ini;
    context.current_database_path = database;
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    set_password_key_folder("");
  }

  // Opens the login window for the database; `fn` sees it as it opened and then leaves it.
  // Returns what the window handed back.
  std::optional<LoginAnswer> log_in(const std::function<void(AdminLoginWindow&)>& fn) {
    responder.answer_window(drive<AdminLoginWindow>(fn));
    return ask_login_password(nullptr, context, database);
  }

  test_support::TempFolder folder;
  std::string ini = folder.file("kqbpz.ini");
  std::string database = folder.file("员工.mdb");
  ProgramContext context;
  ModalResponder responder;
};

TEST_F(LoginWindows, RememberedPasswordIsPrefilledAndTheTickGoesBackToTheCaller) {
  std::optional<LoginAnswer> login = log_in([](AdminLoginWindow& w) {
    EXPECT_EQ(w.password_box->text(), "");
    EXPECT_FALSE(w.remember_box->isChecked());
    EXPECT_EQ(w.password_box->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w.user_name_box->isVisibleTo(&w));
    w.password_box->setText("密码1");
    w.remember_box->setChecked(true);
    w.login_button->click();
  });
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(login->login_password, "密码1");
  EXPECT_TRUE(login->remember_password);
  EXPECT_EQ(ini_read(ini, "kmima", "员工", "missing"), "missing")
      << "nothing is remembered before the password opened the file";

  ASSERT_TRUE(write_remembered_password(ini, "员工", "密码1"));
  login = log_in([](AdminLoginWindow& w) {
    EXPECT_EQ(w.password_box->text(), "密码1");
    EXPECT_TRUE(w.remember_box->isChecked());
    w.remember_box->setChecked(false);
    w.login_button->click();
  });
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(login->login_password, "密码1");
  EXPECT_FALSE(login->remember_password);
}

// Only a password that opened the file is remembered, and only then is one forgotten: a typo
// with "记住密码" ticked leaves the right password in the settings file.
TEST_F(LoginWindows, APasswordIsRememberedOrForgottenOnlyOnceItOpenedTheFile) {
  ASSERT_TRUE(test_support::make_sheet(database, "right", "一月"));
  struct Case {
    const char* typed;
    bool remember;
    bool opens;
    std::string remembered_after;
  };
  const Case cases[] = {
      {"wrong", true, false, "earlier"},
      {"wrong", false, false, "earlier"},
      {"right", true, true, "right"},
      {"right", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.remember ? " ticked" : " not ticked"));
    context.attendance_db.db_close();
    ASSERT_TRUE(write_remembered_password(ini, "员工", "earlier"));
    const LoginAnswer login{c.typed, c.remember};
    EXPECT_EQ(open_logged_in_database(context, database, login), c.opens);
    EXPECT_EQ(context.attendance_db.is_open(), c.opens);
    EXPECT_EQ(read_remembered_password(ini, "员工"), c.remembered_after);
  }
}

// Every "log in, then open" goes through one routine: the answer and the check before opening
// decide, and only the typed password that opens the file changes the connection in use.
TEST_F(LoginWindows, LoggingInThenOpeningChangesTheConnectionOnlyWhenTheTypedPasswordOpens) {
  ASSERT_TRUE(test_support::make_sheet(database, "right", "一月"));
  const std::string in_use = folder.file("在用.mdb");
  ASSERT_TRUE(test_support::make_sheet(in_use, "pw", "二月"));
  struct Case {
    const char* what;
    const char* typed;  // nullptr: the login is cancelled
    bool check_passes;
    LoginOutcome outcome;
  };
  const Case cases[] = {
      {"cancelled", nullptr, true, LoginOutcome::cancelled},
      {"held by the check", "right", false, LoginOutcome::held},
      {"a wrong password", "wrong", true, LoginOutcome::not_opened},
      {"the right password", "right", true, LoginOutcome::opened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(context.attendance_db.db_open(in_use, "", "pw"));
    responder.answer_window(drive<AdminLoginWindow>([&](AdminLoginWindow& w) {
      if (!c.typed) return w.cancel_button->click();
      w.password_box->setText(QString::fromUtf8(c.typed));
      w.login_button->click();
    }));
    std::optional<std::string> checked;
    const LoginOutcome outcome =
        log_in_and_open(nullptr, context, database, [&](const std::string& password) {
          checked = password;
          return c.check_passes;
        });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(checked, c.typed ? std::optional<std::string>(c.typed) : std::nullopt);
    const bool opened = c.outcome == LoginOutcome::opened;
    EXPECT_EQ(context.attendance_db.open_path(), opened ? database : in_use);
    EXPECT_EQ(context.attendance_db.open_password(), opened ? "right" : "pw");
  }
}

TEST_F(LoginWindows, LeavingWithoutLoggingInCountsAsCancelled) {
  using Leave = std::function<void(AdminLoginWindow&)>;
  const Leave ways[] = {
      [](AdminLoginWindow& w) { w.cancel_button->click(); },
      [](AdminLoginWindow& w) { w.close(); },
  };
  for (const Leave& leave : ways) {
    const std::optional<LoginAnswer> login = log_in([&](AdminLoginWindow& w) {
      w.password_box->setText("typed");
      leave(w);
      EXPECT_FALSE(w.answer().has_value());
    });
    EXPECT_FALSE(login.has_value());
  }
}

TEST_F(LoginWindows, NewSheetWindowOpensWithThePathAndRememberedPassword) {
  ASSERT_TRUE(write_remembered_password(ini, "员工", "记住的"));
  responder.answer_window(drive<NewSheetWindow>([this](NewSheetWindow& w) {
    EXPECT_EQ(w.password_box->text(), "记住的");
    EXPECT_EQ(w.path_box->text().toStdString(), context.current_database_path);
    EXPECT_FALSE(w.answer().has_value());
    w.ok_button->click();  // no table name: refused, the window stays
    EXPECT_TRUE(w.isVisible());
    w.browse_button->click();
    w.table_name_box->setText("新表");
    w.ok_button->click();
  }));
  responder.answer_message(kButtonOk);
  responder.answer_file(QString::fromStdString(folder.file("浏览.mdb")));
  const std::optional<NewSheetAnswer> result = ask_new_sheet(nullptr, context);
  ASSERT_EQ(responder.messages(), QStringList{QStringLiteral("请输入新表名")});
  EXPECT_EQ(responder.shown(ModalKind::message_box)[0].title, QStringLiteral("提示："));
  EXPECT_EQ(responder.shown(ModalKind::message_box)[0].icon, kIconInformation);
  const ModalRequest browse = responder.shown(ModalKind::file_dialog).at(0);
  EXPECT_EQ(browse.file_kind, FileDialogKind::save);
  EXPECT_EQ(browse.title, QStringLiteral("选择考勤数据库"));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->new_sheet_name, "新表");
  EXPECT_EQ(result->new_sheet_password, "记住的");
  EXPECT_EQ(result->new_sheet_database_path, folder.file("浏览.mdb"));
}

class OpenSheet : public LoginWindows {
 protected:
  class NoHost : public MainWindowHost {
   public:
    int main_window_width() const override { return 1024; }
    void set_main_window_width(int) override {}
    void set_main_caption(const std::string& c) override { caption = c; }
    std::string caption;
  };
  void SetUp() override {
    LoginWindows::SetUp();
    context.host = &host;
  }
  NoHost host;
};

TEST_F(OpenSheet, ListsTheSheetsButTheAdministratorTableAndOpensTheChosenOne) {
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "管理员"));
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "一月"));
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "二月", {test_support::Record{"赵六"}}));
  ASSERT_TRUE(write_remembered_password(ini, "员工", "pw"));
  test_support::enter_mode(context, 1);
  OpenSheetWindow* w = load_window<OpenSheetWindow>(nullptr, false, context);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->sheet_combo->count(), 2);
  EXPECT_EQ(w->sheet_combo->itemText(0), "一月");
  EXPECT_EQ(w->sheet_combo->currentText(), "一月");
  EXPECT_TRUE(context.attendance_db.is_open()) << "reopened with the remembered password";
  w->sheet_combo->setCurrentIndex(1);
  w->open_button->click();
  EXPECT_EQ(context.sheet.current_table(), "二月");
  EXPECT_EQ(context.sheet.current_query(), select_all_statement("二月"));
  EXPECT_EQ(context.main_grid.cell_text(1, 1), "赵六");
  EXPECT_EQ(context.sheet.mode(), SheetMode::bound);
  EXPECT_EQ(ini_read(ini, "peizhi", "dangqianbiao"), "二月");
  EXPECT_EQ(host.caption, "员工Vornetic——" + database + "——二月");
  EXPECT_TRUE(
      test_support::process_until([] { return live_window<OpenSheetWindow>() == nullptr; }));
}

TEST_F(OpenSheet, OnlyAnAdministratorTableOrNoPasswordGivesAnEmptyList) {
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "管理员"));
  for (const bool remembered : {true, false}) {
    ASSERT_TRUE(write_remembered_password(ini, "员工", remembered ? "pw" : ""));
    context.attendance_db.db_close();  // closed: only the remembered password can open it
    test_support::bind_table(context, "before");
    OpenSheetWindow* w = load_window<OpenSheetWindow>(nullptr, false, context);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->sheet_combo->count(), 0);
    EXPECT_EQ(context.attendance_db.is_open(), remembered);
    w->open_button->click();
    EXPECT_EQ(context.sheet.current_table(), "before") << "an empty choice does nothing";
    EXPECT_TRUE(w->isVisible());
    w->close();
    test_support::process_until([] { return live_window<OpenSheetWindow>() == nullptr; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The database the user logged into stays open, also when its password is not remembered: the
// list comes from the connection's own password.
TEST_F(OpenSheet, AnOpenConnectionListsTheSheetsAndStaysOpenWithoutARememberedPassword) {
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "一月"));
  ASSERT_TRUE(test_support::make_sheet(database, "pw", "二月", {test_support::Record{"赵六"}}));
  ASSERT_TRUE(write_remembered_password(ini, "员工", "别的"));
  ASSERT_TRUE(context.attendance_db.db_open(database, "", "pw"));
  OpenSheetWindow* w = load_window<OpenSheetWindow>(nullptr, false, context);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->sheet_combo->count(), 2);
  EXPECT_EQ(w->sheet_combo->itemText(1), "二月");
  EXPECT_TRUE(context.attendance_db.is_open());
  EXPECT_EQ(context.attendance_db.open_path(), database);
  w->sheet_combo->setCurrentIndex(1);
  w->open_button->click();
  EXPECT_EQ(context.main_grid.cell_text(1, 1), "赵六");
  EXPECT_TRUE(context.attendance_db.db_execute("insert into [二月] ([姓名]) values ('孙七')"))
      << "the sheet's records can still be changed";
  EXPECT_TRUE(
      test_support::process_until([] { return live_window<OpenSheetWindow>() == nullptr; }));
}

}  // namespace
}  // namespace vn
