/*
 * Exercises the restore window against real database files in the fixture's program folder: making
 * a manual backup, restoring each kind of backup, and saving the database under another name. The
 * tests queue answers on a shared responder, press the window's buttons, then compare the messages
 * shown with the bytes, records and open path that result. Answers have to be queued before the
 * click, because the click runs the whole operation, message boxes included. Failure cases use
 * different records in the backup and in the current database, so a wrongly replaced file shows
 * up.
 */
#include "dialogs/restore_backup_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "dialogs/admin_login_window.h"
#include "platform/ui/modal.h"
#include "settings/remembered_passwords.h"
#include "support/backup_fixture.h"
#include "support/fixed_clock.h"
#include "support/window_drivers.h"

namespace vn {
namespace {

using test_support::process_until;
using test_support::read_bytes;
using test_support::write_bytes;

// What a message box showed: its text and icon; the title is always the default one.
struct Shown {
  QString text;
  int icon;
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure output, which would
// otherwise be a dump of bytes.
void PrintTo(const Shown& s, std::ostream* os) { *os << s.text.toStdString() << " / " << s.icon; }

class RestoreBackupWindowTest : public test_support::BackupFixture {
 protected:
  // This body runs before the responder member and the base fixture are destroyed, so the window
  // goes while the context it was given still exists. Events are processed until it is gone,
  // because closing does not have to destroy it at once.
  ~RestoreBackupWindowTest() override {
    if (RestoreBackupWindow* w = live_window<RestoreBackupWindow>()) w->close();
    process_until([] { return live_window<RestoreBackupWindow>() == nullptr; });
  }

  RestoreBackupWindow& window() {
    // EXPECT is used since the ASSERT macros return without a value and so do not compile in a
    // function that returns a reference.
    RestoreBackupWindow* w = load_window<RestoreBackupWindow>(nullptr, false, context);
    EXPECT_NE(w, nullptr);
    return *w;
  }

  // Collects the message boxes in the order shown and checks their titles on the way, which lets
  // the tests compare text and icon only.
  std::vector<Shown> messages() const {
    std::vector<Shown> out;
    for (const ModalRequest& r : responder.shown(ModalKind::message_box)) {
      EXPECT_EQ(r.title, kDefaultTitle) << r.text.toStdString();
      out.push_back({r.text, r.icon});
    }
    return out;
  }

  // OK on each of the next `count` notices.
  void acknowledge(int count) {
    for (int i = 0; i < count; ++i) responder.answer_message(kButtonOk);
  }

