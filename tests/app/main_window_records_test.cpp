// The record commands reached from the real main window: its toolbar, menus and grid.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "app/main_window.h"
#include "dialogs/add_hours_window.h"
#include "dialogs/add_record_window.h"
#include "dialogs/delete_records_window.h"
#include "dialogs/query_window.h"
#include "dialogs/restore_backup_window.h"
#include "grid/free_table.h"
#include "platform/gridctl/view/grid_view.h"
#include "sheets/backups.h"
#include "support/record_windows_fixture.h"
#include "update/update_session.h"
#include "wages/wage_window.h"

namespace vn {
namespace {

class MainWindowRecords : public test_support::RecordWindowsTest {
 protected:
  void SetUp() override {
    RecordWindowsTest::SetUp();
    // The default database of the program folder, which a restore brings back.
    context.program_folder = folder.file("");
    database = folder.file("lumosj.mdb");
    context.current_database_path = database;
    open_sheet({{"李四"}});
    window = new MainWindow(context, update_session);
    window->show();
  }
  void TearDown() override {
    delete window;
    RecordWindowsTest::TearDown();
  }
  // Types the text into the grid's cursor cell and presses Enter, as a user does.
  void type_into_cursor_cell(const QString& text) {
    GridView* grid = window->main_grid_view;
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_TRUE(grid->editing());
    grid->editor()->setText(text);
    QTest::keyClick(grid->editor(), Qt::Key_Return);
  }
  void compute_wages_of_march() {
    window->toolbar_buttons.at(kToolbarComputeWages)->trigger();
    WageWindow* wages = live_window<WageWindow>();
    ASSERT_NE(wages, nullptr);
    wages->year_combo->setEditText(QStringLiteral("2024"));
    wages->month_combo->setEditText(QStringLiteral("3"));
    QTest::mouseClick(wages->compute_button, Qt::LeftButton);
    ASSERT_EQ(cell(0, 9), "正班工资(元)");
    ASSERT_EQ(context.sheet.mode(), SheetMode::free_table);
    wages->close();
    test_support::flush_closed_windows();
  }

  // The query window run for March 2024 and the name (empty: every name), then closed.
  void query_march_2024(const QString& name) {
    window->on_main_menu_query_chosen();
    QueryWindow* query = live_window<QueryWindow>();
    ASSERT_NE(query, nullptr);
    query->name_combo->setEditText(name);
    query->year_combo->setEditText(QStringLiteral("2024"));
    query->month_combo->setEditText(QStringLiteral("3"));
    QTest::mouseClick(query->run_button, Qt::LeftButton);
    query->close();
    test_support::flush_closed_windows();
  }

