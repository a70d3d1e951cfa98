/*
 * Checks message boxes, input boxes, file dialogs and modal windows along two paths. With a
 * responder installed, a request is recorded and answered from what the test queued, and no one
 * has to press a button. The RealDialogs tests install none, so real dialogs open and a callback,
 * registered before the blocking call, reads and closes them. The responder and the handler for
 * unanswered modals are shared by the whole process, so each test puts back what it found. One
 * test calls from a worker thread to show that the work is done on the GUI thread.
 */
#include "platform/ui/modal.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <optional>
#include <thread>

#include "platform/ui/window.h"
#include "support/qt_app.h"

namespace vn {
namespace {

// Compares the whole caption, mnemonic included: "是(&Y)" finds the button and "是" does not.
// Returns null when no child button matches, so a caller that is not sure of the caption has to
// check.
QAbstractButton* button_captioned(QWidget* parent, const QString& caption) {
  for (auto* b : parent->findChildren<QAbstractButton*>())
    if (b->text() == caption) return b;
  return nullptr;
}

TEST(Responder, RecordsEveryMessageBoxAndAnswersInOrder) {
  ModalResponder responder;
  // Answers are used up in the order they are queued, one for each box, so these four must match
  // the four calls below in number and order.
  responder.answer_message(kButtonYes).answer_message(kButtonNo);
  responder.answer_message(kButtonOk).answer_message(kButtonOk);
  EXPECT_EQ(message_box(QStringLiteral("确定清空考勤表吗？"), QString(), kIconWarning, true),
            kButtonYes);
  EXPECT_EQ(message_box(QStringLiteral("确定清空考勤表吗？"), QString(), kIconWarning, true),
            kButtonNo);
  EXPECT_EQ(message_box(QStringLiteral("请输入新表名"), QStringLiteral("提示："), kIconInformation),
            kButtonOk);
  EXPECT_EQ(message_box(QStringLiteral("清空清空考勤表失败")), kButtonOk);

  const auto& shown = responder.shown();
  // Stops the test here if the count is wrong, because the indexes below would run past the end of
  // a shorter list.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].title, QStringLiteral("信息：")) << "default title";
  EXPECT_EQ(shown[0].icon, kIconWarning);
  EXPECT_TRUE(shown[0].yes_no);
  EXPECT_EQ(shown[0].buttons, (QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}));
  EXPECT_EQ(shown[2].title, QStringLiteral("提示："));
  EXPECT_EQ(shown[2].icon, kIconInformation);
  EXPECT_EQ(shown[2].buttons, QStringList{QStringLiteral("确定")});
  EXPECT_EQ(shown[3].icon, kIconNone);
  EXPECT_EQ(responder.messages(),
            (QStringList{QStringLiteral("确定清空考勤表吗？"), QStringLiteral("确定清空考勤表吗？"),
                         QStringLiteral("请输入新表名"), QStringLiteral("清空清空考勤表失败")}));
}

TEST(Responder, AnswersInputBoxesAndFileDialogs) {
  ModalResponder responder;
  // A cancel takes a place in the queue just as an answer does, so this line serves three input
  // boxes.
  responder.answer_input(QStringLiteral("12.5")).cancel_input().cancel_input();
  responder.answer_file(QStringLiteral("/tmp/表一")).answer_file(QStringLiteral("/tmp/a.mdb"));
  // An empty path stands for a cancelled file dialog, and the caller gets an empty string back.
  responder.answer_file(QString());

  QString out = QStringLiteral("unchanged");
  EXPECT_TRUE(
      input_box(QStringLiteral("输入要计算的值"), QString(), QString(), kInputDecimal, out));
  EXPECT_EQ(out, QStringLiteral("12.5"));
  // Reset so that a cancelled box that wrote to its result would be noticed.
  out = QStringLiteral("unchanged");
  EXPECT_FALSE(input_box(QStringLiteral("输入列标题："), QStringLiteral("标题"),
                         QStringLiteral("初始"), kInputText, out));
  EXPECT_EQ(out, QStringLiteral("unchanged")) << "Cancel stores nothing";
  EXPECT_FALSE(input_box(QStringLiteral("再问"), QString(), QString(), kInputText, out));

  EXPECT_EQ(run_file_dialog(FileDialogKind::save, QStringLiteral("保存"),
                            QStringLiteral("考勤表(*.kqb)|*.kqb"), QStringLiteral("kqb")),
            QStringLiteral("/tmp/表一.kqb"))
      << "the default extension is added to a name without one";
  // This name already has its extension, so nothing is added to it.
  EXPECT_EQ(run_file_dialog(FileDialogKind::open, QStringLiteral("打开考勤数据库"),
                            QStringLiteral("考勤数据库(*.mdb)|*.mdb"), QStringLiteral("mdb")),
            QStringLiteral("/tmp/a.mdb"));
  EXPECT_EQ(run_file_dialog(FileDialogKind::open, QStringLiteral("打开"),
                            QStringLiteral("考勤表(*.kqb)|*.kqb"), QString()),
            QString());

  // Passing a kind picks out the requests of that kind: six were recorded in all, three of them
  // input boxes.
  const auto inputs = responder.shown(ModalKind::input_box);
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0].text, QStringLiteral("输入要计算的值"));
  EXPECT_EQ(inputs[0].mode, kInputDecimal);
  EXPECT_EQ(inputs[1].title, QStringLiteral("标题"));
  EXPECT_EQ(inputs[1].initial, QStringLiteral("初始"));
  const auto files = responder.shown(ModalKind::file_dialog);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].file_kind, FileDialogKind::save);
  EXPECT_EQ(files[0].title, QStringLiteral("保存"));
  EXPECT_EQ(files[0].filter, QStringLiteral("考勤表(*.kqb)|*.kqb"));
  EXPECT_EQ(files[1].file_kind, FileDialogKind::open);
  EXPECT_EQ(files[1].default_extension, QStringLiteral("mdb"));
}

