/*
 * Starts the real main window on a temporary folder with its own settings file, databases and
 * password keys, and checks what start-up, menus, toolbar and dialogs do to the grid, the records
 * and the settings. One fixture holds the folder, the program context, the update session and the
 * responder for modal windows; a second one builds on it and begins with a sheet already open.
 * Answers to modal windows and message boxes must be queued before the call that brings them up,
 * because that call waits for them. Results are then read from the context, the settings file or a
 * second database connection. Windows refer to the context, so closed ones have to be deleted
 * before it is reset or destroyed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "app/embedded_zip_library.h"
#include "app/main_window.h"
#include "app/program.h"
#include "dialogs/about_window.h"
#include "dialogs/add_hours_window.h"
#include "dialogs/add_record_window.h"
#include "dialogs/admin_login_window.h"
#include "dialogs/choice_box_window.h"
#include "dialogs/delete_records_window.h"
#include "dialogs/help_window.h"
#include "dialogs/new_sheet_window.h"
#include "dialogs/open_sheet_window.h"
#include "dialogs/query_window.h"
#include "dialogs/restore_backup_window.h"
#include "grid/cell_properties_window.h"
#include "grid/free_table.h"
#include "grid/grid_appearance_window.h"
#include "grid/print_export.h"
#include "platform/gridctl/grid_file.h"
#include "platform/gridctl/view/grid_view.h"
#include "platform/profile/profile.h"
#include "platform/text/clock.h"
#include "platform/text/text.h"
#include "settings/remembered_passwords.h"
#include "settings/settings_file.h"
#include "sheets/grid_layouts.h"
#include "sheets/sheet_view.h"
#include "skins/skins.h"
#include "support/file_checks.h"
#include "support/http_test_server.h"
#include "support/sheet_binding.h"
#include "support/sheet_databases.h"
#include "support/update_publisher.h"
#include "support/window_drivers.h"
#include "update/update_session.h"
#include "update/update_window.h"
#include "wages/wage_window.h"

namespace vn {
namespace {

using test_support::drive;
using test_support::make_sheet;
using test_support::Record;

// The application's style sheet once built-in skin n alone is attached.
QString skin_style(int n) {
  // The style sheet in force is put aside and restored, so the function can stand beside
  // qApp->styleSheet() in one EXPECT_EQ, whose arguments are evaluated in no fixed order. Clearing
  // it first keeps a skin already attached out of the result.
  const QString before = qApp->styleSheet();
  qApp->setStyleSheet(QString());
  apply_skin_number(n);
  const QString style = qApp->styleSheet();
  qApp->setStyleSheet(before);
  return style;
}

// Gives a handler for the responder's queue; nothing happens until a login window comes up. The
// remember box is set either way, so whatever the window filled in beforehand does not matter.
std::function<void(QWidget*)> log_in(const QString& password, bool remember = false) {
  return drive<AdminLoginWindow>([password, remember](AdminLoginWindow& w) {
    w.password_box->setText(password);
    w.remember_box->setChecked(remember);
    w.login_button->click();
  });
}

std::function<void(QWidget*)> new_sheet(const std::string& path, const QString& table,
                                        const QString& password) {
  // Captured by value: the handler runs after this function has returned, when references to its
  // parameters could be dead.
  return drive<NewSheetWindow>([=](NewSheetWindow& w) {
    w.path_box->setText(QString::fromStdString(path));
    w.table_name_box->setText(table);
    w.password_box->setText(password);
    w.ok_button->click();
  });
}

// Tests prepare files and settings, queue the answers, and only then call start(), since start-up
// reads the settings and shows its windows within that call.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    set_password_key_folder(folder.file("keys"));
    // A fixed day in March 2024: the tests that expect the month statement with 3, or backups
    // dated by day, would otherwise depend on the day they run.
    clock_set(DateTimeParts{2024, 3, 15, 9, 30, 0});
    context.program_folder = test_support::folder_path(folder);
  }
  // A test may have closed the window itself or never got one, so the close is conditional. The
  // order matters: close, wait until the window is gone, delete it, and then reset the style
  // sheet, clock and key folder, which belong to the whole process and would reach the next test.
  void TearDown() override {
    if (MainWindow* w = live_window<MainWindow>()) w->close();
    test_support::process_until([] { return live_window<MainWindow>() == nullptr; });
    // Closed windows still point at this test's context until they are deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qApp->setStyleSheet(QString());  // a skin stays on the whole application
    clock_set(std::nullopt);
    set_password_key_folder("");
  }

  // Returns null when start-up ends without a main window, so callers assert on it first. The
  // flush deletes dialogs closed during start-up, which otherwise wait for the event loop to
  // delete them.
  MainWindow* start() {
    MainWindow* window = load_window<MainWindow>(nullptr, false, context, program_update_session);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window;
  }
  // Writes to the section start-up reads the current sheet, the current database and the skin
  // from; call it before start() to have an effect there.
  void set(const char* key, const std::string& value) { ini_write(ini, "peizhi", key, value); }
  // Row 0 holds the column titles and the records begin in row 1, with the name in column 1:
  // cell(1, 1) is the first record's name.
  std::string cell(int row, int column) const { return context.main_grid.cell_text(row, column); }

  // Must stay above ini and default_db: members are initialised in the order of their declaration,
  // and both paths are built from this folder.
  test_support::TempFolder folder;
  std::string ini = folder.file("kqbpz.ini");
  std::string default_db = folder.file("lumosj.mdb");
  ProgramContext context;
  // Held by the fixture as well as handed to the window, so that a test can look at the very
  // session the window works with.
  const std::shared_ptr<UpdateSession> program_update_session = std::make_shared<UpdateSession>();
  // Declared after the context and so destroyed before it.
  ModalResponder responder;
};

TEST_F(StartUp, DefaultDatabaseWithoutSettingsFile) {
  // The file has the default name, so it is found though no setting names a database.
  ASSERT_TRUE(make_sheet(default_db, "pw", "一月", {Record{"张三"}}));
  responder.answer_window(log_in("pw")).answer_message(kButtonOk);
  MainWindow* w = start();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(responder.shown(ModalKind::window).at(0).title, QStringLiteral("管理员登录"));
  // Without a stored skin number start-up attaches skin 3.
  EXPECT_EQ(qApp->styleSheet(), skin_style(3));
  EXPECT_EQ(context.sheet.current_table(), "");
  EXPECT_EQ(w->windowTitle().toStdString(), "员工Vornetic——" + default_db) << "no sheet shown";
  EXPECT_TRUE(context.attendance_db.is_open());
  EXPECT_EQ(cell(0, 1), "姓名");
  EXPECT_EQ(cell(1, 1), "") << "the month query on an empty sheet name fails";
  EXPECT_EQ(responder.messages(),
            QStringList{QStringLiteral("还没有选定考勤表，请选择要打开的考勤表。")});
  // The last argument is what ini_read gives for an absent key; getting it back shows that the key
  // was not written.
  EXPECT_EQ(ini_read(ini, "peizhi", "dangqianbiao", "none"), "none") << "not stored at start";
  EXPECT_EQ(w->size(), QSize(1024, 768));
}

TEST_F(StartUp, AMonthPastTheLastRowIsShownInPartWithAWarning) {
  ASSERT_TRUE(make_sheet(default_db, "pw", "一月"));
  ASSERT_TRUE(test_support::add_numbered_records(default_db, "pw", "一月", 45));
  set("dangqianbiao", "一月");
  // One of the 40 rows goes to the titles, so 39 records fit. Of the 45 records 45 - 39 = 6 are
  // left out, which are the two numbers in the warning; the last row, 39, holds record 39.
  context.main_grid.set_max_rows(40);
  responder.answer_window(log_in("pw")).answer_message(kButtonOk);
  ASSERT_NE(start(), nullptr);
  EXPECT_EQ(cell(39, 1), "员工39");
  const std::vector<ModalRequest> boxes = responder.shown(ModalKind::message_box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("表格只能显示前39条记录，另有6条记录未显示"));
  EXPECT_EQ(boxes[0].icon, kIconWarning);
}

TEST_F(StartUp, StoredSkinNumberReachesTheSkinCall) {
  struct Case {
    std::optional<std::string> pifu;
    int skin;  // 0: none attached
  };
  // The case without a number must stay first: the settings file lives through the whole loop, and
  // a number once written would still be there. An absent key gives skin 3, while a stored "0",
  // "16" or "abc" attaches none.
  const Case cases[] = {
      {std::nullopt, 3}, {"0", 0}, {"16", 0}, {"abc", 0}, {"7", 7},
  };
  for (const Case& c : cases) {
    qApp->setStyleSheet(QString());
    // Style sheet and skin engine are shared by the whole process; without the reset a case that
    // attaches no skin would see the one before.
    skin_engine() = {};
    if (c.pifu) set("pifu", *c.pifu);
    set("dangqianku", folder.file("missing.mdb"));
    // The database named does not exist, so start-up offers the new-sheet window. Closing it makes
    // start() return null, which leaves no main window to clean up between the cases.
    responder.close_window();
    EXPECT_EQ(start(), nullptr) << "the cancelled new-sheet window ends start-up";
    EXPECT_EQ(qApp->styleSheet(), c.skin ? skin_style(c.skin) : QString())
        << c.pifu.value_or("(missing)");
    EXPECT_EQ(skin_engine().skin_engine_loaded, c.skin ? 1 : 0);
  }
}

TEST_F(StartUp, StoredGridAppearanceIsAppliedAfterTheDatabaseOpens) {
  ASSERT_TRUE(make_sheet(default_db, "pw", "一月", {Record{"张三"}}));
  // The checks below show where each key ends up: xys in the line colour, bjys in the background,
  // xiankuan in the line width and hbt in the title row.
  ini_write(ini, "jiemian", "xys", "255");
  ini_write(ini, "jiemian", "bjys", "");  // empty: the grid keeps its own colour
  ini_write(ini, "jiemian", "xiankuan", "3");
  ini_write(ini, "jiemian", "hbt", "假");
  // Read before start-up, to compare with afterwards: the empty bjys must not be taken as a colour
  // number.
  const std::int32_t background = context.main_grid.background_colour();
  responder.answer_window(log_in("pw")).answer_message(kButtonOk);  // no sheet chosen yet
  ASSERT_NE(start(), nullptr);
  EXPECT_EQ(context.main_grid.line_colour(), 255);
  EXPECT_EQ(context.main_grid.background_colour(), background);
  EXPECT_EQ(context.main_grid.line_width(), 3);
  EXPECT_EQ(context.main_grid.fixed_rows(), 0) << "假 hides the title row";
  EXPECT_EQ(context.main_grid.fixed_columns(), 1);
}

TEST_F(StartUp, MissingDatabaseAndCancelledNewSheetEndsWithCodeZero) {
  set("dangqianku", folder.file("gone.mdb"));
  bool main_shown = false;
  // Looks for the main window at the moment the new-sheet window is up, the one time it could be
  // seen before the program ends.
  responder.answer_window([&](QWidget* window) {
    // Once seen it stays true, even if the handler should run again.
    main_shown =
        main_shown || (live_window<MainWindow>() && live_window<MainWindow>()->isVisible());
    dynamic_cast<NewSheetWindow&>(*window).cancel_button->click();
  });
  // Runs the program's own start with nothing but the folder, so the fixture's context plays no
  // part. The checks after it rest on the exit code, the windows shown and the files.
  EXPECT_EQ(program_start(test_support::folder_path(folder)), 0);
  ASSERT_EQ(responder.shown(ModalKind::window).size(), 1u);
  EXPECT_EQ(responder.shown(ModalKind::window)[0].title, QStringLiteral("新建考勤表"));
  EXPECT_FALSE(main_shown);
  EXPECT_EQ(live_window<MainWindow>(), nullptr);
  // Cancelling must not create the database the setting names.
  EXPECT_FALSE(std::filesystem::exists(folder.file("gone.mdb")));
}

TEST_F(StartUp, LoginLeftWithoutLoggingInEndsEarly) {
  ASSERT_TRUE(make_sheet(default_db, "pw", "一月"));
  // The right password is typed before leaving, so it is the cancel button and not an empty box
  // that takes the answer away. Left at the first login, start-up gives no window; left after a
  // wrong password, it goes on without a database, as a later test checks.
  responder.answer_window(drive<AdminLoginWindow>([](AdminLoginWindow& w) {
    w.password_box->setText("pw");
    w.cancel_button->click();
    EXPECT_FALSE(w.answer().has_value());
  }));
  MainWindow* w = start();
  EXPECT_EQ(w, nullptr);
  EXPECT_FALSE(context.attendance_db.is_open());
}

TEST_F(StartUp, DatabaseCreatedAtStartUpOpensWithTheNewSheetPassword) {
  const std::string path = folder.file("新库.mdb");
  // No database exists in the folder, so the first window is the one for a new sheet and no login
  // is asked for.
  responder.answer_window(new_sheet(path, QStringLiteral("考勤一"), QStringLiteral("secret")));
  MainWindow* w = start();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(context.sheet.current_table(), "考勤一");
  EXPECT_EQ(context.current_database_path, path);
  EXPECT_EQ(w->windowTitle().toStdString(), "员工Vornetic——" + path + "——考勤一");
  EXPECT_EQ(ini_read(ini, "peizhi", "dangqianku"), path);
  // Passwords are remembered under the file's name without folder and extension: 新库.mdb is found
  // as 新库.
  EXPECT_EQ(read_remembered_password(ini, "新库"), "secret");
  EXPECT_NE(ini_read(ini, "kmima", "新库"), "secret") << "never kept in the clear";
  ASSERT_TRUE(context.attendance_db.is_open());
  EXPECT_EQ(context.attendance_db.open_path(), path);
  // A second connection shows that the password is on the file itself: the one typed opens it and
  // an empty one is refused.
  AttendanceDb other;
  EXPECT_TRUE(other.db_open(path, "", "secret"));
  EXPECT_FALSE(other.db_open(path, "", ""));
  // The insert succeeds only if the table was really created with these columns and the program's
  // connection may write to it.
  EXPECT_TRUE(context.attendance_db.db_execute(
      "insert into [考勤一] ([姓名],[年],[月],[日]) values (?,?,?,?)",
      {"新人", "2024", "3", "15"}));
  EXPECT_EQ(cell(0, 10), "请假时间");
  EXPECT_EQ(cell(1, 1), "");
}

TEST_F(StartUp, OnlyRecordsOfTheCurrentMonthAreShown) {
  // The statement picks by the month alone. With the clock in March 2024 the record of March 2019
  // is shown beside the other March record, and only April's is left out.
  Record march{"三月"}, april{"四月"}, old_march{"旧三月"};
  april.month = 4;
  old_march.year = 2019;
  ASSERT_TRUE(make_sheet(default_db, "pw", "表", {march, april, old_march}));
  set("dangqianbiao", "表");
  responder.answer_window(log_in("pw"));
  ASSERT_NE(start(), nullptr);
  EXPECT_EQ(cell(1, 1), "三月");
  EXPECT_EQ(cell(2, 1), "旧三月");
  EXPECT_EQ(cell(3, 1), "");
  EXPECT_EQ(context.sheet.current_query(), select_month_statement("表", 3));
  EXPECT_EQ(context.sheet.mode(), SheetMode::bound);
}

// A typo at the login asks again; only a password that opened the file is remembered, and a
// login left then runs on without a database.
TEST_F(StartUp, WrongLoginPasswordShowsTheOpenFailureAndAsksAgain) {
  ASSERT_TRUE(make_sheet(default_db, "pw", "表", {Record{"张三"}}));
  set("dangqianbiao", "表");
  struct Case {
    const char* what;
    std::vector<QString> typed;  // one login each; the last window is left when it runs out
    bool opens;
  };
  const Case cases[] = {
      {"left after the typo", {"wrong"}, false},
      {"right the second time", {"wrong", "pw"}, true},
      {"right the third time", {"wrong", "also wrong", "pw"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The right password is stored before each case, while the logins below tick the remember box.
    // If a mistyped password were stored at the login, it would replace this one and the check
    // after start-up would see it.
    ASSERT_TRUE(write_remembered_password(ini, "lumosj", "pw"));
    // The logins are all queued before the message answers, although on screen they alternate: an
    // answer is matched to the kind of window that comes up.
    for (const QString& typed : c.typed) responder.answer_window(log_in(typed, true));
    if (!c.opens) responder.close_window();
    // Each typed password fails except the last one of a case that opens: {"wrong", "pw"} gives 2
    // - 1 = 1 failure, {"wrong"} left after the typo gives 1 - 0 = 1. Both show two windows, as a
    // login follows each failure.
    const std::size_t failures = c.typed.size() - (c.opens ? 1 : 0);
    for (std::size_t i = 0; i < failures; ++i) responder.answer_message(kButtonOk);
    MainWindow* w = start();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(responder.messages(),
              QStringList(static_cast<int>(failures), QStringLiteral("打开考勤数据库失败")));
    EXPECT_EQ(responder.shown(ModalKind::message_box).at(0).icon, kIconWarning);
    EXPECT_EQ(responder.shown(ModalKind::window).size(), failures + 1) << "a login after each";
    EXPECT_EQ(read_remembered_password(ini, "lumosj"), "pw") << "never the mistyped one";
    EXPECT_EQ(context.attendance_db.is_open(), c.opens);
    EXPECT_EQ(context.sheet.current_query(), c.opens ? select_month_statement("表", 3) : "");
    EXPECT_EQ(cell(1, 1), c.opens ? "张三" : "");
    // Brings the fixture back to its state before start() for the next case. The window is closed
    // and deleted first, because it works on the context whose connection and sheet state are then
    // reset.
    w->close();
    test_support::process_until([] { return live_window<MainWindow>() == nullptr; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    responder.clear_shown();
    context.attendance_db.db_close();
    context.sheet = SheetState{};
  }
}

// The sheet remembered may be one of another file: start-up says so and offers this file's.
TEST_F(StartUp, ARememberedSheetTheDatabaseLacksIsNamedAndTheSheetsAreOffered) {
  ASSERT_TRUE(make_sheet(default_db, "pw", "一月", {Record{"张三"}}));
  ASSERT_TRUE(make_sheet(default_db, "pw", "二月"));
  set("dangqianbiao", "二厂一月");
  // Hides the title row during start-up, a change to the grid that must not count as the user's
  // own edit.
  ini_write(ini, "jiemian", "hbt", "假");
  responder.answer_window(log_in("pw")).answer_message(kButtonOk);
  MainWindow* w = start();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(has_unsaved_free_table_edits(context)) << "the stored appearance is no edit";
  EXPECT_EQ(
      responder.messages(),
      QStringList{QStringLiteral("当前数据库中没有考勤表“二厂一月”，请选择要打开的考勤表。")});
  EXPECT_EQ(w->windowTitle().toStdString(), "员工Vornetic——" + default_db);
  EXPECT_EQ(context.sheet.mode(), SheetMode::free_table) << "the empty grid is no sheet";
  // The window for choosing a sheet is not there yet when start() returns; it comes up from the
  // event loop, so the test has to let events run.
  ASSERT_TRUE(
      test_support::process_until([] { return live_window<OpenSheetWindow>() != nullptr; }));
  OpenSheetWindow* choose = live_window<OpenSheetWindow>();
  ASSERT_EQ(choose->sheet_combo->count(), 2);
  // Opened without picking anything, so the entry already selected is taken, which is 一月.
  choose->open_button->click();
  EXPECT_EQ(context.sheet.current_table(), "一月");
  EXPECT_EQ(cell(1, 1), "张三");
  EXPECT_EQ(w->windowTitle().toStdString(), "员工Vornetic——" + default_db + "——一月");

  // The same name in another letter case is that table.
  w->close();
  test_support::process_until([] { return live_window<MainWindow>() == nullptr; });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // From here on messages() tells of the second start alone.
  responder.clear_shown();
  ASSERT_TRUE(make_sheet(default_db, "pw", "March"));
  set("dangqianbiao", "MARCH");
  responder.answer_window(log_in("pw"));
  ASSERT_NE(start(), nullptr);
  EXPECT_TRUE(responder.messages().isEmpty());
  // MARCH was stored and the table is March: it is found without a question and bound at once.
  EXPECT_EQ(context.sheet.mode(), SheetMode::bound);
}

TEST_F(StartUp, RemovesTheTemporaryFilesAKilledRunLeft) {
  // Beside the program's files and beside the current database in a folder of its own.
  const pid_t child = fork();
  // The child ends at once and is waited for, which leaves a process number that belongs to no
  // running process. _exit skips the exit handlers and the output buffers the child copied from
  // the test.
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  // The ending of a temporary file's name: the number of the process that wrote it, a counter and
  // .tmp.
  const std::string dead = "." + std::to_string(child) + ".0.tmp";
  std::filesystem::create_directory(folder.file("data"));
  const std::string current = folder.file("data/考勤.mdb");
  ASSERT_TRUE(make_sheet(current, "pw", "一月", {Record{"张三"}}));
  set("dangqianku", current);
  set("dangqianbiao", "一月");
  // Each has the leading dot and the dead process's number. One ends in -journal, so what a
  // database leaves beside its own temporary file has to go too.
  const std::vector<std::string> stale = {
      folder.file(".BFsd.bak" + dead), folder.file(".kqbpz.ini" + dead),
      folder.file(".lumosj.mdb" + dead + "-journal"), folder.file("data/.考勤.mdb" + dead)};
  // Near misses that must stay: the first has no leading dot, the second carries process number 1,
  // which is running.
  const std::vector<std::string> kept = {folder.file("BFsd.bak" + dead),
                                         folder.file("data/.考勤.mdb.1.0.tmp")};
  for (const std::string& path : stale) test_support::write_bytes(path, "left");
  for (const std::string& path : kept) test_support::write_bytes(path, "kept");
  responder.answer_window(log_in("pw"));
  ASSERT_NE(start(), nullptr);
  for (const std::string& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

// The names in the file's sheet 一月, read through a connection of their own.
std::vector<std::string> sheet_names(const std::string& path) {
  AttendanceDb reader;
  // A file that cannot be opened comes back as one odd name, so the comparison in the test fails
  // with readable text.
  if (!reader.db_open(path, "", "pw")) return {"(cannot open)"};
  std::vector<std::string> names;
  // Ordered by ID, so the names come in the order they were inserted and can be compared with a
  // fixed list. Fields are counted from 1.
  const RecordSet rs = reader.db_query("select [姓名] from [一月] order by [ID]");
  for (; !reader.at_end(rs); reader.move_next(rs)) names.push_back(reader.field(rs, 1).to_text());
  return names;
}

// Three starts on three days: each copies the default database to the start-up backup before
// the login window, and the first start of a day moves the earlier backups down.
TEST_F(StartUp, EachStartBacksUpTheDefaultDatabaseBeforeItIsOpened) {
  ASSERT_TRUE(make_sheet(default_db, "pw", "一月", {Record{"开始"}}));
  set("dangqianbiao", "一月");
  const std::string startup = folder.file("BFqd.bak");
  const std::string yesterday = folder.file("BFmt.bak");
  const std::string day_before = folder.file("BFgt.bak");
  for (int day = 1; day <= 3; ++day) {
    SCOPED_TRACE(day);
    // The rounds fall on 15, 16 and 17 March, so each start is the first of its day and moves the
    // backups.
    clock_set(DateTimeParts{2024, 3, 14 + day, 9, 30, 0});
    std::vector<std::string> at_login, backed_up_at_login;
    // Both files are read while the login window is still up, which is before the program opens
    // the database. Equal lists show that the copy had been made by then.
    responder.answer_window(drive<AdminLoginWindow>([&](AdminLoginWindow& w) {
      at_login = sheet_names(default_db);
      backed_up_at_login = sheet_names(startup);
      w.password_box->setText("pw");
      w.login_button->click();
    }));
    MainWindow* w = start();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(backed_up_at_login, at_login);
    // This run's own change reaches the backups from the next start on.
    const std::string name = "第" + std::to_string(day) + "天";
    // Written after the day's backup was taken: the name of day 1 first appears in the backup made
    // on day 2.
    ASSERT_TRUE(context.attendance_db.db_execute(
        test_support::record_insert("一月"),
        {name, "2024年3月15日", "8", "0", "", "0", "0", "0", "0", "", "2024", "3", "15"}));
    w->close();
    ASSERT_TRUE(test_support::process_until([] { return live_window<MainWindow>() == nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Day 1 copies {开始}. Day 2 moves that copy down and copies {开始, 第1天}. Day 3 moves both down once
  // more and copies up to 第2天, so each backup is one day behind the one above it, and 第3天 is in
  // the database alone.
  EXPECT_EQ(sheet_names(startup), (std::vector<std::string>{"开始", "第1天", "第2天"}));
  EXPECT_EQ(sheet_names(yesterday), (std::vector<std::string>{"开始", "第1天"}));
  EXPECT_EQ(sheet_names(day_before), std::vector<std::string>{"开始"});
  EXPECT_EQ(sheet_names(default_db), (std::vector<std::string>{"开始", "第1天", "第2天", "第3天"}));
}

// vornetic.ini holds the built-in password in the clear: a start says once on stderr when
// others may read the file.
TEST_F(StartUp, WarnsOnceWhenOthersMayReadTheBuiltInPassword) {
  const std::string config = folder.file("vornetic.ini");
  test_support::write_bytes(config, "[config]\r\nbuiltin_database_password=pw\r\n");
  // The right of others to read is what calls for the warning; the owner keeps the usual rights.
  std::filesystem::permissions(config, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::others_read);
  set("dangqianku", folder.file("gone.mdb"));
  // The database named in the settings does not exist, so the program stops at the new-sheet
  // window, and cancelling that ends the run.
  responder.answer_window(
      [](QWidget* window) { dynamic_cast<NewSheetWindow&>(*window).cancel_button->click(); });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(program_start(test_support::folder_path(folder)), 0);
  const std::string written = ::testing::internal::GetCapturedStderr();
  // Counts how often the setting's name occurs in the captured text. The search goes on one
  // character after each hit, so a second warning would be counted too.
  std::size_t warnings = 0;
  for (std::size_t at = written.find("builtin_database_password"); at != std::string::npos;
       at = written.find("builtin_database_password", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u) << written;
}

// The start-up's update check runs in the session the program hands the window: the one whose
// downloads the program's exit routine ends.
TEST_F(StartUp, TheUpdateCheckRunsInTheSessionTheProgramHandsIn) {
  test_support::TestHttpServer server;
  test_support::Publisher publisher;
  // The number in the query is the update_program_number written to the settings below. In the
  // answer the part before the bar is the version the session is to offer.
  server.set("/gxxt/Dgxsj.asp?id=17", {200, "1.2.0.0|vornetic", ""});
  const std::string config = folder.file(kProgramConfigFileName);
  test_support::write_bytes(config, "[config]\r\nupdate_server_address=" + server.base_url() +
                                        "\r\nupdate_program_number=17\r\nupdate_public_key=" +
                                        publisher.public_key_line() + "\r\n");
  std::filesystem::permissions(
      config, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(make_sheet(default_db, "pw", "一月"));
  responder.answer_window(log_in("pw")).answer_message(kButtonOk);  // no sheet chosen yet
  ASSERT_NE(start(), nullptr);
  // The check runs beside the window, so its result has to be waited for. It is read from the
  // fixture's session: if the window used one of its own, no version would turn up here.
  EXPECT_TRUE(test_support::wait_until(
      [&] { return program_update_session->offer().newest_version == "1.2.0.0"; }));
}

// Starts each test with the sheet 一月 of the default database on screen, showing one record, 张三.
class Running : public StartUp {
 protected:
  // The base set-up comes first because clock and key folder must be in place before the program
  // starts. If an assertion fails here, gtest skips the test body, so no test runs with a null
  // window.
  void SetUp() override {
    StartUp::SetUp();
    ASSERT_TRUE(make_sheet(default_db, "pw", "一月", {Record{"张三"}}));
    set("dangqianbiao", "一月");
    responder.answer_window(log_in("pw"));
    window = start();
    ASSERT_NE(window, nullptr);
    // Forgets the login, so that the counts of windows and messages in a test begin at zero.
    responder.clear_shown();
  }
  // Not owned by the fixture: a window that has been closed is deleted by the event loop, and this
  // pointer must not be used after that.
  MainWindow* window = nullptr;
};

// The database in use stays open until the chosen one opened: a mistyped password keeps the
// user working where they were, whatever the built-in password is.
TEST_F(Running, AFailedOpenKeepsTheDatabaseInUse) {
  const std::string other = folder.file("other.mdb");
  ASSERT_TRUE(make_sheet(other, "right", "表"));
  ASSERT_TRUE(write_remembered_password(ini, "other", "right"));
  const QString caption = window->windowTitle();
  for (const bool builtin_matches : {true, false}) {
    SCOPED_TRACE(builtin_matches);
    // "pw" is the password of the database in use, so the built-in password once fits that file
    // and once does not. The outcome must be the same.
    context.builtin_database_password = builtin_matches ? "pw" : "not it";
    // The remember box is ticked with the wrong password, so the test also shows that a login that
    // failed leaves the stored password alone.
    responder.answer_file(QString::fromStdString(other)).answer_window(log_in("wrong", true));
    responder.answer_message(kButtonOk);
    window->on_main_menu_open_database_chosen();
    EXPECT_EQ(responder.messages(), QStringList{QStringLiteral("打开失败")});
    ASSERT_TRUE(context.attendance_db.is_open());
    EXPECT_EQ(context.attendance_db.open_path(), default_db);
    EXPECT_EQ(context.current_database_path, default_db);
    EXPECT_EQ(context.sheet.current_table(), "一月");
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(cell(1, 1), "张三") << "the grid keeps its content";
    EXPECT_EQ(read_remembered_password(ini, "other"), "right") << "the typo is not remembered";
    // The sheet on screen still takes edits.
    context.main_grid.set_cursor(1, 6);
    // The test sets cursor and text in the grid itself and calls the handlers in the order typing
    // would: first the cursor's cell is noted, then the edit is reported with the text that was
    // there before.
    window->on_main_grid_current_cell_changed();
    const QString before = QString::fromStdString(cell(1, 6));
    // Another number in each round; with the same one, the second round would find the first
    // round's value in the record and prove nothing.
    context.main_grid.set_cell_text(1, 6, builtin_matches ? "21" : "22");
    window->on_main_grid_cell_edited(1, 6, before);
    RecordSet rs = context.attendance_db.db_query("select [件数] from [一月]");
    EXPECT_EQ(context.attendance_db.field(rs, 1).to_text(), builtin_matches ? "21" : "22");
    responder.clear_shown();
  }
}

TEST_F(Running, OpeningAnotherDatabaseBindsItsFirstTableForThisRunOnly) {
  const std::string other = folder.file("other.mdb");
  // Created first, so it is the table that gets bound; the second one is there to make it a
  // choice.
  ASSERT_TRUE(make_sheet(other, "right", "第一", {Record{"李四"}}));
  ASSERT_TRUE(make_sheet(other, "right", "第二"));
  responder.answer_file(QString::fromStdString(other)).answer_window(log_in("right", true));
  window->on_main_menu_open_database_chosen();
  EXPECT_TRUE(responder.messages().isEmpty());
  EXPECT_EQ(context.attendance_db.open_path(), other);
  EXPECT_EQ(context.sheet.current_table(), "第一");
  // Opening from the menu shows the whole sheet, where start-up picks the records of the month.
  EXPECT_EQ(context.sheet.current_query(), select_all_statement("第一"));
  EXPECT_EQ(cell(1, 1), "李四");
  EXPECT_EQ(window->windowTitle().toStdString(), "员工Vornetic——" + other + "——第一");
  EXPECT_EQ(ini_read(ini, "peizhi", "dangqianbiao"), "第一");
  // The sheet's name is stored but the database's path is not, so the next start goes back to the
  // database it used before.
  EXPECT_EQ(ini_read(ini, "peizhi", "dangqianku", "unset"), "unset");
  EXPECT_EQ(read_remembered_password(ini, "other"), "right");

  // Cancelled at the file dialog or at the login: nothing changes.
  responder.answer_file(QString());
  window->on_main_menu_open_database_chosen();
  EXPECT_TRUE(context.attendance_db.is_open());
  // The file chosen is the one first in use; leaving the login must keep the other database, which
  // is open now.
  responder.answer_file(QString::fromStdString(default_db)).close_window();
  window->on_main_menu_open_database_chosen();
  EXPECT_TRUE(context.attendance_db.is_open());
  EXPECT_EQ(context.attendance_db.open_path(), other);
  EXPECT_EQ(context.sheet.current_table(), "第一");
}

TEST_F(Running, NewSheetInAnExistingFileRetriesAfterADuplicateName) {
  // The file's tables are listed with its remembered password.
  ASSERT_TRUE(write_remembered_password(ini, "lumosj", "pw"));
  // Two windows are answered, first with a name that is taken and then with a free one. The second
  // handler also checks that the window comes up with its name box empty.
  responder.answer_window(new_sheet(default_db, QStringLiteral("一月"), QStringLiteral("pw")))
      .answer_window(drive<NewSheetWindow>([](NewSheetWindow& w) {
        EXPECT_EQ(w.table_name_box->text(), QString()) << "filled anew by its created handler";
        w.table_name_box->setText(QStringLiteral("二月"));
        w.ok_button->click();
      }));
  responder.answer_message(kButtonOk);
  window->on_main_toolbar_button_clicked(kToolbarNewSheet);
  EXPECT_EQ(responder.messages(),
            QStringList{QStringLiteral("输入的考勤表名已经存在，请重新输入！")});
  EXPECT_EQ(cell(1, 1), "张三") << "the grid is not changed by the duplicate";
  // The second window comes up after the toolbar handler has returned, so events must run until it
  // has been shown.
  ASSERT_TRUE(test_support::process_until([&] {
    return responder.shown(ModalKind::window).size() == 2;
  })) << responder.shown().size()
      << " " << responder.messages().join("|").toStdString();
  // A window counts as shown before its answer has been carried out, so the binding of the new
  // sheet is waited for separately.
  test_support::process_until([this] { return context.sheet.current_table() == "二月"; });
  EXPECT_EQ(context.sheet.current_table(), "二月");
  EXPECT_EQ(ini_read(ini, "peizhi", "dangqianbiao"), "二月");
  EXPECT_EQ(cell(1, 1), "");
  std::vector<std::string> tables;
  ASSERT_TRUE(list_schema_tables(default_db, "pw", tables));
  EXPECT_EQ(tables, (std::vector<std::string>{"一月", "二月"}));
  EXPECT_TRUE(context.attendance_db.is_open());
}

// A sheet that cannot be made says so and changes nothing: the database, the connection, the
// sheet, the caption and the settings stay, and the sheet on screen keeps taking edits.
TEST_F(Running, ANewSheetThatCannotBeMadeChangesNothing) {
  ASSERT_TRUE(make_sheet(default_db, "pw", "Week", {Record{"甲"}}));
  const std::string other = folder.file("二厂.mdb");
  ASSERT_TRUE(make_sheet(other, "二厂", "一月"));
  ASSERT_TRUE(write_remembered_password(ini, "lumosj", "pw"));
  struct Case {
    const char* what;
    std::string path;
    QString name;
    QString password;
  };
  // Table names are compared without regard to letter case, so WEEK meets Week. Names that begin
  // with sqlite_ are reserved by SQLite in any file. The last case fails before there is a file at
  // all.
  const Case cases[] = {
      {"a name differing only in case", default_db, "WEEK", "pw"},
      {"a wrong password for an existing file", other, "二月", "wrong"},
      {"a name SQLite keeps, existing file", other, "sqlite_x", "二厂"},
      {"a name SQLite keeps, new file", folder.file("新.mdb"), "sqlite_sequence", "p"},
      {"a missing folder", folder.file("无此/x.mdb"), "表", "p"},
  };
  const QString caption = window->windowTitle();
  // Compared as it is stored in the settings, to show that the entry was not even written anew.
  const std::string kmima = ini_read(ini, "kmima", "lumosj");
  // Raised before use in each case, so the five edits write 31 to 35 and none can be mistaken for
  // the one before.
  int pieces = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    responder.clear_shown();
    responder.answer_window(new_sheet(c.path, c.name, c.password)).answer_message(kButtonOk);
    window->on_main_menu_new_sheet_chosen();
    EXPECT_EQ(responder.messages(), QStringList{QStringLiteral("创建新数据库失败！")});
    ASSERT_EQ(responder.shown(ModalKind::message_box).size(), 1u);
    EXPECT_EQ(responder.shown(ModalKind::message_box)[0].icon, kIconError);
    EXPECT_EQ(responder.shown(ModalKind::window).size(), 1u) << "no retry";
    EXPECT_EQ(context.current_database_path, default_db);
    EXPECT_EQ(context.sheet.current_table(), "一月");
    EXPECT_EQ(context.sheet.current_query(), select_month_statement("一月", 3));
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(ini_read(ini, "peizhi", "dangqianbiao"), "一月");
    EXPECT_EQ(ini_read(ini, "peizhi", "dangqianku", "unset"), "unset");
    EXPECT_EQ(ini_read(ini, "kmima", "lumosj"), kmima);
    // The default database has an entry already, checked just above. For the other files no
    // password may have been remembered.
    if (c.path != default_db) {
      EXPECT_EQ(ini_read(ini, "kmima", database_base_name(c.path), "unset"), "unset");
    }
    ASSERT_TRUE(context.attendance_db.is_open());
    EXPECT_EQ(context.attendance_db.open_path(), default_db);
    EXPECT_EQ(cell(1, 1), "张三");
    // An edit of the sheet on screen still reaches its record.
    context.main_grid.set_cursor(1, 6);
    window->on_main_grid_current_cell_changed();
    const QString before = QString::fromStdString(cell(1, 6));
    context.main_grid.set_cell_text(1, 6, std::to_string(++pieces));
    window->on_main_grid_cell_edited(1, 6, before);
    RecordSet rs = context.attendance_db.db_query("select [件数] from [一月]");
    EXPECT_EQ(context.attendance_db.field(rs, 1).to_text(), std::to_string(pieces));
  }
  std::vector<std::string> tables;
  ASSERT_TRUE(list_schema_tables(default_db, "pw", tables)) << "the existing files stay";
  EXPECT_EQ(tables, (std::vector<std::string>{"一月", "Week"}));
  ASSERT_TRUE(list_schema_tables(other, "二厂", tables));
  EXPECT_EQ(tables, std::vector<std::string>{"一月"});
  // The file is begun before its table is refused, or not at all; either way nothing of it may
  // stay behind.
  EXPECT_FALSE(std::filesystem::exists(folder.file("新.mdb")));
  EXPECT_TRUE(responder.shown(ModalKind::file_dialog).empty());
}

// Names SQLite or the database layer keeps for itself: the sheet cannot be made, and the flow
// says so instead of binding a sheet without a table.
TEST_F(Running, NewSheetNamesTheLayerCannotMakeAreRefused) {
  ASSERT_TRUE(write_remembered_password(ini, "lumosj", "pw"));
  AttendanceDb& db = context.attendance_db;
  // Takes the name of an index the database layer made for the sheet by itself. Reading it from
  // the schema keeps the test independent of how such names are built.
  RecordSet rs = db.db_query("select name from sqlite_master where type = 'index'");
  const std::string own_index = db.field(rs, 1).text;
  // An empty name would turn the case below into another one.
  ASSERT_FALSE(own_index.empty());
  // An index from a file written before the layer's objects had their prefix.
  ASSERT_TRUE(db.db_execute("create index [vn_name_index_旧] on [一月] ([年])"));
  const std::string caption = window->windowTitle().toStdString();
  // c_str() keeps all entries of one type, as a braced list needs; own_index outlives the loop.
  // The last name is the index created above in capitals, so it must be recognised without regard
  // to letter case.
  for (const std::string name :
       {"sqlite_表", "SQLITE_x", own_index.c_str(), "vn!自己的", "VN_NAME_INDEX_旧"}) {
    SCOPED_TRACE(name);
    responder.answer_window(new_sheet(default_db, QString::fromStdString(name), "pw"))
        .answer_message(kButtonOk);
    window->on_main_menu_new_sheet_chosen();
    EXPECT_EQ(responder.messages(), QStringList{QStringLiteral("创建新数据库失败！")});
    ASSERT_EQ(responder.shown(ModalKind::message_box).size(), 1u);
    EXPECT_EQ(responder.shown(ModalKind::message_box).at(0).icon, kIconError);
    EXPECT_EQ(responder.shown(ModalKind::window).size(), 1u) << "no retry";
    EXPECT_EQ(window->windowTitle().toStdString(), caption);
    EXPECT_EQ(ini_read(ini, "peizhi", "dangqianbiao"), "一月");
    EXPECT_EQ(cell(1, 1), "张三");
    EXPECT_TRUE(db.is_open());
    std::vector<std::string> tables;
    // Indexes share the name space of the tables but are not listed as sheets.
    ASSERT_TRUE(list_schema_tables(default_db, "pw", tables));
    EXPECT_EQ(tables, std::vector<std::string>{"一月"});
    responder.clear_shown();
  }
}

TEST_F(Running, NewDatabaseInAMissingFolderFailsAndLeavesNoFile) {
  const std::string path = folder.file("no/such/folder/x.mdb");
  responder.answer_window(new_sheet(path, QStringLiteral("表"), QStringLiteral("p")))
      .answer_message(kButtonOk);
  window->on_main_menu_new_sheet_chosen();
  EXPECT_EQ(responder.messages(), QStringList{QStringLiteral("创建新数据库失败！")});
  EXPECT_EQ(responder.shown(ModalKind::message_box).at(0).icon, kIconError);
  // The folders on the way are not there either, so a new database does not create its path.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(cell(1, 1), "张三");
  EXPECT_EQ(window->windowTitle().toStdString(), "员工Vornetic——" + default_db + "——一月");
}

// A new sheet shows the layout's rows, not those a larger sheet shown before left.
TEST_F(Running, ANewSheetTakesTheLayoutsRowsWhateverTheGridHeld) {
  ASSERT_TRUE(write_remembered_password(ini, "lumosj", "pw"));
  // Far more rows than the layout has, as if a large sheet had been shown before.
  ASSERT_TRUE(context.main_grid.set_rows(5000));
  responder.answer_window(new_sheet(default_db, QStringLiteral("二月"), QStringLiteral("pw")));
  window->on_main_menu_new_sheet_chosen();
  EXPECT_EQ(context.sheet.current_table(), "二月");
  EXPECT_EQ(context.main_grid.rows(), kMainGridRows);
}

TEST_F(Running, CancellingTheNewSheetWindowChangesNothing) {
  responder.close_window();
  window->on_main_menu_new_sheet_chosen();
  EXPECT_EQ(responder.shown(ModalKind::window).size(), 1u);
  EXPECT_EQ(context.current_database_path, default_db);
  EXPECT_EQ(context.sheet.current_table(), "一月");
}

// Gives live_window the common type QWidget*, so that one type of function pointer in the table
// below fits all window classes.
template <class W>
QWidget* live_widget() {
  return live_window<W>();
}

// Esc on the window as a user presses it: at the control that has the focus.
bool escape_closes(QWidget* window) {
  // Becomes null when the window is deleted. Closed therefore means deleted here, and after a true
  // result the pointer passed in must not be used.
  QPointer<QWidget> guard(window);
  QApplication::setActiveWindow(window);
  QWidget* target = QApplication::focusWidget();
  // The focus may be nowhere or in another window; the key then goes to the window itself.
  if (!target || target->window() != window) target = window;
  QTest::keyClick(target, Qt::Key_Escape);
  // Returns false if the window is still there when the limit is reached, so a window that ignores
  // Esc does not hang the test.
  return test_support::process_until([&] { return guard.isNull(); }, 20);
}

TEST_F(Running, EscapeClosesEveryDialogWindowAsItsCloseOrCancelButtonDoes) {
  const std::string other = folder.file("other.mdb");
  ASSERT_TRUE(make_sheet(other, "other", "表"));
  context.main_grid.set_cursor(1, 1);
  // One window that opens without waiting: its name for the trace, how to open it, and how to find
  // it while it lives. The lambdas capture nothing and so convert to plain function pointers.
  struct NonModal {
    const char* name;
    void (*open)(MainWindow&);
    QWidget* (*live)();
  };
  const NonModal non_modal[] = {
      {"添加员工考勤信息", [](MainWindow& w) { w.show_add_record_window(); },
       live_widget<AddRecordWindow>},
      {"添加工时", [](MainWindow& w) { w.on_main_menu_add_hours_chosen(); },
       live_widget<AddHoursWindow>},
      {"计算工资", [](MainWindow& w) { w.on_main_menu_compute_wages_chosen(); },
       live_widget<WageWindow>},
      {"删除指定记录", [](MainWindow& w) { w.on_main_menu_delete_specified_records_chosen(); },
       live_widget<DeleteRecordsWindow>},
      {"查询员工考勤信息", [](MainWindow& w) { w.on_main_menu_query_chosen(); },
       live_widget<QueryWindow>},
      {"打开考勤表", [](MainWindow& w) { w.on_main_menu_open_sheet_chosen(); },
       live_widget<OpenSheetWindow>},
      {"还原备份数据", [](MainWindow& w) { w.on_main_menu_restore_backup_chosen(); },
       live_widget<RestoreBackupWindow>},
      {"表格外观", [](MainWindow& w) { w.on_main_menu_grid_appearance_chosen(); },
       live_widget<GridAppearanceWindow>},
      {"选中单元格属性", [](MainWindow& w) { w.on_main_menu_cell_properties_chosen(); },
       live_widget<CellPropertiesWindow>},
      {"使用说明", [](MainWindow& w) { w.on_main_menu_usage_help_chosen(); },
       live_widget<HelpWindow>},
  };
  for (const NonModal& c : non_modal) {
    SCOPED_TRACE(c.name);
    c.open(*window);
    QWidget* open = c.live();
    ASSERT_NE(open, nullptr);
    // A window not yet on screen might not receive the key.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(open));
    EXPECT_TRUE(escape_closes(open));
    EXPECT_EQ(c.live(), nullptr);
    // Asks for the window again, because the earlier pointer is dead if Esc worked. One that
    // stayed open is closed here, so that it does not get in the way of the next.
    if (QWidget* still = c.live()) still->close();
    test_support::process_until([&] { return c.live() == nullptr; });
  }
  EXPECT_TRUE(responder.shown().empty()) << responder.messages().join(' ').toStdString();
  EXPECT_TRUE(window->isVisible());

  // Modal windows: the responder presses Esc in them; what it leaves open, it closes itself.
  std::vector<std::string> not_closed;
  // Queues a handler that notes the window's name if Esc did not close it. The name is captured as
  // a pointer, which is fine for the literals passed in; the list is checked once all windows have
  // been through.
  const auto press_escape = [&](const char* name) {
    responder.answer_window([&not_closed, name](QWidget* w) {
      if (!escape_closes(w)) not_closed.push_back(name);
    });
  };
  press_escape("关于");
  window->on_main_menu_about_chosen();
  press_escape("新建考勤表");
  window->on_main_menu_new_sheet_chosen();
  EXPECT_EQ(context.sheet.current_table(), "一月");
  // Left like its "取消": the database chosen is not logged in to.
  responder.answer_file(QString::fromStdString(other));
  // Begins with an answer in it, so an empty value at the end shows that the window closed and had
  // none to give.
  std::optional<LoginAnswer> left{LoginAnswer{}};
  responder.answer_window([&](QWidget* w) {
    auto* login = static_cast<AdminLoginWindow*>(w);
    // The answer as the window closes, before it is gone.
    QObject::connect(login, &QDialog::finished, [&left, login] { left = login->answer(); });
    if (!escape_closes(w)) not_closed.push_back("管理员登录");
  });
  window->on_main_menu_open_database_chosen();
  EXPECT_FALSE(left.has_value());
  EXPECT_EQ(context.current_database_path, default_db);
  press_escape("信息");
  EXPECT_EQ(show_choice_box("text", "信息", 2), 0) << "as its close box answers";
  press_escape("自动更新");
  UpdateSession update_session;
  // Opened as modal, so this returns once the queued handler has pressed Esc; the session is a
  // local one and lives longer than the window.
  load_window<UpdateWindow>(nullptr, true, update_session);
  EXPECT_TRUE(not_closed.empty()) << ::testing::PrintToString(not_closed);
  // About, new sheet, login, choice box and update: one each, so none came up a second time.
  EXPECT_EQ(responder.shown(ModalKind::window).size(), 5u);
}

TEST_F(Running, ToolbarSeparatorsAndUnknownIndexesDoNothing) {
  const QString caption = window->windowTitle();
  // 0, 3 and 10 are the separators among the 12 buttons; 12 and -1 lie just outside them.
  for (int index : {0, 3, 10, 12, -1}) window->on_main_toolbar_button_clicked(index);
  EXPECT_TRUE(responder.shown().empty());
  EXPECT_EQ(window->windowTitle(), caption);
  EXPECT_EQ(cell(1, 1), "张三");
  EXPECT_TRUE(context.attendance_db.is_open());
  ASSERT_EQ(window->toolbar_buttons.size(), 12u);
  for (int index : {0, 3, 10}) EXPECT_TRUE(window->toolbar_buttons[index]->isSeparator());

  // Written past the grid, and for month 4: the month's view would not show it, so finding it
  // after the refresh proves that the whole sheet was read.
  ASSERT_TRUE(context.attendance_db.db_execute("insert into [一月] ([姓名],[月]) values (?,?)",
                                               {"四月", "4"}));
  window->toolbar_buttons[kToolbarRefresh]->trigger();
  EXPECT_EQ(cell(2, 1), "四月") << "刷新 shows every record of the sheet";
}

TEST_F(Running, QueryWindowIsPlacedAlikeFromMenuAndToolbar) {
  // A fixed place and size, so both calls work from the same frame.
  window->move(0, 0);
  window->resize(1024, 768);
  const QRect frame = window->frameGeometry();
  window->on_main_toolbar_button_clicked(kToolbarQuery);
  const WindowPosition from_toolbar = window->query_window_position();
  window->on_main_menu_query_chosen();
  EXPECT_EQ(window->query_window_position(), from_toolbar);
  EXPECT_EQ(from_toolbar.top, frame.top() + frame.height() - 70);
  // Centred on the frame, with its top 70 above the frame's lower edge: (1024 - 459) / 2 = 282.5
  // gives 282, and 768 - 70 = 698.
  EXPECT_EQ(query_window_position({0, 0, 1024, 768}, 459), (WindowPosition{282, 698}));
  // A window wider than the frame stands out to the left: 10 + (400 - 459) / 2 = -19.5, which
  // becomes -19 and not -20; the top is 20 + 300 - 70 = 250.
  EXPECT_EQ(query_window_position({10, 20, 400, 300}, 459), (WindowPosition{-19, 250}))
      << "truncated toward zero";
  QueryWindow* query = live_window<QueryWindow>();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->pos(), QPoint(from_toolbar.left, from_toolbar.top));
}

TEST_F(Running, ToolbarOpensTheHoursAndWageWindowsOnceEach) {
  // The second round calls for windows that are already open.
  for (int round = 0; round < 2; ++round) {
    window->on_main_toolbar_button_clicked(kToolbarAddHours);
    window->on_main_toolbar_button_clicked(kToolbarComputeWages);
  }
  AddHoursWindow* hours = live_window<AddHoursWindow>();
  ASSERT_NE(hours, nullptr);
  ASSERT_NE(live_window<WageWindow>(), nullptr);
  EXPECT_TRUE(window->isEnabled()) << "neither window is modal";

  // Month 4 lies outside the month's view shown since start-up, so it can appear only when the
  // whole sheet is loaded.
  ASSERT_TRUE(context.attendance_db.db_execute("insert into [一月] ([姓名],[月]) values (?,?)",
                                               {"四月", "4"}));
  hours->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(cell(2, 1), "四月") << "closing the hours window shows the whole sheet";
}

TEST_F(Running, GridFillsTheClientAreaBelowTheToolbarStrip) {
  for (const QSize size : {QSize(1024, 768), QSize(640, 480), QSize(1300, 900)}) {
    window->resize(size);
    // The layout follows the new size through events, so these have to run before the geometry is
    // read.
    test_support::process_until([&] { return window->size() == size; });
    // Measured against the central widget and not the window, whose height includes the menu bar.
    const QWidget* client = window->centralWidget();
    EXPECT_EQ(window->main_grid_view->geometry(), QRect(0, kToolbarStripHeight, client->width(),
                                                        client->height() - kToolbarStripHeight));
    EXPECT_EQ(window->toolbar->geometry().height(), kToolbarStripHeight);
  }
}

TEST_F(Running, WindowWidthFollowsTheLayouts) {
  struct Case {
    int width;
    int layout;
    int expected;
  };
  // The wage layout widens a window of 800 to 940 and leaves one of 1024 alone. The attendance
  // layout narrows one of 820 to 554 but leaves 821: the two widths lie on either side of its
  // limit.
  for (const Case c : {Case{800, wage_layout, 940}, Case{1024, wage_layout, 1024},
                       Case{820, attendance_layout, 554}, Case{821, attendance_layout, 821}}) {
    window->set_main_window_width(c.width);
    // Makes sure the starting width was really reached; otherwise the width afterwards would say
    // nothing about the layout.
    ASSERT_EQ(window->main_window_width(), c.width);
    set_grid_columns(context, c.layout);
    EXPECT_EQ(window->frameGeometry().width(), c.expected) << c.width << "/" << c.layout;
  }
}

TEST_F(Running, CursorTrackingKeepsTheTextWhenTheCursorLeaves) {
  context.main_grid.set_cursor(1, 1);
  window->on_main_grid_current_cell_changed();
  EXPECT_EQ(context.sheet.grid_cursor.row, 1);
  EXPECT_EQ(context.sheet.grid_cursor.column, 1);
  EXPECT_EQ(context.sheet.grid_cursor_text, "张三");
  // Clearing the cursor changes the grid alone; the handler then carries it over to the sheet's
  // state, where row and column become -1 while the text of the last cell stays.
  context.main_grid.clear_cursor();
  window->on_main_grid_current_cell_changed();
  EXPECT_EQ(context.sheet.grid_cursor.row, -1);
  EXPECT_EQ(context.sheet.grid_cursor.column, -1);
  EXPECT_EQ(context.sheet.grid_cursor_text, "张三");
}

TEST_F(Running, MenuTreeWithMnemonicsAcceleratorsAndIcons) {
  QStringList titles;
  int with_icon = 0;
  QStringList shortcuts;
  for (QAction* menu_action : window->main_menu->actions()) {
    titles << menu_action->text();
    EXPECT_TRUE(menu_action->icon().isNull());
    for (QAction* item : menu_action->menu()->actions()) {
      EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
      // An icon can exist although its picture could not be decoded; asking for a pixmap shows
      // whether there is one to draw.
      if (!item->icon().isNull() && !item->icon().pixmap(16, 16).isNull()) ++with_icon;
      // Gathered in the order of the menus, so the comparison below also finds a shortcut that was
      // added or moved.
      if (!item->shortcut().isEmpty())
        shortcuts << item->text() + "=" + item->shortcut().toString();
    }
  }
  EXPECT_EQ(titles,
            (QStringList{"数据(&S)", "考勤(&K)", "记录(&E)", "表格(&B)", "界面(&J)", "帮助(&H)"}));
  EXPECT_EQ(shortcuts, (QStringList{"上一皮肤=Ctrl+Q", "下一皮肤=Ctrl+P"}));
  EXPECT_EQ(with_icon, 33) << "every item the icon menu draws, decoded from its PNG";
  // Three of the twelve are separators and have no picture, which leaves nine buttons to check.
  for (int index = 0; index < 12; ++index)
    if (!window->toolbar_buttons[index]->isSeparator()) {
      EXPECT_FALSE(window->toolbar_buttons[index]->icon().pixmap(16, 16).isNull()) << index;
    }
}

TEST_F(Running, AboutIsModalAndHelpIsNot) {
  bool about_seen = false;
  // Runs inside the call that opens the window and closes it, so the flag is settled when that
  // call returns.
  responder.answer_window([&](QWidget* w) {
    about_seen = w->isModal() || QApplication::activeModalWidget() == w;
    w->close();
  });
  window->on_main_menu_about_chosen();
  EXPECT_TRUE(about_seen);
  window->on_main_menu_usage_help_chosen();
  EXPECT_NE(live_window<HelpWindow>(), nullptr);
  // The one window counted is the about window: help did not pass through the responder, which
  // sees the windows that wait for an answer.
  EXPECT_TRUE(responder.shown(ModalKind::window).size() == 1u) << "help opens without waiting";
}

TEST_F(Running, PrintAndExportHandTheMainGridOut) {
  const std::string pdf = folder.file("grid.pdf");
  EXPECT_EQ(window->printer_unit->objectName(), kPrinterUnitName);
  // Sends the output to a file, so no printer is needed.
  window->printer_unit->set_output_file(QString::fromStdString(pdf));
  window->toolbar_buttons[kToolbarPrint]->trigger();
  // file_size throws when there is no file, so this also checks that one was written.
  EXPECT_GT(std::filesystem::file_size(pdf), 0u);

  // An .xlsx file is a zip archive, so the library is loaded before the export is asked for.
  load_embedded_zip_library();
  const std::string book = folder.file("grid.xlsx");
  responder.answer_file(QString::fromStdString(book)).answer_message(kButtonOk);
  window->on_main_menu_export_data_chosen();
  EXPECT_EQ(responder.messages().value(0), QStringLiteral("导出成功"));
  EXPECT_GT(std::filesystem::file_size(book), 0u);
}

TEST_F(Running, OpenSheetNeedsADatabaseFile) {
  // Only the path is changed and the connection stays open: the command must judge by the file,
  // not by the connection.
  context.current_database_path = folder.file("none.mdb");
  responder.answer_message(kButtonOk);
  window->on_main_menu_open_sheet_chosen();
  EXPECT_EQ(responder.messages(),
            QStringList{QStringLiteral("没有可打开的考勤！请新建后再操作。")});
}

TEST_F(Running, TableMenuEditsTheRecordsOrTheFreeTable) {
  // Bound: a cell arithmetic result reaches the record; the free-table commands refuse.
  context.main_grid.set_cursor(1, 3);
  const std::string before = cell(1, 3);
  responder.answer_input(QStringLiteral("2"));
  window->on_main_menu_add_value_chosen();
  // Uses the program's own conversions in both directions, so the expected text has the same form
  // as the one in the cell.
  const double expected = text_to_number(before) + 2;
  EXPECT_EQ(cell(1, 3), number_to_text(expected));
  RecordSet rs = context.attendance_db.db_query("select [正班工时] from [一月]");
  EXPECT_EQ(context.attendance_db.field(rs, 1).to_double(), expected);
  // Taken before the refused command, and again the base for the count after the database is
  // closed.
  const int rows = context.main_grid.rows();
  responder.answer_message(kButtonOk);
  window->on_main_menu_add_row_chosen();
  EXPECT_EQ(responder.messages().value(0),
            QStringLiteral("数据库打开状态不能进行此操作！请先关闭数据库。"));
  EXPECT_EQ(context.main_grid.rows(), rows);

  // Free table after closing the database: rows are added, and a grid file goes out and back.
  window->on_main_menu_close_database_chosen();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("员工Vornetic")) << "no sheet, no database";
  window->on_main_menu_add_row_chosen();
  EXPECT_EQ(context.main_grid.rows(), rows + 1);
  const std::string file = folder.file("table.kqb");
  responder.answer_file(QString::fromStdString(file));
  window->on_main_menu_save_grid_file_chosen();
  // An edit after saving, so that opening the file has something to ask about and something to
  // replace.
  context.main_grid.set_cell_text(1, 1, "changed");
  // 否 to saving the change first: the file replaces it.
  responder.answer_file(QString::fromStdString(file)).answer_message(kButtonNo);
  window->on_main_menu_open_grid_file_chosen();
  EXPECT_EQ(cell(1, 1), "张三");
  // The extra row came back with the file, so the file stores the size of the table and not just
  // its texts.
  EXPECT_EQ(context.main_grid.rows(), rows + 1);
}

// A free table with edits not saved is not replaced without a word: 取消 keeps it on screen,
// 否 goes on and shows what was asked for.
TEST_F(Running, OpeningAnotherSheetOrGridFileOverUnsavedEditsAsksFirst) {
  const std::string other = folder.file("二厂.mdb");
  ASSERT_TRUE(make_sheet(other, "二厂", "一月", {Record{"二厂的人"}}));
  const std::string grid_file = folder.file("别的.kqb");
  {
    // A small grid made apart from the program's own, so its text can have come from nowhere but
    // the file.
    GridModel saved(5, 5);
    saved.set_cell_text(1, 1, "表格文件");
    ASSERT_TRUE(save_grid_file(saved, grid_file));
  }
  // A way to replace the free table. Each open queues the answers for its own windows and then
  // gives the command.
  struct Path {
    const char* what;
    std::function<void()> open;
    std::string shown_after;  // cell (1, 1) once it went on
  };
  const Path paths[] = {
      {"打开考勤表",
       [&] {
         window->on_main_menu_open_sheet_chosen();
         OpenSheetWindow* choose = live_window<OpenSheetWindow>();
         // A fatal assertion returns from this lambda only; the checks after the call still run
         // and report as well.
         ASSERT_NE(choose, nullptr);
         choose->open_button->click();
         // After 取消 the window for choosing a sheet may still be open; it is closed so that the
         // next pass begins without it.
         if (live_window<OpenSheetWindow>()) live_window<OpenSheetWindow>()->close();
         test_support::process_until([] { return live_window<OpenSheetWindow>() == nullptr; });
       },
       "张三"},
      {"打开数据库",
       [&] {
         responder.answer_file(QString::fromStdString(other)).answer_window(log_in("二厂"));
         window->on_main_menu_open_database_chosen();
       },
       "二厂的人"},
      {"新建考勤表",
       [&] {
         responder.answer_window(new_sheet(default_db, QStringLiteral("新表"), "pw"));
         window->on_main_menu_new_sheet_chosen();
       },
       ""},
      {"表格 打开",
       [&] {
         responder.answer_file(QString::fromStdString(grid_file));
         window->on_main_menu_open_grid_file_chosen();
       },
       "表格文件"},
  };
  for (const Path& path : paths) {
    // Four ways with two answers each make eight passes. 取消 comes first and must leave all as it
    // was; 否 then really opens what was asked for.
    for (const int answer : {kButtonCancel, kButtonNo}) {
      SCOPED_TRACE(std::string(path.what) + (answer == kButtonNo ? " 否" : " 取消"));
      // A wage result with a number typed over it, as the free table to lose.
      ASSERT_TRUE(context.attendance_db.db_open(default_db, "", "pw"));
      // Built anew in each pass, as a 否 before may have left another database or sheet in use. The
      // sheet is bound first to fill the grid, then unbound, and only then edited, so the edit
      // belongs to the free table and reaches no record.
      context.current_database_path = default_db;
      test_support::bind_table(context, "一月");
      unbind_sheet(context, UnbindReason::wage_result);
      context.main_grid.set_cell_text(1, 1, "999");
      responder.clear_shown();
      // Queued before the answers of the path itself, because the question about the edits comes
      // first.
      responder.answer_message(answer);
      path.open();
      EXPECT_EQ(responder.messages().value(0), QString::fromUtf8(kUnsavedFreeTableQuestion));
      EXPECT_EQ(cell(1, 1), answer == kButtonNo ? path.shown_after : "999");
      if (answer == kButtonCancel) {
        EXPECT_EQ(context.sheet.mode(), SheetMode::free_table);
        EXPECT_EQ(context.current_database_path, default_db);
        // A free table keeps the name of the sheet it came from, so the name must still be there
        // after 取消.
        EXPECT_EQ(context.sheet.current_table(), "一月");
      }
    }
  }
}

TEST_F(Running, DatabaseMenuSavesACopyAndOpensTheRestoreWindow) {
  const std::string copy = folder.file("copy.mdb");
  responder.answer_file(QString::fromStdString(copy)).answer_message(kButtonOk);
  window->on_main_menu_save_database_as_chosen();
  EXPECT_EQ(responder.messages().value(0), QStringLiteral("保存成功"));
  // The copy opens with the password of the original, so it was saved as a protected database and
  // not in the clear.
  AttendanceDb other;
  EXPECT_TRUE(other.db_open(copy, "", "pw"));
  window->on_main_menu_restore_backup_chosen();
  EXPECT_NE(live_window<RestoreBackupWindow>(), nullptr);
}

TEST_F(Running, SkinMenuStepsThroughTheBuiltInSkins) {
  set("pifu", "3");
  window->on_main_menu_next_skin_chosen();
  EXPECT_EQ(ini_read(ini, "peizhi", "pifu", ""), "4");
  EXPECT_EQ(qApp->styleSheet(), skin_style(4));
  // Two steps back from 4 pass 3 and end at 2. The number is stored at each step, and the next
  // step starts from it.
  window->on_main_menu_previous_skin_chosen();
  window->on_main_menu_previous_skin_chosen();
  EXPECT_EQ(ini_read(ini, "peizhi", "pifu", ""), "2");
  EXPECT_EQ(qApp->styleSheet(), skin_style(2));
}

TEST_F(Running, ClosingTheWindowClosesTheDatabase) {
  window->close();
  ASSERT_TRUE(test_support::process_until([] { return live_window<MainWindow>() == nullptr; }));
  // The check on the connection comes after the window has been deleted, so it holds for a close
  // that is fully carried out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(context.attendance_db.is_open());
}

TEST(RuntimeError, MessageAndExitCode) {
  EXPECT_EQ(runtime_error_text(9, "index"), "运行时出错!\n错误代码：9\n错误信息：index");
  // The threadsafe style runs the test program anew for the child instead of going on from a fork,
  // which matters in a process where Qt may have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Writes the message box's text to stderr, since that is the output of the child EXPECT_EXIT
  // compares, and then throws. The square brackets mark where the text begins and ends.
  auto report = [] {
    set_modal_responder([](const ModalRequest& request) {
      fprintf(stderr, "[%s]", request.text.toUtf8().constData());
      return ModalAnswer{};
    });
    throw std::out_of_range("index 7");
  };
  EXPECT_EXIT(
      {
        try {
          report();
        } catch (...) {
          // Has to be called inside the catch block, where the exception is still the current one.
          // It shows the text with error code 9 for std::out_of_range and ends the process with
          // 255.
          report_current_exception();
        }
      },
      ::testing::ExitedWithCode(255), "\\[运行时出错!\n错误代码：9\n错误信息：index 7\\]");
}

}  // namespace
}  // namespace vn
