/*
 * Checks the window that adds a single attendance record, from its opening state to the stored
 * row, and then two record commands that use the same kind of message boxes. Each test opens a
 * sheet through the shared fixture, fills the window by typing or by setting texts, and triggers
 * the addition with Enter or the button. Results are read in two places, the columns of the sheet
 * file and the cells of the grid, which must agree. Answers to message boxes are queued on the
 * fixture's responder before the action that raises them.
 */
#include "dialogs/add_record_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "sheets/record_texts.h"
#include "support/record_windows_fixture.h"
#include "support/sheet_binding.h"

namespace vn {
namespace {

using test_support::kToday;
using test_support::type_text;

QStringList items(const QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

// The list starts with an empty entry, as the combos do, so numbered(1, 12) has thirteen items.
QStringList numbered(int first, int last) {
  QStringList out{QString()};
  for (int n = first; n <= last; ++n) out << QString::number(n);
  return out;
}

// Adds nothing to the shared fixture and just gives these tests their own suite name.
class AddRecord : public test_support::RecordWindowsTest {};

TEST_F(AddRecord, OpensWithTodaysDateAndItsBoxes) {
  open_sheet({});
  AddRecordWindow* w = open<AddRecordWindow>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("添加员工考勤信息"));
  EXPECT_EQ(w->size(), QSize(273, 343));
  EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(w->name_box->objectName(), QStringLiteral("编辑框_姓名"));
  EXPECT_EQ(w->name_box->text(), QString());
  for (QLineEdit* box : {w->regular_hours_box, w->overtime_box, w->pieces_box, w->absence_box,
                         w->late_box, w->leave_box})
    EXPECT_EQ(box->text(), QStringLiteral("0")) << box->objectName().toStdString();
  // The year list ends at 2015, yet 2024 is shown below: the combos are editable, so the current
  // text need not be one of the items.
  EXPECT_EQ(items(w->year_combo), numbered(2011, 2015));
  EXPECT_EQ(items(w->month_combo), numbered(1, 12));
  EXPECT_EQ(items(w->day_combo), numbered(1, 31));
  EXPECT_EQ(w->year_combo->currentText(), QStringLiteral("2024"));
  EXPECT_EQ(w->month_combo->currentText(), QStringLiteral("5"));
  EXPECT_EQ(w->day_combo->currentText(), QStringLiteral("17"));
  EXPECT_EQ(w->add_button->text(), QStringLiteral("添加"));
  EXPECT_EQ(w->close_button->text(), QStringLiteral("关闭"));
  // Each number box is labelled with the unit its column holds: leave is hours, as the hours
  // window and the wage window's "请假1小时" count it.
  QStringList labels;
  for (const QLabel* label : w->findChildren<QLabel*>()) labels << label->text();
  for (const char* unit :
       {"正班工时：", "加班工时：", "件数：", "旷工天数：", "迟到分钟：", "请假时长："})
    EXPECT_TRUE(labels.contains(QString::fromUtf8(unit))) << unit;
  EXPECT_FALSE(labels.contains(QStringLiteral("请假天数：")));

  w->close_button->click();
  test_support::flush_closed_windows();
  EXPECT_EQ(live_window<AddRecordWindow>(), nullptr);
}

TEST_F(AddRecord, TypingStopsAtTheBoxesByteLimits) {
  open_sheet({});
  AddRecordWindow* w = open<AddRecordWindow>();
  struct Case {
    QLineEdit* box;
    QString typed;
    QString kept;
  };
  // The limits count bytes, not characters. The name box takes 20, so 20 letters fit but just ten
  // Chinese characters, at two bytes each. The number boxes stop at 12.
  const Case cases[] = {
      {w->name_box, QString(21, 'a'), QString(20, 'a')},
      {w->name_box, QStringLiteral("一二三四五六七八九十百"),
       QStringLiteral("一二三四五六七八九十")},
      {w->regular_hours_box, QStringLiteral("1234567890123"), QStringLiteral("123456789012")},
      {w->leave_box, QStringLiteral("1234567890123"), QStringLiteral("123456789012")},
  };
  for (const Case& c : cases) {
    // The number boxes open with "0", which would use up one of the bytes and shift the expected
    // text.
    c.box->clear();
    type_text(c.box, c.typed);
    EXPECT_EQ(c.box->text(), c.kept) << c.box->objectName().toStdString();
  }
}

TEST_F(AddRecord, EnterAddsFromTheNameBoxAndTheFourRoutedBoxesOnly) {
  open_sheet({});
  AddRecordWindow* w = open<AddRecordWindow>();
  struct Case {
    QWidget* box;
    bool adds;
  };
  // Enter starts the addition from five boxes. In the pieces and leave boxes and in the date
  // combos it must do nothing.
  const Case cases[] = {
      {w->name_box, true},
      {w->regular_hours_box, true},
      {w->overtime_box, true},
      {w->absence_box, true},
      {w->late_box, true},
      {w->pieces_box, false},
      {w->leave_box, false},
      {w->year_combo->lineEdit(), false},
      {w->day_combo->lineEdit(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box->objectName().toStdString());
    responder.clear_shown();
    // An answer is queued only where a box is expected, so none is left over to be taken by a
    // later case.
    if (c.adds) responder.answer_message(kButtonOk);
    QTest::keyClick(c.box, Qt::Key_Return);  // with the name empty: the add's first check
    EXPECT_EQ(responder.messages(),
              c.adds ? QStringList{QStringLiteral("请输入员工姓名")} : QStringList{});
  }
  EXPECT_EQ(responder.shown().front().icon, kIconWarning);
  EXPECT_TRUE(column("ID").empty());

  // Enter on the focused add button presses it, as Space does.
  QApplication::setActiveWindow(w);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    responder.clear_shown();
    responder.answer_message(kButtonOk);
    w->add_button->setFocus();
    ASSERT_TRUE(w->add_button->hasFocus());
    QTest::keyClick(w->add_button, key);
    EXPECT_EQ(responder.messages(), QStringList{QStringLiteral("请输入员工姓名")}) << key;
  }
  w->close_button->setFocus();
  QTest::keyClick(w->close_button, Qt::Key_Return);
  test_support::flush_closed_windows();
  EXPECT_EQ(live_window<AddRecordWindow>(), nullptr);
}

// The road of one request: the window opens with today's date, the user fills it in and
// presses Enter; the record lands in the sheet file and in the first empty grid row.
TEST_F(AddRecord, AddsTheTypedRecordToTheFileAndTheGrid) {
  // The sheet already has 李四, so the new record gets ID 2 and goes into the second grid row.
  open_sheet({{"李四"}});
  AddRecordWindow* w = open<AddRecordWindow>();
  type_text(w->name_box, QStringLiteral("张三"));
  // Only the day is changed. Year and month keep the values of today's date, so the stored date
  // becomes 3 May 2024.
  w->day_combo->setCurrentText(QStringLiteral("3"));
  const std::pair<QLineEdit*, QString> typed[] = {
      {w->regular_hours_box, "8"}, {w->overtime_box, "1.5"}, {w->pieces_box, "12"},
      {w->absence_box, "0.5"},     {w->late_box, "10"},      {w->leave_box, "2"}};
  for (const auto& [box, text] : typed) {
    box->clear();
    type_text(box, text);
  }
  QTest::keyClick(w->name_box, Qt::Key_Return);

  EXPECT_TRUE(responder.shown().empty());
  // Index 1 is the second record. The date is stored twice, as a text and as three numbers, and
  // both forms must agree.
  const std::vector<std::pair<const char*, std::string>> stored = {
      {"ID", "2"},         {"姓名", "张三"},  {"日期", "2024年5月3日"}, {"正班工时", "8"},
      {"加班时长", "1.5"}, {"加班时间", ""},  {"件数", "12"},           {"旷工天数", "0.5"},
      {"迟到分钟", "10"},  {"请假时长", "2"}, {"请假时间", ""},         {"年", "2024"},
      {"月", "5"},         {"日", "3"}};
  for (const auto& [name, value] : stored) EXPECT_EQ(column(name).at(1), value) << name;
  // The grid's columns 0 to 10 end with the leave ranges. The year, month and day numbers are
  // stored in the file and not compared here.
  const std::vector<std::string> row = {"2",  "张三", "2024年5月3日", "8", "1.5", "",
                                        "12", "0.5",  "10",           "2", ""};
  for (int col = 0; col <= 10; ++col) EXPECT_EQ(cell(2, col), row[col]) << col;

  // Ready for the next employee: the name selected, the other boxes as they were.
  EXPECT_EQ(w->focusWidget(), w->name_box);
  EXPECT_EQ(w->name_box->selectedText(), QStringLiteral("张三"));
  EXPECT_EQ(w->pieces_box->text(), QStringLiteral("12"));
  responder.answer_message(kButtonOk);
  // The name is still in the box, so Enter asks for the same record again. It is refused as a
  // duplicate and the file keeps two records.
  QTest::keyClick(w->name_box, Qt::Key_Return);
  EXPECT_EQ(responder.messages(), QStringList{QStringLiteral("为此姓名的员工已经添加过")});
  EXPECT_EQ(column("ID").size(), 2u);
  // Enter closes that message box on its press; the release lands back in the name box.
  QTest::keyEvent(QTest::Release, w->name_box, Qt::Key_Return);
  EXPECT_EQ(responder.messages().size(), 1) << "the message box does not come back";
}

TEST_F(AddRecord, EmptiedDateCombosStoreTodaysDate) {
  open_sheet({});
  AddRecordWindow* w = open<AddRecordWindow>();
  w->name_box->setText(QStringLiteral("张三"));
  // An emptied combo falls back to today's value, so the record gets neither a blank nor a zero in
  // its date.
  for (QComboBox* combo : {w->year_combo, w->month_combo, w->day_combo})
    combo->setCurrentText(QString());
  w->add_button->click();
  // The text follows the numbers stored beside it.
  EXPECT_EQ(column("日期"), std::vector<std::string>{"2024年5月17日"});
  EXPECT_EQ((std::vector<std::string>{column("年")[0], column("月")[0], column("日")[0]}),
            (std::vector<std::string>{"2024", "5", "17"}));
}

TEST_F(AddRecord, LeadingZerosAndBlanksAroundTheNameAreNotStored) {
  open_sheet({});
  AddRecordWindow* w = open<AddRecordWindow>();
  // The name has an ordinary blank in front and a full-width one behind. Both are cut off before
  // storing.
  w->name_box->setText(QStringLiteral(" 周杰　"));
  // A year outside the list is accepted as typed. "01" and "06" are stored as 1 and 6, so one day
  // cannot end up under two different texts.
  w->year_combo->setCurrentText(QStringLiteral("2027"));
  w->month_combo->setCurrentText(QStringLiteral("01"));
  w->day_combo->setCurrentText(QStringLiteral("06"));
  w->add_button->click();
  EXPECT_EQ(column("姓名"), std::vector<std::string>{"周杰"});
  EXPECT_EQ(column("日期"), std::vector<std::string>{"2027年1月6日"});
  EXPECT_EQ(cell(1, 2), "2027年1月6日");

  // A name of nothing but blanks is empty once trimmed, and one with a line break inside is
  // refused. Each gives one message and leaves the single record alone.
  for (const QString& name : {QStringLiteral(" 　 "), QStringLiteral("孙七\n助理")}) {
    responder.clear_shown();
    responder.answer_message(kButtonOk);
    w->name_box->setText(name);
    w->add_button->click();
    EXPECT_EQ(responder.messages().size(), 1);
    EXPECT_EQ(column("姓名").size(), 1u);
  }
  // The shown boxes are cleared in every round, so the first message is the one for the line
  // break.
  EXPECT_EQ(responder.messages().front(),
            QString::fromStdString(std::string(kNameControlCharacterNotice)));
}

TEST_F(AddRecord, ABoxThatIsNoNumberFailsTheAddition) {
  open_sheet({});
  AddRecordWindow* w = open<AddRecordWindow>();
  w->name_box->setText(QStringLiteral("张三"));
  // An empty box is a failure in this window, not a zero, just as a text that is no number is.
  for (const QString& text : {QString(), QStringLiteral("八")}) {
    responder.clear_shown();
    responder.answer_message(kButtonOk);
    w->late_box->setText(text);
    w->add_button->click();
    EXPECT_EQ(responder.messages(), QStringList{QStringLiteral("添加失败")});
    EXPECT_EQ(responder.shown().front().icon, kIconWarning);
  }
  // A failed addition must leave no trace in the file or in the grid.
  EXPECT_TRUE(column("ID").empty());
  EXPECT_EQ(cell(1, 0), "");
}

// The menu commands of the main window tell and ask through the same message boxes.
TEST_F(AddRecord, RecordCommandsAskAndTellThroughMessageBoxes) {
  open_sheet({{"张三"}});
  test_support::enter_mode(context, 1);
  ModalPrompts prompts;
  responder.answer_message(kButtonOk);
  // In this state the command refuses to run and tells the user to open an attendance sheet first.
  add_blank_record(context, prompts);
  ASSERT_EQ(responder.shown().size(), 1u);
  EXPECT_EQ(responder.shown()[0].text, QStringLiteral("请打开考勤表后再执行此操作。"));
  EXPECT_EQ(responder.shown()[0].title, QStringLiteral("提示："));
  EXPECT_EQ(responder.shown()[0].icon, kIconInformation);

  responder.clear_shown();
  // Clearing asks a yes-or-no question first, and the records go once Yes is given.
  responder.answer_message(kButtonYes);
  clear_sheet(context, prompts);
  ASSERT_EQ(responder.shown().size(), 1u);
  EXPECT_TRUE(responder.shown()[0].yes_no);
  EXPECT_EQ(responder.shown()[0].title, QStringLiteral("信息："));
  EXPECT_TRUE(column("ID").empty()) << "Yes clears the sheet";
}

}  // namespace
}  // namespace vn
