// The record commands reached from the real main window: its toolbar, menus and grid.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include "app/main_window.h"
#include "dialogs/add_record_window.h"
#include "platform/gridctl/view/grid_view.h"
#include "record_windows_fixture.h"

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

  window->toolbar_buttons.at(kToolbarDeleteRecord)->trigger();
  EXPECT_TRUE(column("姓名").empty());
  EXPECT_EQ(cell(1, 0), "");
  EXPECT_TRUE(responder.shown().empty());
}

}  // namespace
}  // namespace vn
