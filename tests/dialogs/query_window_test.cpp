/*
 * Opens the query window over records put into the fixture's sheet, checks what its combo boxes
 * offer, and runs one query whose result is read back from the sheet. The window pointer is shared
 * with TearDown, which gets rid of the window before the base fixture is taken down.
 */
#include "dialogs/query_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QtTest/QTest>

#include "platform/text/clock.h"
#include "support/sheet_fixture.h"

namespace vn {
namespace {

class QueryWindowTest : public test_support::SheetFixture {
 protected:
  // Deferred deletions are delivered by hand, since no event loop runs here to do it. The clock
  // override is lifted as well, or the fixed time would carry over into later tests.
  void TearDown() override {
    if (window != nullptr) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock_set(std::nullopt);
    test_support::SheetFixture::TearDown();
  }
  QueryWindow* window = nullptr;
};

TEST_F(QueryWindowTest, ListsOneNamePerRecordAndShowsToday) {
  add({{.name = "乙"}, {.name = "甲"}, {.name = "乙"}, {.name = "乙"}});
  clock_set(DateTimeParts{2024, 1, 20, 8, 0, 0});
  set_next_position<QueryWindow>(282, 500);
  window = load_window<QueryWindow>(nullptr, false, context);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "查询员工考勤信息");
  EXPECT_EQ(window->size(), QSize(459, 64));
  EXPECT_EQ(window->pos(), QPoint(282, 500));
  QStringList items;
  for (int i = 0; i < window->name_combo->count(); ++i) items << window->name_combo->itemText(i);
  EXPECT_EQ(items, (QStringList{"", "乙", "甲", "乙", "乙"}));
  EXPECT_EQ(window->name_combo->currentText(), "乙");
  EXPECT_EQ(window->year_combo->currentText(), "2024");
  EXPECT_EQ(window->month_combo->currentText(), "1");
  EXPECT_EQ(window->day_combo->currentText(), "");
  // Twelve months and one empty item.
  EXPECT_EQ(window->month_combo->count(), 13);

  // With the year emptied and "乙" still chosen, the result holds the three "乙" records and a total
  // row, without "甲".
  window->month_combo->setEditText("11");
  window->year_combo->setEditText("");
  QTest::mouseClick(window->run_button, Qt::LeftButton);
  EXPECT_EQ(column_below_titles(1), (std::vector<std::string>{"乙", "乙", "乙", "总计"}));
}

TEST_F(QueryWindowTest, AnEmptySheetListsOnlyTheEmptyItem) {
  window = load_window<QueryWindow>(nullptr, false, context);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->name_combo->count(), 1);
  EXPECT_EQ(window->name_combo->currentText(), "");
  EXPECT_EQ(window->year_combo->currentText(), QString::number(clock_now().year));
}

}  // namespace
}  // namespace vn
