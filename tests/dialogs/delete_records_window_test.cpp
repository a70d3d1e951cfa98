#include "dialogs/delete_records_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "support/record_windows_fixture.h"

namespace vn {
namespace {

class DeleteRecords : public test_support::RecordWindowsTest {
 protected:
  void SetUp() override {
    RecordWindowsTest::SetUp();
    open_sheet({{"张三", "2023年5月3日", "8", "2023", "5", "3"},
                {"张三", "2024年5月3日", "8", "2024", "5", "3"},
                {"李四", "2024年6月4日", "8", "2024", "6", "4"}});
  }
};

TEST_F(DeleteRecords, OpensOnTheCurrentYearAndDeletesItAtOnce) {
  DeleteRecordsWindow* w = open<DeleteRecordsWindow>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("删除指定记录"));
  EXPECT_EQ(w->size(), QSize(465, 64));
  EXPECT_EQ(w->name_combo->count(), 1);
  EXPECT_EQ(w->year_combo->itemText(1), QStringLiteral("2011"));
  EXPECT_EQ(w->year_combo->currentText(), QStringLiteral("2024"));
  EXPECT_EQ(w->month_combo->currentText(), QString());
  EXPECT_EQ(w->day_combo->currentText(), QString());

  // The year's two records go only after a Yes to the question that counts them.
  const QString question = QStringLiteral("将删除 2 条记录，确定吗？");
  responder.answer_message(kButtonNo);
  w->delete_button->click();
  EXPECT_EQ(responder.messages(), QStringList{question});
  EXPECT_TRUE(responder.shown().front().yes_no);
  EXPECT_EQ(column("ID").size(), 3u) << "answered No";

  responder.clear_shown();
  responder.answer_message(kButtonYes).answer_message(kButtonOk);
  w->delete_button->click();
  EXPECT_EQ(responder.messages(), (QStringList{question, QStringLiteral("已删除 2 条记录。")}));
  EXPECT_EQ(column("日期"), std::vector<std::string>{"2023年5月3日"});
  EXPECT_EQ(cell(1, 2), "2023年5月3日") << "the grid shows the current query again";
  EXPECT_EQ(cell(2, 0), "");

  responder.clear_shown();
  w->year_combo->setCurrentText(QString());
  responder.answer_message(kButtonOk);
  w->delete_button->click();
  EXPECT_TRUE(column("ID").empty()) << "every box empty: the whole sheet, one record, no question";
  EXPECT_EQ(responder.messages(), QStringList{QStringLiteral("已删除 1 条记录。")});
}

TEST_F(DeleteRecords, NameAndDatePartsNarrowTheDeletion) {
  DeleteRecordsWindow* w = open<DeleteRecordsWindow>();
  w->name_combo->setCurrentText(QStringLiteral(" 张三　"));  // blanks around it dropped
  w->year_combo->setCurrentText(QString());
  w->day_combo->setCurrentText(QStringLiteral("3"));
  responder.answer_message(kButtonYes).answer_message(kButtonOk);
  w->delete_button->click();
  EXPECT_EQ(column("姓名"), std::vector<std::string>{"李四"});
  responder.clear_shown();

  w->name_combo->setCurrentText(QString());
  w->month_combo->setCurrentText(QStringLiteral("六"));
  responder.answer_message(kButtonOk);
  w->delete_button->click();
  EXPECT_EQ(responder.messages(), QStringList{QStringLiteral("删除失败")});
  EXPECT_EQ(responder.shown().front().icon, kIconWarning);
  EXPECT_EQ(column("姓名"), std::vector<std::string>{"李四"});
}

}  // namespace
}  // namespace vn