  const std::shared_ptr<UpdateSession> update_session = std::make_shared<UpdateSession>();
  MainWindow* window = nullptr;
};

// The road of one request: toolbar "添加员工考勤", the window, Enter, the record in the file and
// its row in the grid.
TEST_F(MainWindowRecords, TheToolbarOpensTheRecordEntryWhoseRecordLandsInFileAndGrid) {
  QAction* button = window->toolbar_buttons.at(kToolbarAddRecord);
  EXPECT_EQ(button->text(), QStringLiteral("添加员工考勤"));
  button->trigger();
  AddRecordWindow* entry = live_window<AddRecordWindow>();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->day_combo->currentText(), QStringLiteral("17"));
  test_support::type_text(entry->name_box, QStringLiteral("张三"));
  QTest::keyClick(entry->name_box, Qt::Key_Return);
  EXPECT_EQ(column("姓名"), (std::vector<std::string>{"李四", "张三"}));
  EXPECT_EQ(column("日期")[1], test_support::kToday);
  EXPECT_EQ(cell(2, 0), "2");
  EXPECT_EQ(cell(2, 1), "张三");
  EXPECT_EQ(cell(2, 2), test_support::kToday);
}

TEST_F(MainWindowRecords, AnEditInTheGridIsStoredAndTheDeleteButtonRemovesTheRow) {
  GridView* grid = window->main_grid_view;
  grid->model()->set_cursor(1, 1);
  ASSERT_TRUE(grid->begin_edit());
  grid->editor()->setText(QStringLiteral("王五"));
  grid->commit_edit();
  EXPECT_EQ(column("姓名"), std::vector<std::string>{"王五"});
  // A name too long for its column is refused: the cell shows the stored one again.
  type_into_cursor_cell(QString(21, QLatin1Char('x')));
  EXPECT_EQ(cell(1, 1), "王五");
  EXPECT_EQ(column("姓名"), std::vector<std::string>{"王五"});

  window->toolbar_buttons.at(kToolbarDeleteRecord)->trigger();
  EXPECT_TRUE(column("姓名").empty());
  EXPECT_EQ(cell(1, 0), "");
  EXPECT_TRUE(responder.shown().empty());
}

// Over a query result the totals row is no empty row: a record added through the record window
// or the menu's blank "添加" gets a row of its own before it, and the totals add it in.
TEST_F(MainWindowRecords, ARecordAddedOverAQueryResultKeepsItsTotalsRowTrue) {
  using Texts = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void()> add;
    Texts row_added;  // 编号, 姓名, 日期, 正班工时
    std::string regular_total;
  };
  const Case cases[] = {
      {"the record window",
       [&] {
         window->toolbar_buttons.at(kToolbarAddRecord)->trigger();
         AddRecordWindow* entry = live_window<AddRecordWindow>();
         ASSERT_NE(entry, nullptr);
         entry->regular_hours_box->setText(QStringLiteral("7.5"));
         test_support::type_text(entry->name_box, QStringLiteral("张三"));
         QTest::keyClick(entry->name_box, Qt::Key_Return);
         entry->close();
         test_support::flush_closed_windows();
       },
       {"2", "张三", test_support::kToday, "7.5"},
       "15.5"},
      {"the menu's blank record",
       [&] {
         QAction* add = nullptr;
         for (QAction* menu : window->main_menu->actions())
           if (menu->text() == QStringLiteral("记录(&E)"))
             for (QAction* item : menu->menu()->actions())
               if (item->text() == QStringLiteral("添加")) add = item;
         ASSERT_NE(add, nullptr);
         add->trigger();
       },
       {"2", "", test_support::kToday, "0"},
       "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_fresh_sheet({{"李四"}});
    query_march_2024(QString());
    ASSERT_EQ(cell(1, 1), "李四");
    ASSERT_EQ(cell(2, 1), "总计");
    const int rows = context.main_grid.rows();

    c.add();
    EXPECT_EQ((Texts{cell(2, 0), cell(2, 1), cell(2, 2), cell(2, 3)}), c.row_added);
    EXPECT_EQ((Texts{cell(3, 0), cell(3, 1), cell(3, 3)}), (Texts{"", "总计", c.regular_total}));
    EXPECT_EQ(cell(4, 1), "");
    EXPECT_EQ(context.main_grid.rows(), rows + 1) << "the record's row is inserted";
    EXPECT_EQ(column("ID"), (Texts{"1", "2"}));
    EXPECT_TRUE(responder.shown().empty());
  }
}

// A wage result is a free table; "刷新", a query, "删除指定记录" (also one that deletes nothing)
// or "还原" shows the sheet again and binds it, so that edits under a still cursor reach the
// record and "删除记录" acts on it.
TEST_F(MainWindowRecords, EveryPathThatShowsTheSheetAfterAWageResultBindsItAgain) {
  const std::string caption = "员工Vornetic——" + database + "——一月";
  ASSERT_EQ(make_manual_backup(context), BackupResult::done);
  const std::function<void()> show_sheet[] = {
      [&] { window->toolbar_buttons.at(kToolbarRefresh)->trigger(); },
      [&] {
        window->on_main_menu_query_chosen();
        QueryWindow* query = live_window<QueryWindow>();
        ASSERT_NE(query, nullptr);
        query->year_combo->setEditText(QString());
        query->month_combo->setEditText(QString());
        QTest::mouseClick(query->run_button, Qt::LeftButton);
        query->close();
        test_support::flush_closed_windows();
      },
      [&] {
        window->on_main_menu_delete_specified_records_chosen();
        DeleteRecordsWindow* deletion = live_window<DeleteRecordsWindow>();
        ASSERT_NE(deletion, nullptr);
        deletion->name_combo->setEditText(QStringLiteral("没有这个人"));
        responder.answer_message(kButtonOk);  // 已删除 0 条记录。
        QTest::mouseClick(deletion->delete_button, Qt::LeftButton);
        deletion->close();
        test_support::flush_closed_windows();
      },
      [&] {
        window->on_main_menu_restore_backup_chosen();
        RestoreBackupWindow* restore = live_window<RestoreBackupWindow>();
        ASSERT_NE(restore, nullptr);
        restore->manual_backup_radio->setChecked(true);
        responder.answer_message(kButtonOk);  // the restore names its backup
        QTest::mouseClick(restore->restore_button, Qt::LeftButton);
        restore->close();
        test_support::flush_closed_windows();
      },
  };
  for (const auto& show : show_sheet) {
    compute_wages_of_march();
    EXPECT_EQ(window->windowTitle().toStdString(), "员工Vornetic——" + database)
        << "the wage result is no sheet";
    show();
    responder.clear_shown();
    EXPECT_EQ(cell(1, 1), "李四");
    EXPECT_EQ(context.sheet.mode(), SheetMode::bound);
    EXPECT_EQ(window->windowTitle().toStdString(), caption);

    window->main_grid_view->model()->set_cursor(1, 3);
    for (const char* hours : {"9", "8"}) {
      type_into_cursor_cell(QString::fromUtf8(hours));
      EXPECT_EQ(column("正班工时"), std::vector<std::string>{hours});
    }
  }
  window->toolbar_buttons.at(kToolbarDeleteRecord)->trigger();
  EXPECT_TRUE(column("姓名").empty());
  EXPECT_TRUE(responder.messages().isEmpty()) << responder.messages().join("|").toStdString();
}

// Overtime and leave entered on three paths land in the same unit, so the wages pay what was
// worked: 2 h in the record window, 3.5 h as clock times and 2 h typed in the hours window,
// and 2 h of leave as clock times.
TEST_F(MainWindowRecords, OvertimeAndLeaveFromEveryPathArePaidAsHours) {
  context.settings_path = folder.file("kqbpz.ini");
  AddHoursWindow::skip_confirmation = 1;
  AddHoursWindow::skip_added_notice = 1;

  window->toolbar_buttons.at(kToolbarAddRecord)->trigger();
  AddRecordWindow* entry = live_window<AddRecordWindow>();
  ASSERT_NE(entry, nullptr);
  entry->name_box->setText(QStringLiteral("张三"));
  entry->year_combo->setEditText(QStringLiteral("2024"));
  entry->month_combo->setEditText(QStringLiteral("3"));
  entry->day_combo->setEditText(QStringLiteral("1"));
  entry->regular_hours_box->setText(QStringLiteral("0"));
  entry->overtime_box->setText(QStringLiteral("2"));
  QTest::mouseClick(entry->add_button, Qt::LeftButton);
  entry->close();

  window->toolbar_buttons.at(kToolbarAddHours)->trigger();
  AddHoursWindow* hours = live_window<AddHoursWindow>();
  ASSERT_NE(hours, nullptr);
  hours->named_radio->click();
  hours->named_employee_box->setText(QStringLiteral("张三"));
  hours->regular_hours_box->setText(QStringLiteral("0"));
  hours->date_picker->setDateTime(QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
  hours->overtime_periods_box->setPlainText(QStringLiteral("18:00-20:00;20:30-22:00"));
  QTest::keyClick(hours->overtime_periods_box, Qt::Key_Return);
  ASSERT_EQ(hours->overtime_box->text(), QStringLiteral("3.5"));
  QTest::mouseClick(hours->add_button, Qt::LeftButton);

  hours->date_picker->setDateTime(QDateTime(QDate(2024, 3, 3), QTime(10, 0)));
  hours->overtime_periods_box->clear();
  hours->overtime_box->setText(QStringLiteral("2"));
  hours->leave_periods_box->setPlainText(QStringLiteral("13:00-15:00"));
  QTest::keyClick(hours->leave_periods_box, Qt::Key_Return);
  ASSERT_EQ(hours->leave_box->text(), QStringLiteral("2"));
  QTest::mouseClick(hours->add_button, Qt::LeftButton);
  hours->close();
  test_support::flush_closed_windows();
  AddHoursWindow::skip_confirmation = 0;
  AddHoursWindow::skip_added_notice = 0;
  ASSERT_TRUE(responder.messages().isEmpty()) << responder.messages().join("|").toStdString();
  EXPECT_EQ(column("加班时长"), (std::vector<std::string>{"", "2", "3.5", "2"}));
  EXPECT_EQ(column("请假时长"), (std::vector<std::string>{"", "0", "0", "2"}));

  // By hand: (2 + 3.5 + 2) h x 30 元 = 225 元 of overtime, 2 h x 20 元 = 40 元 of leave.
  window->toolbar_buttons.at(kToolbarComputeWages)->trigger();
  WageWindow* wages = live_window<WageWindow>();
  ASSERT_NE(wages, nullptr);
  wages->year_combo->setEditText(QStringLiteral("2024"));
  wages->month_combo->setEditText(QStringLiteral("3"));
  wages->overtime_rate_box->setText(QStringLiteral("30"));
  wages->leave_deduction_box->setText(QStringLiteral("20"));
  QTest::mouseClick(wages->compute_button, Qt::LeftButton);
  wages->close();
  test_support::flush_closed_windows();
  ASSERT_EQ(cell(2, 1), "张三");
  EXPECT_EQ(cell(2, 4), "7.5") << "加班时长";
  EXPECT_EQ(cell(2, 8), "2") << "请假时长";
  EXPECT_EQ(cell(2, 10), "225") << "加班工资(元)";
  EXPECT_EQ(cell(2, 13), "40") << "扣除工资(元)";
  EXPECT_EQ(cell(2, 14), "185") << "所得工资(元)";

  // The query's totals row adds hours to hours.
  query_march_2024(QStringLiteral("张三"));
  ASSERT_EQ(cell(4, 1), "总计");
  EXPECT_EQ(cell(4, 4), "7.5");
  EXPECT_EQ(cell(4, 9), "2");
}

// What a user types into a wage result stays in the grid; leaving the program then asks first.
TEST_F(MainWindowRecords, LeavingWithFreeTableEditsNotSavedAsksFirst) {
  const std::string saved = folder.file("工资.kqb");
  struct Case {
    const char* what;
    int answer;
    QString save_to;
    bool closes;
  };
  const Case cases[] = {
      {"取消", kButtonCancel, QString(), false},
      {"是, the save dialog cancelled", kButtonYes, QString(), false},
      {"是", kButtonYes, QString::fromStdString(saved), true},
  };
  compute_wages_of_march();
  const std::vector<std::string> pieces = column("件数");
  window->main_grid_view->model()->set_cursor(1, 6);
  type_into_cursor_cell(QStringLiteral("999"));
  EXPECT_EQ(cell(1, 6), "999");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    responder.clear_shown();
    responder.answer_message(c.answer);
    if (c.answer == kButtonYes) responder.answer_file(c.save_to);
    window->close();
    EXPECT_EQ(responder.messages(), QStringList{QString::fromUtf8(kUnsavedFreeTableQuestion)});
    EXPECT_EQ(window->isVisible(), !c.closes);
  }
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(column("件数"), pieces) << "the record keeps its value";
}

}  // namespace
}  // namespace vn