TEST(Responder, ResponderEndsWithItsLifetime) {
  {
    ModalResponder outer;
    {
      // The inner responder takes over while it lives, and its destructor brings the outer one
      // back. The outer one must therefore see the second message and not the first.
      ModalResponder inner;
      inner.answer_message(kButtonOk);
      message_box(QStringLiteral("里"));
      EXPECT_EQ(inner.messages(), QStringList{QStringLiteral("里")});
    }
    outer.answer_message(kButtonOk);
    message_box(QStringLiteral("外"));
    EXPECT_EQ(outer.messages(), QStringList{QStringLiteral("外")});
  }
  // set_modal_responder returns the responder it replaces, so an empty result shows that the outer
  // one took itself out as well.
  EXPECT_FALSE(set_modal_responder(nullptr)) << "no responder left installed";
}

TEST(Responder, RunModalDialogGoesThroughTheResponder) {
  ModalResponder responder;
  QDialog accepted_dialog;
  accepted_dialog.setWindowTitle(QStringLiteral("打印预览"));
  // The callback gets the dialog itself and works it as a user would; run_modal then returns the
  // result the dialog was given.
  responder.answer_window([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
  EXPECT_EQ(run_modal(&accepted_dialog), QDialog::Accepted);

  QDialog left_open;
  // This callback leaves the dialog alone. The call still comes back, with the dialog counted as
  // rejected.
  responder.answer_window([](QWidget*) {});
  EXPECT_EQ(run_modal(&left_open), QDialog::Rejected) << "a dialog left open is closed";
  ASSERT_EQ(responder.shown().size(), 2u);
  EXPECT_EQ(responder.shown()[0].title, QStringLiteral("打印预览"));
}

// Catches what the responder reports as unanswered for the lifetime of the object, in place
// of failing the test.
class UnansweredModals {
 public:
  // The handler holds a pointer to this object, so the object must stay where it was made.
  // Installing returns the handler that was there before, which is kept for the destructor.
  UnansweredModals()
      : previous_(set_unanswered_modal_handler(
            [this](const ModalRequest& r) { reported_ << describe_modal(r); })) {}
  // The body of the destructor runs before the members are destroyed, so the handler is gone
  // before the list it writes to.
  ~UnansweredModals() { set_unanswered_modal_handler(std::move(previous_)); }
  const QStringList& reported() const { return reported_; }

 private:
  // Declared before previous_, whose initialiser installs the handler, so the list is ready when a
  // first report arrives.
  QStringList reported_;
  UnansweredModalFn previous_;
};

// Shows one modal of every kind and returns the answers as text.
QStringList show_one_of_each() {
  // The order of the calls below is the order of kDeclined and of the expected reports, so a kind
  // added here needs an entry in both.
  QStringList answers;
  answers << QString::number(
      message_box(QStringLiteral("确定清空考勤表吗？"), QString(), kIconWarning, true));
  answers << QString::number(
      message_box_yes_no_cancel(QStringLiteral("是否保存？"), QStringLiteral("询问：")));
  answers << QString::number(message_box(QStringLiteral("导出成功")));
  // The result comes back through this variable, and a cancelled box is put down as "cancelled"
  // instead of its old content.
  QString out = QStringLiteral("unchanged");
  answers << (input_box(QStringLiteral("输入要计算的值"), QStringLiteral("计算"), QString(),
                        kInputDecimal, out)
                  ? out
                  : QStringLiteral("cancelled"));
  answers << run_file_dialog(FileDialogKind::save, QStringLiteral("保存"),
                             QStringLiteral("考勤表(*.kqb)|*.kqb"), QStringLiteral("kqb"));
  QDialog dialog;
  // The object name and the title are what the report uses to say which window it was.
  dialog.setObjectName(QStringLiteral("ChoiceBoxWindow"));
  dialog.setWindowTitle(QStringLiteral("信息"));
  answers << QString::number(run_modal(&dialog));
  return answers;
}

// What each kind gives when it is declined, in the order of show_one_of_each. A box with Yes, No
// and Cancel answers No, not Cancel, and a box with just OK can only answer OK.
const QStringList kDeclined = {QString::number(kButtonNo),
                               QString::number(kButtonNo),
                               QString::number(kButtonOk),
                               QStringLiteral("cancelled"),
                               QString(),
                               QString::number(QDialog::Rejected)};

TEST(Responder, AModalWithNoAnswerQueuedIsReportedByWhatItShowedThenDeclined) {
  // Made before the responder and so destroyed after it, which keeps the reports caught for as
  // long as the responder lives.
  UnansweredModals unanswered;
  ModalResponder responder;
  EXPECT_EQ(show_one_of_each(), kDeclined);
  // The report gives what would have been on the screen: the first box was called with an empty
  // title and is reported with the default one, and captions keep their mnemonics.
  EXPECT_EQ(unanswered.reported(),
            (QStringList{
                QStringLiteral(
                    "message box \"确定清空考勤表吗？\" titled \"信息：\" (buttons 是(&Y)/否(&N))"),
                QStringLiteral(
                    "message box \"是否保存？\" titled \"询问：\" (buttons 是(&Y)/否(&N)/取消)"),
                QStringLiteral("message box \"导出成功\" titled \"信息：\" (buttons 确定)"),
                QStringLiteral("input box \"输入要计算的值\" titled \"计算\""),
                QStringLiteral("save file dialog titled \"保存\" (filter \"考勤表(*.kqb)|*.kqb\")"),
                QStringLiteral("modal window \"ChoiceBoxWindow\" titled \"信息\""),
            }));
  EXPECT_EQ(responder.shown().size(), 6u) << "what was reported is recorded as shown too";
}

TEST(Responder, DecliningTheRestAnswersWhatIsLeftWithoutAReport) {
  UnansweredModals unanswered;
  ModalResponder responder;
  // The Yes is used by the first box; from the second on, nothing is queued and the modals are
  // declined without a word.
  responder.answer_message(kButtonYes).decline_the_rest();
  QStringList expected = kDeclined;
  expected[0] = QString::number(kButtonYes);
  EXPECT_EQ(show_one_of_each(), expected) << "a queued answer still comes first";
  EXPECT_EQ(unanswered.reported(), QStringList());
  // Declined modals are still recorded, so a test can look at them afterwards.
  EXPECT_EQ(responder.shown().size(), 6u);
}

TEST(GuiThread, ModalCallsFromAnotherThreadRunOnTheGuiThread) {
  struct UpdateWindow : Window<QWidget> {};
  std::vector<QThread*> answered_on;
  // A plain function is installed here instead of a ModalResponder, because the test has to note
  // the thread on which each request is answered.
  const ModalResponderFn previous = set_modal_responder([&](const ModalRequest& r) {
    answered_on.push_back(QThread::currentThread());
    // A request for a window carries that window. Closing it lets load_window return in the
    // worker; the other kinds are settled by the answer below.
    if (r.window) r.window->close();
    ModalAnswer answer;
    // One answer serves every request: the message box takes the button, the input box takes the
    // accepted flag and the text.
    answer.button = kButtonYes;
    answer.accepted = true;
    answer.text = QStringLiteral("7");
    return answer;
  });
  int button = -1;
  bool ok = false;
  QString out;
  std::optional<UpdateWindow*> loaded;
  QEventLoop loop;
  // The worker writes these variables and the GUI thread reads them after join, so the two never
  // touch them at once.
  std::thread worker([&] {
    button = message_box(QStringLiteral("解压失败"), QString(), kIconError, true);
    ok = input_box(QStringLiteral("值"), QString(), QString(), kInputInteger, out);
    loaded = load_window<UpdateWindow>(nullptr, true);
    // Queued, so that quit runs on the loop's own thread, after the three modal calls have come
    // back.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // The GUI thread has to process events while the worker waits for its modals. Joining first
  // would leave both threads waiting for each other.
  loop.exec();
  worker.join();
  set_modal_responder(previous);
  EXPECT_EQ(button, kButtonYes);
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, QStringLiteral("7"));
  // The expected value is an optional that holds a null pointer, which is not equal to the empty
  // optional that loaded started as.
  EXPECT_EQ(loaded, std::optional<UpdateWindow*>(nullptr)) << "returned once the window was gone";
  // Three requests were made, one for each call, and all were answered on the GUI thread.
  EXPECT_EQ(answered_on, std::vector<QThread*>(3, qApp->thread()));
}

TEST(RealDialogs, MessageBoxShowsItsIconTitleAndChineseButtons) {
  struct Case {
    int icon;
    QMessageBox::Icon qt_icon;
    bool yes_no;
    QString press;
    int expected;
  };
  // Boxes with two buttons are answered once with Yes and once with No, and finding the button by
  // its caption also proves the Chinese text on it.
  const std::vector<Case> cases = {
      {kIconNone, QMessageBox::NoIcon, false, QStringLiteral("确定"), kButtonOk},
      {kIconError, QMessageBox::Critical, false, QStringLiteral("确定"), kButtonOk},
      {kIconQuestion, QMessageBox::Question, true, QStringLiteral("是(&Y)"), kButtonYes},
      {kIconWarning, QMessageBox::Warning, true, QStringLiteral("否(&N)"), kButtonNo},
      {kIconInformation, QMessageBox::Information, false, QStringLiteral("确定"), kButtonOk},
  };
  for (const Case& c : cases) {
    QMessageBox::Icon seen_icon = QMessageBox::NoIcon;
    QString seen_title, seen_text;
    // Registered ahead of message_box, which does not return until the box is closed.
    test_support::when_modal_shown([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      seen_icon = box->icon();
      seen_title = box->windowTitle();
      seen_text = box->text();
      QAbstractButton* button = button_captioned(box, c.press);
      ASSERT_NE(button, nullptr) << c.press.toStdString();
      button->click();
    });
    // The empty title is replaced by the default one, which is checked below on the real window.
    EXPECT_EQ(message_box(QStringLiteral("添加失败"), QString(), c.icon, c.yes_no), c.expected);
    EXPECT_EQ(seen_icon, c.qt_icon) << c.icon;
    EXPECT_EQ(seen_title, QStringLiteral("信息："));
    EXPECT_EQ(seen_text, QStringLiteral("添加失败"));
  }
}

TEST(RealDialogs, AMessageBoxIsWideEnoughForItsWholeTitle) {
  const QString title = QStringLiteral("员工考勤数据库管理程序的提示信息：请仔细阅读");
  // Both texts are far shorter than the title, so a box sized by its text alone would cut the
  // title off.
  for (const QString& text : {QStringLiteral("好"), QStringLiteral("添加失败")}) {
    int width = 0, title_width = 0;
    test_support::when_modal_shown([&](QWidget* w) {
      // Takes the font Qt uses for window title bars, in bold, so the measured width is that of
      // the title as drawn and not of ordinary text.
      QFont font = QApplication::font("QMdiSubWindowTitleBar");
      font.setBold(true);
      title_width = QFontMetrics(font).horizontalAdvance(title);
      // Measured while the box is up, since it is gone once message_box returns.
      width = w->width();
      static_cast<QDialog*>(w)->accept();
    });
    message_box(text, title);
    // The title bar also holds the window's icon and its buttons.
    EXPECT_GE(width, title_width + 120) << text.toStdString();
  }
}

TEST(RealDialogs, ClosingAYesNoBoxAnswersNo) {
  // The box has no Cancel button, so Escape has to come out as one of the two answers, and that is
  // No.
  test_support::when_modal_shown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(message_box(QStringLiteral("确定吗？"), QString(), kIconWarning, true), kButtonNo);
}

TEST(RealDialogs, AYesNoCancelBoxAnswersItsThreeButtonsAndEscapeCancels) {
  // Here Escape gives Cancel, unlike in a box with just Yes and No. The empty optional marks the
  // row that presses Escape instead of a button.
  const std::pair<std::optional<QString>, int> cases[] = {
      {QStringLiteral("是(&Y)"), kButtonYes},
      {QStringLiteral("否(&N)"), kButtonNo},
      {QStringLiteral("取消"), kButtonCancel},
      {std::nullopt, kButtonCancel},  // Esc
  };
  for (const auto& [press, expected] : cases) {
    QString seen_title;
    int buttons = 0;
    // press is a structured binding, which a lambda cannot portably capture by reference before
    // C++20, so it is copied under its own name.
    test_support::when_modal_shown([&, press = press](QWidget* w) {
      seen_title = w->windowTitle();
      // Counts all the buttons in the window, so an extra one, such as an English button added by
      // Qt, would fail the check for three.
      buttons = static_cast<int>(w->findChildren<QAbstractButton*>().size());
      if (!press) {
        QTest::keyClick(w, Qt::Key_Escape);
        return;
      }
      QAbstractButton* button = button_captioned(w, *press);
      ASSERT_NE(button, nullptr) << press->toStdString();
      button->click();
    });
    EXPECT_EQ(message_box_yes_no_cancel(QStringLiteral("保存吗？"), QStringLiteral("询问：")),
              expected);
    EXPECT_EQ(seen_title, QStringLiteral("询问："));
    EXPECT_EQ(buttons, 3);
  }
}

TEST(RealDialogs, InputBoxModesLimitWhatCanBeTyped) {
  struct Case {
    int mode;
    QString typed;
    QString expected;
  };
  // A minus is kept wherever it is typed: "12ab-3.4" becomes "12-34" in integer mode. What comes
  // back is therefore filtered text and need not be a valid number.
  const std::vector<Case> cases = {
      {kInputText, QStringLiteral("ab 1.-x"), QStringLiteral("ab 1.-x")},
      {kInputInteger, QStringLiteral("12ab-3.4"), QStringLiteral("12-34")},
      {kInputDecimal, QStringLiteral("1a.5-x 2"), QStringLiteral("1.5-2")},
      {kInputPassword, QStringLiteral("秘密pw"), QStringLiteral("秘密pw")},
  };
  for (const Case& c : cases) {
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    test_support::when_modal_shown([&](QWidget* w) {
      auto* edit = w->findChild<QLineEdit*>(QStringLiteral("input_box_text"));
      ASSERT_NE(edit, nullptr);
      echo = edit->echoMode();
      // Removes the initial text, which would otherwise stand in front of what is typed.
      edit->clear();
      test_support::type_text(edit, c.typed);
      // Deletes the last character and types it again, which shows that Backspace gets past the
      // filter. Each row ends in a character its mode keeps, so the expected text stays the same.
      QTest::keyClick(edit, Qt::Key_Backspace);
      test_support::type_text(edit, c.typed.right(1));
      button_captioned(w, QStringLiteral("确定"))->click();
    });
    QString out;
    EXPECT_TRUE(
        input_box(QStringLiteral("输入："), QString(), QStringLiteral("初始"), c.mode, out));
    EXPECT_EQ(out, c.expected) << "mode " << c.mode;
    // Password mode must hide the typing, and the other three modes must not.
    EXPECT_EQ(echo == QLineEdit::Password, c.mode == kInputPassword);
  }
}

TEST(RealDialogs, InputBoxCancelStoresNothing) {
  QString prompt;
  test_support::when_modal_shown([&](QWidget* w) {
    // The text is copied out while the dialog is still open, then Cancel closes it.
    prompt = w->findChild<QLabel*>(QStringLiteral("input_box_prompt"))->text();
    button_captioned(w, QStringLiteral("取消"))->click();
  });
  // Holds a value of its own beforehand, so that a write by the cancelled box would show.
  QString out = QStringLiteral("keep");
  EXPECT_FALSE(input_box(QStringLiteral("输入列标题："), QString(), QString(), kInputText, out));
  EXPECT_EQ(out, QStringLiteral("keep"));
  EXPECT_EQ(prompt, QStringLiteral("输入列标题："));
}

TEST(RealDialogs, FileDialogUsesTheFilterAndDefaultExtension) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QStringList filters;
  QString title;
  test_support::when_modal_shown([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    title = dialog->windowTitle();
    // The name has no extension; the dialog is expected to add ".kqb" from the default extension
    // passed in below.
    dialog->selectFile(folder.filePath(QStringLiteral("一月")));
    // accept is protected in QFileDialog but public in QDialog, so the call goes through the base
    // class.
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(run_file_dialog(FileDialogKind::save, QStringLiteral("保存"),
                            QStringLiteral("考勤表(*.kqb)|*.kqb"), QStringLiteral("kqb")),
            folder.filePath(QStringLiteral("一月.kqb")));
  // The description already ends in its pattern, so the pattern after the bar is not added a
  // second time.
  EXPECT_EQ(filters, QStringList{QStringLiteral("考勤表(*.kqb)")});
  EXPECT_EQ(title, QStringLiteral("保存"));

  test_support::when_modal_shown([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(run_file_dialog(FileDialogKind::open, QStringLiteral("打开"),
                            QStringLiteral("考勤表(*.kqb)|*.kqb"), QStringLiteral("kqb")),
            QString());
}

TEST(RealDialogs, ASaveDialogAsksBeforeReplacingUnlessNothingIsReplaced) {
  const std::pair<ExistingFile, bool> cases[] = {{ExistingFile::confirm_replace, true},
                                                 {ExistingFile::never_replaced, false}};
  for (const auto& [existing, asks] : cases) {
    // Starts as the opposite of what is expected, so the check also fails if the callback is not
    // run.
    bool confirms = !asks;
    test_support::when_modal_shown([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      // Reads the dialog's option instead of trying to replace a file, so no file has to exist and
      // no second box opens.
      confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      static_cast<QDialog*>(dialog)->reject();
    });
    run_file_dialog(FileDialogKind::save, QString(), QStringLiteral("表格文件(*.xlsx)|*.xlsx"),
                    QStringLiteral("xlsx"), nullptr, existing);
    EXPECT_EQ(confirms, asks);
  }
}

TEST(FileFilter, PairsBecomeQtFilters) {
  // The input is a run of description and pattern pairs split by bars. "图片|*.png;*.jpg" becomes
  // "图片 (*.png *.jpg)": the semicolons turn into spaces and the patterns go in brackets, unless
  // the description already has them. Filters are joined with ";;". A description without a
  // pattern gives no filter at all.
  const std::vector<std::pair<QString, QString>> cases = {
      {QStringLiteral("考勤表(*.kqb)|*.kqb"), QStringLiteral("考勤表(*.kqb)")},
      {QStringLiteral("考勤数据库|*.mdb"), QStringLiteral("考勤数据库 (*.mdb)")},
      {QStringLiteral("图片|*.png;*.jpg|全部(*.*)|*.*"),
       QStringLiteral("图片 (*.png *.jpg);;全部(*.*)")},
      {QStringLiteral("只有描述"), QString()},
      {QString(), QString()},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(qt_file_filter(in), out) << in.toStdString();
}

}  // namespace
}  // namespace vn