  ModalResponder responder;
};

TEST_F(RestoreBackupWindowTest, OpensNotModallyWithItsControlsAndCancelClosesIt) {
  RestoreBackupWindow& w = window();
  EXPECT_EQ(w.windowTitle(), "还原备份数据");
  EXPECT_FALSE(w.isModal());
  EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed size";
  EXPECT_EQ(w.options_group->title(), "还原选项");
  const struct {
    QAbstractButton* control;
    const char* name;
    const char* caption;
  } controls[] = {
      {w.startup_backup_radio, "单选框_启动", "程序启动前备份"},
      {w.yesterday_backup_radio, "单选框_昨天", "昨天备份"},
      {w.day_before_backup_radio, "单选框_前天", "前天备份"},
      {w.manual_backup_radio, "单选框_手动", "手动备份"},
      {w.restore_button, "按钮1", "还原"},
      {w.backup_button, "按钮3", "备份"},
      {w.cancel_button, "按钮2", "取消"},
  };
  for (const auto& c : controls) {
    EXPECT_EQ(c.control->objectName(), c.name);
    EXPECT_EQ(c.control->text(), c.caption);
    // The right side is true for the start-up radio button alone, so one line checks that it is
    // preselected and that the other six controls are unchecked.
    EXPECT_EQ(c.control->isChecked(), c.control == w.startup_backup_radio) << c.name;
  }
  // Comparing addresses proves that the second load returned the live window and did not build
  // another.
  EXPECT_EQ(&window(), &w) << "loading it again only raises it";

  w.cancel_button->click();
  EXPECT_TRUE(process_until([] { return live_window<RestoreBackupWindow>() == nullptr; }));
}

TEST_F(RestoreBackupWindowTest, MissingBackupNamesTheChosenOneAndChangesNothing) {
  // The open database is deliberately not the default file, so a failed restore that switched to
  // the default would show in the path checks below.
  const std::string current = program_file("其他.mdb");
  make_database(current, {"张三"});
  open_current(current);
  RestoreBackupWindow& w = window();
  // One answer for the start-up backup, which is preselected, and one for each of the three radio
  // buttons in the table.
  acknowledge(4);
  // Pressed right after opening, the start-up backup is the one asked for.
  w.restore_button->click();
  const struct {
    QRadioButton* radio;
    const char* message;
  } cases[] = {
      {w.yesterday_backup_radio, "昨天备份考勤数据库不存在"},
      {w.day_before_backup_radio, "前天备份考勤数据库不存在"},
      {w.manual_backup_radio, "找不到手动备份的考勤数据库"},
  };
  for (const auto& c : cases) {
    c.radio->click();
    w.restore_button->click();
  }
  EXPECT_EQ(messages(), (std::vector<Shown>{{"程序启动前备份考勤数据库不存在", kIconNone},
                                            {"昨天备份考勤数据库不存在", kIconNone},
                                            {"前天备份考勤数据库不存在", kIconNone},
                                            {"找不到手动备份的考勤数据库", kIconNone}}));
  EXPECT_EQ(context.current_database_path, current);
  EXPECT_EQ(context.attendance_db.open_path(), current);
  EXPECT_EQ(grid_names(), std::vector<std::string>{"张三"});
  EXPECT_NE(live_window<RestoreBackupWindow>(), nullptr);
}

// The restore says which file it restored from which backup, and when that backup was made.
TEST_F(RestoreBackupWindowTest, BackupThenRestoreBringsTheDefaultFileBackAndSaysFromWhich) {
  // The backup is made at 9:15 and the clock is then moved to 11:00 before the restore. The
  // message must still say 9时15分, which shows that the time belongs to the backup and not to the
  // moment of restoring.
  test_support::FixedClock clock(DateTimeParts{2027, 1, 3, 9, 15, 0});
  make_database(default_file(), {"张三"});
  open_current(default_file());
  RestoreBackupWindow& w = window();
  acknowledge(2);
  w.backup_button->click();
  clock.set(DateTimeParts{2027, 1, 3, 11, 0, 0});
  // Added after the backup, this record has to disappear again: both the file and the grid end
  // with "张三" alone.
  add_record("备份以后");
  w.manual_backup_radio->click();
  w.restore_button->click();

  const QString restored = QString::fromStdString(
      "已用手动备份（BFsd.bak，2027年1月3日9时15分备份）还原考勤数据库：" + default_file());
  EXPECT_EQ(messages(),
            (std::vector<Shown>{{"备份成功", kIconInformation}, {restored, kIconInformation}}));
  EXPECT_EQ(names_in(default_file()), std::vector<std::string>{"张三"});
  EXPECT_EQ(grid_names(), std::vector<std::string>{"张三"});
  EXPECT_TRUE(context.attendance_db.is_open());
  EXPECT_NE(live_window<RestoreBackupWindow>(), nullptr) << "stays open until closed";
}

// No confirmation guards a restore, so a stray Enter must not replace the database.
TEST_F(RestoreBackupWindowTest, EnterPressesNoButton) {
  // The start-up backup exists and holds another record than the default file, so a restore set
  // off by a key press would change both the bytes and the grid.
  make_database(program_file("BFqd.bak"), {"备份"});
  make_database(default_file(), {"默认"});
  open_current(default_file());
  const std::string default_bytes = read_bytes(default_file());
  RestoreBackupWindow& w = window();
  w.show();
  w.startup_backup_radio->setFocus();
  // Qt reports the main Return key and the keypad's Enter as two different keys, and a dialog's
  // default button reacts to both.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(w.startup_backup_radio, key);
  EXPECT_EQ(live_window<RestoreBackupWindow>(), &w);
  QTest::keyClick(w.startup_backup_radio, Qt::Key_Escape);
  EXPECT_TRUE(process_until([] { return live_window<RestoreBackupWindow>() == nullptr; }))
      << "Escape closes it as its close box does";
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(read_bytes(default_file()), default_bytes);
  EXPECT_EQ(grid_names(), std::vector<std::string>{"默认"});
}

TEST_F(RestoreBackupWindowTest, FailuresAreReportedAndKeepTheEarlierFiles) {
  // A manual backup already exists, so the failed backups below can be shown to leave its bytes as
  // they were.
  make_database(program_file("BFsd.bak"), {"手动"});
  const std::string manual_backup = read_bytes(program_file("BFsd.bak"));
  make_database(default_file(), {"默认"});
  const std::string default_bytes = read_bytes(default_file());
  RestoreBackupWindow& w = window();
  acknowledge(3);

  // Three failures in a row: a source that does not exist, a source that is an empty file, and a
  // start-up backup that is plain text. The first has its own message without an icon, the other
  // two give a warning. The plain text is reported as a failed restore, with no question about a
  // password.
  context.current_database_path = program_file("不存在.mdb");
  w.backup_button->click();
  context.current_database_path = program_file("坏.mdb");
  write_bytes(program_file("坏.mdb"), "");
  w.backup_button->click();
  write_bytes(program_file("BFqd.bak"), "not a database");
  w.restore_button->click();

  EXPECT_EQ(messages(), (std::vector<Shown>{{"欲备份考勤数据库不存在", kIconNone},
                                            {"备份失败", kIconWarning},
                                            {"还原失败", kIconWarning}}));
  EXPECT_EQ(read_bytes(program_file("BFsd.bak")), manual_backup);
  EXPECT_EQ(read_bytes(default_file()), default_bytes);
}

// A backup that no known password opens is said so before anything is replaced, and the login
// window asks for its password; only a backup that then opens replaces the database.
TEST_F(RestoreBackupWindowTest, ABackupNoKnownPasswordOpensAsksForItsPasswordFirst) {
  test_support::FixedClock clock(DateTimeParts{2027, 1, 2, 8, 0, 0});
  // One row is one way of leaving the login window; `login` acts on the open window and `restores`
  // says whether the database should then be replaced.
  struct Case {
    const char* what;
    std::function<void(AdminLoginWindow&)> login;
    bool restores;
  };
  // The remember box is ticked for the wrong password too, so that row shows that ticking it is
  // not enough for the password to be stored.
  const Case cases[] = {
      {"the right password",
       [](AdminLoginWindow& w) {
         w.password_box->setText("别的密码");
         w.remember_box->setChecked(true);
         w.login_button->click();
       },
       true},
      {"a wrong password",
       [](AdminLoginWindow& w) {
         w.password_box->setText("错的");
         w.remember_box->setChecked(true);
         w.login_button->click();
       },
       false},
      {"cancelled", [](AdminLoginWindow& w) { w.cancel_button->click(); }, false},
  };
  context.settings_path = program_file("kqbpz.ini");
  set_password_key_folder(program_file("keys"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The database is closed before its files are deleted. The -wal and -shm files go too, because
    // SQLite would otherwise find an old write-ahead log beside a new database of the same name.
    context.attendance_db.db_close();
    for (const std::string& file : {default_file(), program_file("BFqd.bak")})
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
    make_database(default_file(), {"默认"});
    const std::string default_bytes = read_bytes(default_file());
    make_database(program_file("BFqd.bak"), {"外来"}, "别的密码");
    // Put back for each row. The first row ends with "别的密码" remembered; if that stayed, the next
    // row's backup would open with a known password and the login window would not be asked for.
    ASSERT_TRUE(write_remembered_password(context.settings_path, "lumosj", "记住的"));
    open_current(default_file());
    responder.clear_shown();
    acknowledge(2);  // what no known password opens, then the outcome
    std::string login_file;
    // Starts as true so that the check below fails if the login window is never driven.
    bool replaced_while_asking = true;
    // This runs while the login window is open. The file is read before c.login acts, so the
    // comparison catches a replacement made ahead of the password.
    responder.answer_window(test_support::drive<AdminLoginWindow>([&](AdminLoginWindow& w) {
      login_file = w.windowTitle().toStdString();
      replaced_while_asking = read_bytes(default_file()) != default_bytes;
      c.login(w);
    }));
    // The window stays open after a restore, so later rows press the button of the same window,
    // still on the start-up backup.
    window().restore_button->click();

    const Shown asked{"所选备份用已知的密码打不开，请输入它的密码", kIconWarning};
    const Shown after =
        c.restores ? Shown{QString::fromStdString("已用程序启动前备份（BFqd.bak，" +
                                                  backup_time_text(context, BackupKind::startup) +
                                                  "备份）还原考勤数据库：" + default_file()),
                           kIconInformation}
                   : Shown{"所选备份打不开，考勤数据库没有还原", kIconWarning};
    EXPECT_EQ(messages(), (std::vector<Shown>{asked, after}));
    EXPECT_EQ(login_file, "管理员登录") << "the login window was shown";
    EXPECT_FALSE(replaced_while_asking);
    ASSERT_TRUE(context.attendance_db.is_open());
    EXPECT_EQ(context.attendance_db.open_path(), default_file());
    EXPECT_EQ(grid_names(), std::vector<std::string>{c.restores ? "外来" : "默认"});
    if (!c.restores) {
      EXPECT_EQ(read_bytes(default_file()), default_bytes);
    }
    // Only the first row overwrites the stored password; after a wrong or cancelled login "记住的"
    // must still be there.
    EXPECT_EQ(read_remembered_password(context.settings_path, "lumosj"),
              c.restores ? "别的密码" : "记住的")
        << "a password that opened nothing is not remembered";
    EXPECT_EQ(context.current_database_path, default_file());
  }
  set_password_key_folder("");
}

// A backup that opens with a known password but fails its check is refused without asking.
TEST_F(RestoreBackupWindowTest, ADamagedBackupIsRefusedWithoutAskingForAPassword) {
  make_database(default_file(), {"默认"});
  const std::string default_bytes = read_bytes(default_file());
  make_database(program_file("BFmt.bak"), {"备份"});
  // The extra 300 records make the file larger, so its middle is well away from the start.
  ASSERT_TRUE(test_support::add_numbered_records(
      program_file("BFmt.bak"), test_support::kBuiltinPassword, test_support::kSheet, 300));
  std::string damaged = read_bytes(program_file("BFmt.bak"));
  // XOR with a non-zero value is certain to change each of the 64 bytes. The start of the file is
  // left alone, so it still opens with its password and the damage comes to light only in the
  // check.
  for (std::size_t i = 0; i < 64; ++i) damaged[damaged.size() / 2 + i] ^= 0x5a;
  write_bytes(program_file("BFmt.bak"), damaged);
  open_current(default_file());
  RestoreBackupWindow& w = window();
  w.yesterday_backup_radio->click();
  // One answer is enough: the refusal is the only message expected, and the check on
  // ModalKind::window below proves that no login window came up.
  acknowledge(1);
  w.restore_button->click();

  EXPECT_EQ(messages(), (std::vector<Shown>{{"所选备份已损坏，考勤数据库没有还原", kIconWarning}}));
  EXPECT_TRUE(responder.shown(ModalKind::window).empty());
  EXPECT_EQ(read_bytes(default_file()), default_bytes);
  EXPECT_EQ(context.attendance_db.open_path(), default_file());
  EXPECT_EQ(grid_names(), std::vector<std::string>{"默认"});
}

TEST_F(RestoreBackupWindowTest, SaveAsAsksForATargetAndReportsTheCopy) {
  const std::string current = program_file("考勤.mdb");
  const std::string chosen = program_file("另存.mdb");
  make_database(current, {"张三"});
  // The chosen target already exists with another record, so finding "张三" in it later proves that
  // it was overwritten.
  make_database(chosen, {"旧"});
  open_current(current);
  // The three calls meet, in this order, a cancelled dialog, an existing file and a path in a
  // folder that does not exist. Only the last two end in a message, hence two acknowledgements for
  // three calls.
  responder.answer_file("")
      .answer_file(QString::fromStdString(chosen))
      .answer_file(QString::fromStdString(program_file("无此目录/另存.mdb")));
  acknowledge(2);
  for (int i = 0; i < 3; ++i) save_database_as_chosen(context, nullptr);

  const std::vector<ModalRequest> dialogs = responder.shown(ModalKind::file_dialog);
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].file_kind, FileDialogKind::save);
  EXPECT_EQ(dialogs[0].title, "考勤数据库另存为");
  EXPECT_EQ(dialogs[0].filter, "考勤数据库(*.mdb)|*.mdb");
  EXPECT_EQ(dialogs[0].default_extension, "mdb");
  EXPECT_EQ(messages(),
            (std::vector<Shown>{{"保存成功", kIconInformation}, {"保存失败", kIconWarning}}))
      << "a cancelled dialog shows nothing";
  EXPECT_EQ(names_in(chosen), std::vector<std::string>{"张三"});
  // Saving under another name makes a copy; the program goes on working with the original file.
  EXPECT_EQ(context.current_database_path, current);
}

}  // namespace
}  // namespace vn
