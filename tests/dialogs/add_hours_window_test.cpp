/*
 * Drives the hours window through real Qt key, focus and click events, then checks the sheet's
 * records, the ini file and the widgets' own texts. The fixture binds a sheet, fixes the clock and
 * points the context at a fresh settings file, and each test fills the sheet before opening the
 * window, because the employee list is built while the window loads. Dialogs are modal, so their
 * answers are queued on a ModalResponder before the click or key that raises them, in the order
 * they will appear. A run asks its confirmation first and then shows either the added notice,
 * which is a choice box, or a plain message box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "dialogs/add_hours_window.h"
#include "dialogs/choice_box_window.h"
#include "platform/profile/profile.h"
#include "platform/text/clock.h"
#include "platform/ui/modal.h"
#include "sheets/record_texts.h"
#include "support/hours_sheet.h"
#include "support/sheet_binding.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

using test_support::HoursSheet;
using test_support::kDate;
using test_support::kSheet;
using test_support::Stored;

// A day other than the 3 May the picker starts on. A record here puts a name in the employee list
// without giving that employee a record on the date being edited.
const std::string kOtherDate = "2024年5月1日";

// sendEvent delivers at once and takes no ownership, so the events can live on the stack and the
// widget has handled both before this returns. Sending press and release reaches handlers on
// either half.
void send_key(QWidget* box, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(box, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(box, &release);
}

// Qt's codes for letter keys are the upper-case ASCII values, so 'x' goes out as key 0x58 with the
// text "x". Digits, '-' and '.' are unchanged by toUpper.
void type(QWidget* box, const QString& text) {
  for (QChar c : text) send_key(box, c.toUpper().unicode(), QString(c));
}

void press_enter(QWidget* box) { send_key(box, Qt::Key_Return, QStringLiteral("\r")); }

// Hands the box a focus-out event directly, so its leaving code runs without the window having to
// be active or another widget taking the focus.
void leave(QWidget* box) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(box, &out);
}

QStringList list_items(const QTreeWidget* list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
  return out;
}

// Answers the next choice box with a button (0: closed) and notes its text and captions.
void answer_choice(ModalResponder& responder, int button, QStringList* seen = nullptr) {
  // The lambda runs later, when the window appears, so a list passed as seen must outlive that
  // moment. The cast is unchecked: the next window answered this way has to be a ChoiceBoxWindow.
  responder.answer_window([button, seen](QWidget* window) {
    auto* box = static_cast<ChoiceBoxWindow*>(window);
    if (seen)
      *seen << box->windowTitle() + "|" + box->text_label->text() + "|" + box->button_3->text();
    // Button numbers start at 1 and the array at 0, so 2 clicks buttons[1], which is button_2.
    // With 0 nothing is clicked here.
    QPushButton* buttons[3] = {box->button_1, box->button_2, box->button_3};
    if (button >= 1) buttons[button - 1]->click();
  });
}

// 确定 on the question a press of 添加 or 修改 asks first.
void confirm(ModalResponder& responder) { answer_choice(responder, 1); }
// 确定 on the "添加成功" an addition that succeeded shows.
void acknowledge_added(ModalResponder& responder) { answer_choice(responder, 1); }

// Owns the context, sheet and settings file for one test, and at most one tracked window.
class AddHoursWindowTest : public ::testing::Test {
 protected:
  // The two skip values are static and would carry over from a test that switched the questions
  // off, leaving queued answers unused. The clock and settings path must be in place before
  // open(), since the window reads both while it loads.
  void SetUp() override {
    test_support::bind_table(context, kSheet);
    AddHoursWindow::skip_confirmation = 0;
    AddHoursWindow::skip_added_notice = 0;
    clock_set(DateTimeParts{2024, 5, 3, 10, 0, 0});
    settings = sheet.file("kqbpz.ini");
    context.settings_path = settings;
  }
  // The window goes first because its callback captures this fixture and its context lives here.
  // The fixed time is given up afterwards so that it does not reach the next test.
  void TearDown() override {
    close_window();
    clock_set(std::nullopt);
  }

  // The callback counts how often the window asks for the sheet to be reloaded. Tests add their
  // records and ini keys before calling this.
  AddHoursWindow* open() {
    window = load_window<AddHoursWindow>(nullptr, false, context, [this] { ++reloads; });
    return window;
  }
  // No event loop runs between the steps of a test, so the deferred deletion has to be delivered
  // by hand. After that the QPointer is null, and a second call, as when TearDown follows a test
  // that closed the window itself, closes nothing.
  void close_window() {
    if (window) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The fallback text tells a key that was never written from one stored with an empty value,
  // which reads back as "".
  std::string setting(const char* key) { return ini_read(settings, "peizhi", key, "missing"); }
  // The names of the records of kDate, in key order.
  QStringList names_on_date() {
    QStringList out;
    for (const Stored& r : sheet.records())
      if (r.date == kDate) out << QString::fromStdString(r.name);
    return out;
  }
  // Sets the state of every row, so names left out are deselected and an earlier selection does
  // not linger. Names that are not in the list are ignored.
  void select(const QStringList& names) {
    for (int i = 0; i < window->employee_list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = window->employee_list->topLevelItem(i);
      item->setSelected(names.contains(item->text(0)));
    }
  }

  // Declared before sheet, which takes a pointer to attendance_db. Members are destroyed in
  // reverse order, so the database outlives the sheet helper.
  ProgramContext context;
  HoursSheet sheet{&context.attendance_db};
  std::string settings;
  // Turns null by itself when Qt deletes the window, which is how the tests see that closing
  // really destroyed it.
  QPointer<AddHoursWindow> window;
  int reloads = 0;
};

TEST_F(AddHoursWindowTest, OpensWithEachNameOnceAndTheRememberedBoxesWithoutWriting) {
  // Seven records make four rows: the second 张三 is dropped, and "tom" and "TOM" fold into "Tom",
  // the spelling met first.
  for (const char* name : {"张三", "李四", "张三", "王五", "Tom", "tom", "TOM"})
    sheet.add({.name = name, .date = kOtherDate});
  // The boxes meet three states of a key: a value, an empty value and no key at all. The last
  // shows "0" while the empty one stays empty.
  ASSERT_TRUE(ini_write(settings, "peizhi", "zhenbanGS", "8"));
  ASSERT_TRUE(ini_write(settings, "peizhi", "jiabanGS", ""));
  // Filling a box changes its text, which otherwise stores it. Comparing the raw bytes proves that
  // loading does not write even an identical value back.
  const std::string before = test_support::read_bytes(settings);

  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(list_items(window->employee_list), QStringList({"张三", "李四", "王五", "Tom"}))
      << "names that differ only in letter case are one employee";
  EXPECT_EQ(window->regular_hours_box->text(), "8");
  EXPECT_EQ(window->overtime_box->text(), "") << "a key with an empty value";
  EXPECT_EQ(window->pieces_box->text(), "0") << "a missing key";
  EXPECT_EQ(window->leave_box->text(), "0");
  EXPECT_EQ(window->absence_box->text(), "0");
  EXPECT_EQ(window->late_box->text(), "0");
  EXPECT_EQ(test_support::read_bytes(settings), before)
      << "nothing is written while the window fills";
  EXPECT_EQ(window->add_hours_filling(), 0);
  EXPECT_EQ(window->date_picker->date(), QDate(2024, 5, 3));
  EXPECT_EQ(window->windowTitle(), "添加工时");
  EXPECT_EQ(window->employee_list->headerItem()->text(0), "员工列表");
  EXPECT_EQ(window->employee_list->columnWidth(0), 100);
  EXPECT_TRUE(window->all_radio->isChecked());

  // Loading it again only brings it to the front.
  AddHoursWindow* again =
      load_window<AddHoursWindow>(nullptr, false, context, [this] { ++reloads; });
  EXPECT_EQ(again, window.data());
  EXPECT_EQ(window->employee_list->topLevelItemCount(), 4);
}

TEST_F(AddHoursWindowTest, EmployeesStandInTheOrderOfTheirFirstRecordsKeys) {
  for (const char* name : {"张三", "李四", "王五"}) sheet.add({.name = name, .date = kOtherDate});
  // 张三's record is given the highest key: it now comes last, after 王五.
  ASSERT_TRUE(sheet.db.db_execute("update " + bracketed_identifier(kSheet) +
                                  " set [ID]=100 where [姓名]='张三'"));
  // The key has to change before the window opens, since the rows are ordered when the list is
  // filled.
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(list_items(window->employee_list), QStringList({"李四", "王五", "张三"}));
}

TEST_F(AddHoursWindowTest, EveryChangeOfTheFourBoxesIsRemembered) {
  open();
  window->regular_hours_box->clear();
  std::vector<std::string> stored;
  // The setting is read after every single character, so a store that waited for the box to lose
  // focus would fail here. The four reads are "7", "7" again because 'a' is refused, "7." and
  // "7.5".
  for (QChar c : QStringLiteral("7a.5")) {
    type(window->regular_hours_box, QString(c));
    stored.push_back(setting("zhenbanGS"));
  }
  EXPECT_EQ(stored, std::vector<std::string>({"7", "7", "7.", "7.5"})) << "a letter is refused";
  // The extra digit makes "7.50", and leaving the box drops the trailing zero, in the text and in
  // the stored setting alike.
  type(window->regular_hours_box, "0");
  leave(window->regular_hours_box);
  EXPECT_EQ(window->regular_hours_box->text(), "7.5");
  EXPECT_EQ(setting("zhenbanGS"), "7.5");
  // setText bypasses the key filter. Zero, a lone minus sign and an empty text all end as an empty
  // box once it is left.
  for (const char* emptied : {"0", "-", ""}) {
    window->regular_hours_box->setText(emptied);
    leave(window->regular_hours_box);
    EXPECT_EQ(window->regular_hours_box->text(), "") << emptied;
  }
  EXPECT_EQ(setting("zhenbanGS"), "");

  struct Box {
    QLineEdit* box;
    const char* key;
  };
  // A null key marks a box whose text is not looked up in the settings. It still has to filter its
  // keys like the others.
  const Box boxes[] = {{window->overtime_box, "jiabanGS"},
                       {window->pieces_box, "jianshu"},
                       {window->leave_box, "qingjiaSC"},
                       {window->absence_box, nullptr},
                       {window->late_box, nullptr}};
  for (const Box& b : boxes) {
    b.box->clear();
    // Both letters are refused wherever they stand, so six typed characters leave the four of
    // "-1.5".
    type(b.box, "x-1.5y");
    EXPECT_EQ(b.box->text(), "-1.5");
    if (b.key) {
      EXPECT_EQ(setting(b.key), "-1.5") << b.key;
    }
  }
  EXPECT_EQ(setting("pingjun"), "missing");

  // The name and range boxes get texts first, so that finding them empty after the reset means
  // something.
  window->excluded_box->setText("李四");
  window->named_employee_box->setText("赵六");
  window->overtime_periods_box->setPlainText("8:00-9:00");
  window->leave_periods_box->setPlainText("8:00-9:00");
  window->reset_button->click();
  for (QLineEdit* box : {window->regular_hours_box, window->overtime_box, window->pieces_box,
                         window->absence_box, window->late_box, window->leave_box})
    EXPECT_EQ(box->text(), "0");
  EXPECT_EQ(window->excluded_box->text(), "");
  EXPECT_EQ(window->named_employee_box->text(), "");
  EXPECT_EQ(window->overtime_periods_box->toPlainText(), "");
  EXPECT_EQ(window->leave_periods_box->toPlainText(), "");
  for (const char* key : {"zhenbanGS", "jiabanGS", "jianshu", "qingjiaSC"})
    EXPECT_EQ(setting(key), "0") << key;
}

// QLineEdit emits textChanged only when the text differs, so a store hung on that signal alone
// would miss a reset from "0" to "0" and leave the keys absent.
TEST_F(AddHoursWindowTest, CodeThatSetsAnUnchangedTextStillStoresIt) {
  open();  // no keys yet: the boxes show the default "0"
  ASSERT_EQ(window->pieces_box->text(), "0");
  window->reset_button->click();
  for (const char* key : {"zhenbanGS", "jiabanGS", "jianshu", "qingjiaSC"})
    EXPECT_EQ(setting(key), "0") << key;

  window->overtime_periods_box->setPlainText("18:00-20:30");
  press_enter(window->overtime_periods_box);
  // The ini value is changed behind the window's back while the box still holds 2.5. The second
  // Enter computes the same 2.5, so the box does not change, yet the setting must be written
  // again.
  ini_write(settings, "peizhi", "jiabanGS", "stale");
  press_enter(window->overtime_periods_box);
  EXPECT_EQ(window->overtime_box->text(), "2.5");
  EXPECT_EQ(setting("jiabanGS"), "2.5");
}

TEST_F(AddHoursWindowTest, EnterTotalsTheTimeRangesAndIsSwallowed) {
  open();
  ModalResponder responder;
  // From 18:00 to 20:30 is two and a half hours. The range box has to consume the Enter, or the
  // plain-text editor would insert a line break.
  window->overtime_periods_box->setPlainText("18:00-20:30");
  press_enter(window->overtime_periods_box);
  EXPECT_EQ(window->overtime_box->text(), "2.5");
  EXPECT_EQ(setting("jiabanGS"), "2.5");
  EXPECT_EQ(window->overtime_periods_box->toPlainText(), "18:00-20:30") << "no line break";

  // setPlainText leaves the cursor at the start, so the typed letter lands in front of the range.
  type(window->overtime_periods_box, "x");
  EXPECT_EQ(window->overtime_periods_box->toPlainText(), "x18:00-20:30") << "other keys pass";
  EXPECT_EQ(window->overtime_box->text(), "2.5");
  // Enter in a number box is not a request to total ranges: the leave box stays at "0" and no
  // dialog opens.
  press_enter(window->absence_box);
  EXPECT_EQ(window->leave_box->text(), "0");
  EXPECT_TRUE(responder.shown().empty());

  window->leave_box->setText("30");
  // One bad range spoils the whole text. The valid first hour is not counted, so the 30 already in
  // the box becomes 0, not 1, and that 0 is stored as well. The typed ranges stay for correction.
  window->leave_periods_box->setPlainText("8:00-9:00;x-10:00");
  responder.answer_message(kButtonOk);
  press_enter(window->leave_periods_box);
  ASSERT_EQ(responder.messages(), QStringList({"时间格式错误"}));
  EXPECT_EQ(responder.shown()[0].icon, kIconError);
  EXPECT_EQ(responder.shown()[0].title, "信息：");
  EXPECT_EQ(window->leave_box->text(), "0");
  EXPECT_EQ(setting("qingjiaSC"), "0");
  EXPECT_EQ(window->leave_periods_box->toPlainText(), "8:00-9:00;x-10:00");
}

// The duration boxes feed 加班时长 and 请假时长, which hold hours on every path.
TEST_F(AddHoursWindowTest, TimeRangesGoIntoTheDurationBoxesAsHours) {
  open();
  ModalResponder responder;
  // Several ranges are summed: 4 hours and 4.5 hours make 8.5. Twenty minutes is 20/60, shown with
  // thirteen decimals. The range starting at 12:30:30 spans 59.5 minutes but counts 59, giving
  // 59/60. An end before its start is not carried past midnight: 6 minus 22 is -16.
  const std::pair<QString, QString> cases[] = {
      {"12:30-13:30", "1"},
      {"18:00-21:30", "3.5"},
      {"8:00-12:00;13:00-17:30", "8.5"},
      {"8:00-8:20", "0.3333333333333"},
      {"12:30:30-13:30", "0.9833333333333"},  // 59 whole minutes
      {"22:00-06:00", "-16"},
      {"", "0"},
  };
  // The same window serves all cases, so each result must replace the one before. The empty text
  // comes last and has to turn -16 into 0.
  for (const auto& [ranges, hours] : cases) {
    SCOPED_TRACE(ranges.toStdString());
    window->overtime_periods_box->setPlainText(ranges);
    press_enter(window->overtime_periods_box);
    EXPECT_EQ(window->overtime_box->text(), hours);
    window->leave_periods_box->setPlainText(ranges);
    press_enter(window->leave_periods_box);
    EXPECT_EQ(window->leave_box->text(), hours);
    EXPECT_EQ(setting("qingjiaSC"), hours.toStdString());
  }
  EXPECT_TRUE(responder.shown().empty());
}

TEST_F(AddHoursWindowTest, TheLabelsNameTheUnitsTheColumnsHold) {
  open();
  QStringList labels;
  // Labels are found by their captions, not through members, so the test holds wherever a caption
  // sits in the window.
  for (const QLabel* label : window->findChildren<QLabel*>()) labels << label->text();
  for (const char* unit : {"加班时长：", "旷工天数：", "迟到分钟：", "请假时长："})
    EXPECT_TRUE(labels.contains(QString::fromUtf8(unit))) << unit;
  // The absence column holds days, so a caption speaking of hours would make users enter the wrong
  // unit.
  EXPECT_FALSE(labels.contains(QStringLiteral("旷工小时：")));
}

TEST_F(AddHoursWindowTest, TheRadiosSwitchTheNameBoxes) {
  open();
  // The state right after loading: the radio for all employees is checked, so the exclusion box is
  // live and the single-name box is not.
  EXPECT_TRUE(window->excluded_box->isEnabled());
  EXPECT_EQ(back_colour(window->excluded_box), kNameBoxOnColour);
  EXPECT_FALSE(window->named_employee_box->isEnabled());
  EXPECT_EQ(back_colour(window->named_employee_box), kNameBoxOffColour);
  window->excluded_box->setText("李四");

  // Working from the list selection needs neither name box, so both are switched off.
  window->selected_radio->click();
  for (QLineEdit* box : {window->excluded_box, window->named_employee_box}) {
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(back_colour(box), 15989988);
  }
  window->named_radio->click();
  EXPECT_TRUE(window->named_employee_box->isEnabled());
  EXPECT_EQ(back_colour(window->named_employee_box), 16777215);
  // focusWidget gives the child that last asked for the focus in this window, so the check does
  // not need the window to be active.
  EXPECT_EQ(window->focusWidget(), window->named_employee_box);
  EXPECT_FALSE(window->excluded_box->isEnabled());
  // Switching a box off must not lose its text, since the user may come back to that radio.
  EXPECT_EQ(window->excluded_box->text(), "李四");
  window->all_radio->click();
  EXPECT_TRUE(window->excluded_box->isEnabled());
  EXPECT_FALSE(window->named_employee_box->isEnabled());
  EXPECT_EQ(window->focusWidget(), window->excluded_box);
}

TEST_F(AddHoursWindowTest, ResizingKeepsTheListToTheWindowAndClosingReloadsTheSheet) {
  open();
  window->resize(480, 500);
  // The list is kept 5 pixels shorter than the window: 500 gives 495, and 300 below gives 295. Its
  // position stays put.
  EXPECT_EQ(window->employee_list->height(), 495);
  const QPoint list_place = window->employee_list->pos();
  window->resize(600, 300);
  EXPECT_EQ(window->employee_list->height(), 295);
  EXPECT_EQ(window->employee_list->pos(), list_place);

  window->close_button->click();
  // Closing only posts the deletion. Without this the pointer would still be set and the next
  // open() would meet the old window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(reloads, 1);
  open();
  // The title bar's close box takes this route instead of the button, and it too must reload the
  // sheet exactly once.
  window->close();  // the close box
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(reloads, 2);
}

TEST_F(AddHoursWindowTest, AllEmployeesOnANewDateGetRecordsLessTheExcluded) {
  for (const char* name : {"张三", "李四", "王五"}) sheet.add({.name = name, .date = kOtherDate});
  open();
  window->regular_hours_box->setText("8");
  struct Case {
    const char* excluded;
    QStringList added;
  };
  // Excluded names are separated by blanks. Excluding everybody leaves no one to add, which counts
  // as a failed addition and not as an empty success.
  const Case cases[] = {
      {"李四", {"张三", "王五"}},
      {"李四 王五", {"张三"}},
      {"张三 李四 王五", {}},
      {"", {"张三", "李四", "王五"}},
  };
  for (const Case& c : cases) {
    // Starts each case with no records on the date. Otherwise names added by the case before would
    // still be there and the hours would be summed onto them.
    ASSERT_TRUE(sheet.db.db_execute(
        "delete from " + bracketed_identifier(kSheet) + " where [日期] = ?", {kDate}));
    ModalResponder responder;
    confirm(responder);
    if (c.added.isEmpty())
      responder.answer_message(kButtonOk);  // nobody to add: the failure
    else
      acknowledge_added(responder);
    window->excluded_box->setText(c.excluded);
    window->add_button->click();
    EXPECT_EQ(names_on_date(), c.added) << c.excluded;
    const QStringList expected =
        c.added.isEmpty() ? QStringList({"添加失败！原因可能是数据填写错误。"}) : QStringList();
    EXPECT_EQ(responder.messages(), expected) << c.excluded;
  }
  // The last case added all three afresh, so the value is a single 8. The month column is filled
  // from the picked date.
  EXPECT_EQ(sheet.value("张三", "正班工时"), "8");
  EXPECT_EQ(sheet.value("张三", "月"), "5");
}

TEST_F(AddHoursWindowTest, EveryListedEmployeeIsUpdatedOrGivenARecord) {
  sheet.add({.name = "张三", .date = kDate, .regular = "1"});
  sheet.add({.name = "李四", .date = kOtherDate});
  open();
  // Added after the window has read its names, so 赵六 has a record on the date but no row in the
  // list.
  sheet.add({.name = "赵六", .date = kDate, .regular = "1"});  // not in the list
  window->regular_hours_box->setText("8");
  ModalResponder responder;

  confirm(responder);
  acknowledge_added(responder);
  window->add_button->click();
  EXPECT_EQ(sheet.value("张三", "正班工时"), "9");
  EXPECT_EQ(sheet.value("李四", "正班工时"), "8") << "a listed employee without a record gets one";
  EXPECT_EQ(sheet.value("赵六", "正班工时"), "1") << "an employee not listed is not touched";

  // 王五 matches no listed employee, so this exclusion removes nobody: 9 + 8 gives 17 and 8 + 8
  // gives 16.
  window->excluded_box->setText("王五");
  confirm(responder);
  acknowledge_added(responder);
  window->add_button->click();
  EXPECT_EQ(sheet.value("张三", "正班工时"), "17");
  EXPECT_EQ(sheet.value("李四", "正班工时"), "16");
  EXPECT_EQ(sheet.value("赵六", "正班工时"), "1");
  // Key order shows which records are new: 李四's was created by the first press, after the two that
  // were there.
  EXPECT_EQ(names_on_date(), QStringList({"张三", "赵六", "李四"}));
  EXPECT_TRUE(responder.messages().isEmpty());
}

TEST_F(AddHoursWindowTest, AddingSumsAndAppendsRangesWhileModifyingOverwrites) {
  sheet.add({.name = "张三", .date = kDate, .overtime_periods = "08:00-09:00"});
  sheet.add({.name = "李四", .date = kDate});
  open();
  ModalResponder responder;
  window->regular_hours_box->setText("8");
  window->overtime_periods_box->setPlainText("18:00-20:00");
  // Queues the answers for both presses ahead of time: confirmation, notice, confirmation, notice.
  for (int run = 0; run < 2; ++run) {
    confirm(responder);
    acknowledge_added(responder);
  }
  window->add_button->click();
  // The second press adds hours but no range. 张三 reaches 8 + 8 = 16 while the range text gains
  // neither a repeat nor a trailing semicolon. 李四 began with no ranges, so there is no leading one
  // either.
  window->overtime_periods_box->clear();
  window->add_button->click();
  EXPECT_EQ(sheet.value("张三", "正班工时"), "16");
  EXPECT_EQ(sheet.value("张三", "加班时间"), "08:00-09:00;18:00-20:00");
  EXPECT_EQ(sheet.value("李四", "加班时间"), "18:00-20:00");

  window->leave_periods_box->setPlainText("12:00-13:00");
  // No Enter is sent to the range box, so the duration stored is the 60 typed here and not the 1
  // hour the range would total.
  window->leave_box->setText("60");
  confirm(responder);
  acknowledge_added(responder);
  window->add_button->click();
  EXPECT_EQ(sheet.value("张三", "请假时间"), "12:00-13:00");
  EXPECT_EQ(sheet.value("张三", "请假时长"), "60");
  EXPECT_EQ(window->leave_periods_box->toPlainText(), "") << "emptied after each run";

  window->pieces_box->setText("3");
  confirm(responder);
  responder.answer_message(kButtonOk);
  // Three additions have brought 张三 to 24 regular hours, and modifying writes the box's 8 over
  // them. The leave box went back to 0 after the last run, so the stored 60 becomes 0 too.
  window->modify_button->click();
  EXPECT_EQ(sheet.value("张三", "正班工时"), "8");
  EXPECT_EQ(sheet.value("张三", "件数"), "3");
  EXPECT_EQ(sheet.value("张三", "请假时长"), "0");
  EXPECT_EQ(sheet.value("张三", "请假时间"), "") << "an empty box stores an empty text";
  EXPECT_EQ(sheet.value("张三", "加班时间"), "");
  EXPECT_EQ(responder.messages(), QStringList({"修改成功"}));
  // The confirmation is also among the shown windows, so the message boxes are filtered by kind
  // before the first is taken.
  EXPECT_EQ(responder.shown(ModalKind::message_box)[0].icon, kIconInformation);
  EXPECT_EQ(window->pieces_box->text(), "0");
  EXPECT_EQ(setting("jianshu"), "0");
  EXPECT_EQ(setting("qingjiaSC"), "0");
}

TEST_F(AddHoursWindowTest, ANamedEmployeeIsListedAfterAddingOnly) {
  sheet.add({.name = "张三", .date = kOtherDate});
  open();
  ModalResponder responder;
  window->named_radio->click();
  window->regular_hours_box->clear();
  window->pieces_box->setText("3");

  // The confirmation comes before the name is checked, so even a press with an empty name box uses
  // up one choice answer.
  confirm(responder);
  responder.answer_message(kButtonOk);
  window->add_button->click();
  EXPECT_EQ(responder.messages(), QStringList({"请输入要添加工时的员工姓名"}));
  EXPECT_EQ(responder.shown(ModalKind::message_box)[0].icon, kIconNone);
  EXPECT_EQ(window->pieces_box->text(), "3") << "the boxes keep their texts";

  window->named_employee_box->setText("孙七");
  confirm(responder);
  responder.answer_message(kButtonOk);
  // Modifying an employee who has no record on the date creates one, but the name is not added to
  // the list as an addition would.
  window->modify_button->click();
  EXPECT_EQ(sheet.value("孙七", "正班工时"), "0") << "an empty box gives 0 here";
  EXPECT_EQ(list_items(window->employee_list), QStringList({"张三"}));

  window->named_employee_box->setText("赵六");
  // The second addition of 赵六 finds the record made by the first, so there is still one record and
  // one new row in the list.
  for (int run = 0; run < 2; ++run) {
    confirm(responder);
    acknowledge_added(responder);
  }
  window->add_button->click();
  window->add_button->click();
  EXPECT_EQ(names_on_date(), QStringList({"孙七", "赵六"}));
  EXPECT_EQ(list_items(window->employee_list), QStringList({"张三", "赵六"}));
  EXPECT_EQ(responder.messages(), QStringList({"请输入要添加工时的员工姓名", "修改成功"}));
}

TEST_F(AddHoursWindowTest, SelectedEmployeesAreUpdatedOrGetANewRecord) {
  sheet.add({.name = "张三", .date = kDate, .regular = "1"});
  sheet.add({.name = "李四", .date = kDate, .regular = "1"});
  sheet.add({.name = "王五", .date = kOtherDate});
  open();
  ModalResponder responder;
  window->selected_radio->click();
  window->regular_hours_box->setText("2");
  // With no row selected the run fails after the confirmation, so a message box is answered here
  // and no added notice appears.
  confirm(responder);
  responder.answer_message(kButtonOk);
  window->add_button->click();
  EXPECT_EQ(responder.messages(), QStringList({"添加失败！原因可能是数据填写错误。"}))
      << "nothing selected";

  // 张三 has a record and goes from 1 to 3. 王五 has none on this date and gets a new one holding 2.
  // 李四 is not selected and keeps 1.
  select({"张三", "王五"});
  confirm(responder);
  acknowledge_added(responder);
  window->add_button->click();
  EXPECT_EQ(sheet.value("张三", "正班工时"), "3");
  EXPECT_EQ(sheet.value("李四", "正班工时"), "1");
  EXPECT_EQ(sheet.value("王五", "正班工时"), "2");
  // The notice of success is a choice box, so the failure from the first press is still the sole
  // message.
  EXPECT_EQ(responder.messages().size(), 1);
}

// The database finds "Tom" and "tom" with one condition: each record gets the hours once, and
// excluding one spelling excludes the employee.
TEST_F(AddHoursWindowTest, NamesThatDifferOnlyInCaseGetTheHoursOnce) {
  sheet.add({.name = "Tom", .date = kDate, .regular = "1"});
  sheet.add({.name = "tom", .date = kDate, .regular = "1"});
  sheet.add({.name = "李四", .date = kDate, .regular = "1"});
  open();
  ModalResponder responder;
  window->regular_hours_box->setText("8");
  // Reads the hours record by record, because looking up a value by name could not tell "Tom" from
  // "tom".
  auto regular_hours = [&] {
    QStringList out;
    for (const Stored& r : sheet.records()) out << QString::fromStdString(r.regular);
    return out;
  };

  // One spelling shuts out both records, so only 李四 moves, from 1 to 9.
  window->excluded_box->setText("tom");
  confirm(responder);
  acknowledge_added(responder);
  window->add_button->click();
  EXPECT_EQ(regular_hours(), QStringList({"1", "1", "9"}));

  window->selected_radio->click();
  // The list holds a single row for both spellings. Running once per spelling would give each
  // record 17; the expected result is 1 + 8 = 9.
  select({"Tom", "tom", "李四"});
  confirm(responder);
  acknowledge_added(responder);
  window->add_button->click();
  EXPECT_EQ(regular_hours(), QStringList({"9", "9", "17"}));

  window->named_radio->click();
  // A third spelling reaches both records and overwrites them with 8. The count stays at three, so
  // no "TOM" record is created.
  window->named_employee_box->setText("TOM");
  confirm(responder);
  responder.answer_message(kButtonOk);
  window->modify_button->click();
  EXPECT_EQ(regular_hours(), QStringList({"8", "8", "17"}));
  EXPECT_EQ(responder.messages(), QStringList({"修改成功"}));
}

TEST_F(AddHoursWindowTest, ANamedEmployeeUnderAnotherSpellingIsNotListedAgain) {
  sheet.add({.name = "Tom", .date = kOtherDate});
  open();
  ModalResponder responder;
  window->named_radio->click();
  window->named_employee_box->setText("TOM");
  confirm(responder);
  acknowledge_added(responder);
  window->add_button->click();
  // The new record keeps the spelling that was typed, while the list goes on showing the one it
  // had.
  EXPECT_EQ(names_on_date(), QStringList({"TOM"}));
  EXPECT_EQ(list_items(window->employee_list), QStringList({"Tom"}));
}

TEST_F(AddHoursWindowTest, AnEmptyBoxIsZeroAndABoxWithoutANumberIsNamedAndKept) {
  sheet.add({.name = "张三", .date = kOtherDate});
  sheet.add({.name = "李四", .date = kDate, .regular = "1"});
  open();
  ModalResponder responder;
  window->selected_radio->click();
  select({"张三"});
  window->regular_hours_box->setText("0");
  leave(window->regular_hours_box);  // leaves it empty, which counts as 0
  window->pieces_box->clear();
  window->leave_box->setText("5");
  window->leave_periods_box->setPlainText("12:00-13:00");
  confirm(responder);
  acknowledge_added(responder);
  window->add_button->click();
  EXPECT_TRUE(responder.messages().isEmpty());
  EXPECT_EQ(sheet.value("张三", "正班工时"), "0");
  EXPECT_EQ(sheet.value("张三", "件数"), "0");
  EXPECT_EQ(sheet.value("张三", "请假时长"), "5");
  EXPECT_EQ(window->pieces_box->text(), "0") << "cleared after a run that succeeded";
  EXPECT_EQ(window->leave_box->text(), "0");
  EXPECT_EQ(window->leave_periods_box->toPlainText(), "");

  select({"李四"});
  // A lone minus is accepted while typing, as the start of a negative number, but it is no number
  // when the run reads it.
  window->absence_box->setText("-");
  window->pieces_box->setText("4");
  window->leave_box->setText("2");
  window->leave_periods_box->setPlainText("08:00-09:00");
  confirm(responder);
  responder.answer_message(kButtonOk);
  window->modify_button->click();
  // The expected message is built from the window's own label, so it follows a changed caption.
  QString absence_label = window->findChild<QLabel*>(QStringLiteral("标签6"))->text();
  absence_label.chop(1);  // its colon
  EXPECT_EQ(responder.messages(), QStringList({"修改失败！原因可能是数据填写错误。\n“" +
                                               absence_label + "”中填写的不是数字。"}));
  EXPECT_EQ(responder.shown(ModalKind::message_box)[0].icon, kIconInformation);
  // One unreadable box stops the whole run, so the valid boxes are not written to the record
  // either.
  EXPECT_EQ(sheet.value("李四", "正班工时"), "1");
  EXPECT_EQ(names_on_date(), QStringList({"李四", "张三"}));
  // What was typed stays, to be corrected.
  EXPECT_EQ(window->absence_box->text(), "-");
  EXPECT_EQ(window->pieces_box->text(), "4");
  EXPECT_EQ(window->leave_box->text(), "2");
  EXPECT_EQ(window->leave_periods_box->toPlainText(), "08:00-09:00");
  // The box stored its 4 when the text was set. A failed run does not reset it to 0 as a
  // successful one does.
  EXPECT_EQ(setting("jianshu"), "4");
}

TEST_F(AddHoursWindowTest, NamesStoredWithBlanksAreListedAndReachedOnce) {
  // The name with a trailing blank is the one on the edited date. The others test a clean twin on
  // another date and a leading full-width blank.
  sheet.add({.name = "周杰 ", .date = kDate, .regular = "1"});
  sheet.add({.name = "周杰", .date = kOtherDate});
  sheet.add({.name = "\u3000李四", .date = kOtherDate});
  open();
  EXPECT_EQ(list_items(window->employee_list), QStringList({"周杰", "李四"}));
  ModalResponder responder;
  window->regular_hours_box->setText("2");
  confirm(responder);
  acknowledge_added(responder);
  window->add_button->click();
  // Of the four records, three were there before and one is new for 李四. A fifth would mean 周杰's
  // padded name was not recognised and got a second record.
  EXPECT_EQ(sheet.records().size(), 4u) << "周杰's record of the date takes the hours";
  EXPECT_EQ(sheet.records()[0].regular, "3");
  EXPECT_EQ(sheet.value("李四", "正班工时"), "2");

  window->named_radio->click();
  confirm(responder);
  acknowledge_added(responder);  // " 周杰　"
  confirm(responder);
  responder.answer_message(kButtonOk);  // "孙七\n助理", refused
  // The first name loses its blanks and adds 2 to the 3 already stored. The second has a line
  // break inside, which trimming cannot remove, so it is refused and nothing is stored.
  for (const QString& typed : {QStringLiteral(" 周杰\u3000"), QStringLiteral("孙七\n助理")}) {
    window->named_employee_box->setText(typed);
    window->add_button->click();
  }
  EXPECT_EQ(sheet.records()[0].regular, "5") << "the named box is taken without its blanks";
  EXPECT_EQ(sheet.records().size(), 4u);
  EXPECT_EQ(responder.messages(),
            QStringList({QString::fromStdString(std::string(kNameControlCharacterNotice))}));
  EXPECT_EQ(list_items(window->employee_list), QStringList({"周杰", "李四"}));
}

TEST_F(AddHoursWindowTest, TheConfirmationAndTheNoticeCanBeSwitchedOff) {
  sheet.add({.name = "张三", .date = kDate, .regular = "1"});
  open();
  window->regular_hours_box->setText("1");
  window->pieces_box->setText("2");
  ModalResponder responder;
  QStringList seen;
  // Cancelling ends the run at once: no hours are written and the pieces box is not reset.
  answer_choice(responder, 2, &seen);  // 取消
  window->add_button->click();
  EXPECT_EQ(sheet.value("张三", "正班工时"), "1");
  EXPECT_EQ(window->pieces_box->text(), "2") << "cancelled before anything ran";

  answer_choice(responder, 1, &seen);  // the confirmation
  answer_choice(responder, 3, &seen);  // "不再提醒" on the notice
  window->add_button->click();
  answer_choice(responder, 3, &seen);   // "不再提醒" on the confirmation also confirms
  responder.answer_message(kButtonOk);  // 修改成功
  window->modify_button->click();
  // Nothing is queued for this press, since the notice and the confirmation have both been
  // switched off by now.
  window->add_button->click();
  // Four boxes in all: the cancelled confirmation, the accepted one, the notice, and the question
  // before modifying. The last addition leaves no entry.
  EXPECT_EQ(seen, QStringList({"信息|确定添加吗？|不再提醒", "信息|确定添加吗？|不再提醒",
                               "信息|添加成功|不再提醒", "信息|确定修改吗？|不再提醒"}));
  // The first addition makes 1 + 1 = 2, modifying sets it back to 1, and the silent addition
  // brings it to 2 again.
  EXPECT_EQ(sheet.value("张三", "正班工时"), "2");
  EXPECT_EQ(responder.messages(), QStringList({"修改成功"}));
  EXPECT_EQ(AddHoursWindow::skip_confirmation, 1);
  EXPECT_EQ(AddHoursWindow::skip_added_notice, 1);

  // The answers outlive the window: a reopened one asks nothing either.
  close_window();
  open();
  window->regular_hours_box->setText("3");
  // Modifying still reports its success in a message box: the two switches do not cover that one.
  responder.answer_message(kButtonOk);  // 修改成功
  window->modify_button->click();
  window->add_button->click();
  EXPECT_EQ(seen.size(), 4);
  EXPECT_EQ(responder.messages(), QStringList({"修改成功", "修改成功"}));
}

}  // namespace
}  // namespace vn
