// The record commands reached from the real main window: its toolbar, menus and grid.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "app/main_window.h"
#include "dialogs/add_record_window.h"
#include "dialogs/query_window.h"
#include "platform/gridctl/view/grid_view.h"
#include "support/record_windows_fixture.h"
#include "wages/wage_window.h"

namespace vn {
namespace {

class MainWindowRecords : public testing::RecordWindowsTest {
 protected:
  void SetUp() override {
    RecordWindowsTest::SetUp();
    open_sheet({{"李四"}});
    window = new MainWindow(context);
    window->show();
  }
  void TearDown() override {
    delete window;
    RecordWindowsTest::TearDown();
  }
  // Types the text into the grid's cursor cell and presses Enter, as a user does.
  void type_into_cursor_cell(const QString& text) {
    GridView* grid = window->main_grid;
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
    ASSERT_EQ(context.sheet.free_edit_mode, 1);
    wages->close();
    testing::flush_closed_windows();
  }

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
  testing::type_text(entry->name_box, QStringLiteral("张三"));
  QTest::keyClick(entry->name_box, Qt::Key_Return);
  EXPECT_EQ(column("姓名"), (std::vector<std::string>{"李四", "张三"}));
  EXPECT_EQ(column("日期")[1], testing::kToday);
  EXPECT_EQ(cell(2, 0), "2");
  EXPECT_EQ(cell(2, 1), "张三");
  EXPECT_EQ(cell(2, 2), testing::kToday);
}

TEST_F(MainWindowRecords, AnEditInTheGridIsStoredAndTheDeleteButtonRemovesTheRow) {
  GridView* grid = window->main_grid;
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

// A wage result is a free table; "刷新" or a query shows the sheet again and binds it, so that
// edits under a still cursor reach the record and "删除记录" acts on it.
TEST_F(MainWindowRecords, RefreshOrQueryAfterAWageResultBindsTheSheetAgain) {
  context.current_database_path = database;
  const std::string caption = "员工Vornetic——" + database + "——一月";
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
        testing::flush_closed_windows();
      },
  };
  for (const auto& show : show_sheet) {
    window->setWindowTitle(QString());
    compute_wages_of_march();
    show();
    EXPECT_EQ(cell(1, 1), "李四");
    EXPECT_EQ(context.sheet.free_edit_mode, 0);
    EXPECT_EQ(window->windowTitle().toStdString(), caption);

    window->main_grid->model()->set_cursor(1, 3);
    for (const char* hours : {"9", "8"}) {
      type_into_cursor_cell(QString::fromUtf8(hours));
      EXPECT_EQ(column("正班工时"), std::vector<std::string>{hours});
    }
  }
  window->toolbar_buttons.at(kToolbarDeleteRecord)->trigger();
  EXPECT_TRUE(column("姓名").empty());
  EXPECT_TRUE(responder.messages().isEmpty()) << responder.messages().join("|").toStdString();
}

}  // namespace
}  // namespace vn
