/*
 * Sends key, mouse and focus events to real controls and checks which handlers run and with which
 * codes. A key-down handler comes first and can swallow the key; what it lets through goes on to
 * the number filter and the box; a key-up handler acts on a release that has its press in the same
 * box. Redirecting a control makes another control's handler run in place of its own. The handlers
 * write to local vectors, so the order of calls can be compared as a whole.
 */
#include "platform/ui/control_events.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/edit_box.h"
#include "support/qt_app.h"

namespace vn {
namespace {

TEST(KeyCodes, QtKeysMapToTheCodesHandlersSee) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    int code;
  };
  // A letter has the code of its capital with or without Shift: A is 65, Shift+Z is 90. A keypad
  // digit differs from the one in the main row: 0 there is 48, keypad 7 is 96 + 7 = 103. Keypad
  // Enter gives the same 13 as Return.
  const std::vector<Case> cases = {
      {Qt::Key_Return, Qt::NoModifier, 13},      {Qt::Key_Enter, Qt::KeypadModifier, 13},
      {Qt::Key_Escape, Qt::NoModifier, 27},      {Qt::Key_Tab, Qt::NoModifier, 9},
      {Qt::Key_Backspace, Qt::NoModifier, 8},    {Qt::Key_Space, Qt::NoModifier, 32},
      {Qt::Key_A, Qt::NoModifier, 65},           {Qt::Key_Z, Qt::ShiftModifier, 90},
      {Qt::Key_0, Qt::NoModifier, 48},           {Qt::Key_7, Qt::KeypadModifier, 103},
      {Qt::Key_Left, Qt::NoModifier, 37},        {Qt::Key_Down, Qt::NoModifier, 40},
      {Qt::Key_Delete, Qt::NoModifier, 46},      {Qt::Key_F1, Qt::NoModifier, 112},
      {Qt::Key_F12, Qt::NoModifier, 123},        {Qt::Key_Minus, Qt::NoModifier, 189},
      {Qt::Key_Period, Qt::KeypadModifier, 110},
  };
  for (const Case& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
    EXPECT_EQ(key_code(event), c.code) << std::hex << c.key;
  }
  // The state is a sum of 1 for Shift, 2 for Ctrl and 4 for Alt, so Shift+Alt is 1 + 4 = 5. The
  // keypad flag adds nothing.
  EXPECT_EQ(shift_state(Qt::ShiftModifier | Qt::AltModifier), 5);
  EXPECT_EQ(shift_state(Qt::ControlModifier | Qt::KeypadModifier), 2);
}

TEST(KeyHandlers, KeyDownCanSwallowAKey) {
  QPlainTextEdit box;
  std::vector<int> downs;
  // Returning true swallows the key, so here 13 stops at the handler while the letters go on to
  // the box.
  set_key_down_handler(&box, [&](int code, int) {
    downs.push_back(code);
    return code == 13;
  });
  test_support::type_text(&box, QStringLiteral("ab"));
  QTest::keyClick(&box, Qt::Key_Return);
  QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(box.toPlainText(), QStringLiteral("ab")) << "a handled Enter never reaches the box";
  EXPECT_EQ(downs, (std::vector<int>{65, 66, 13, 13}));

  // A second handler takes the place of the first; if the first still ran, it would swallow this
  // Return and no line break would appear.
  set_key_down_handler(&box, [](int, int) { return false; });
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(box.toPlainText(), QStringLiteral("ab\n")) << "a key left alone reaches the box";
}

TEST(KeyHandlers, KeyDownRunsBeforeTheNumberFilter) {
  QLineEdit box;
  set_edit_mode(&box, EditMode::decimal);
  std::vector<int> downs;
  set_key_down_handler(&box, [&](int code, int) {
    downs.push_back(code);
    return false;
  });
  test_support::type_text(&box, QStringLiteral("x1"));
  EXPECT_EQ(box.text(), QStringLiteral("1"));
  // The handler sees the x (88) even though the filter then keeps it out of the text.
  EXPECT_EQ(downs, (std::vector<int>{88, 49}));
}

TEST(KeyHandlers, KeyUpSeesThirteenForEnterAndShiftState) {
  QLineEdit box;
  std::vector<std::pair<int, int>> ups;
  set_key_up_handler(&box, [&](int code, int shift) { ups.emplace_back(code, shift); });
  QTest::keyClick(&box, Qt::Key_Return);
  QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
  // The click presses Shift, presses B, releases B, then releases Shift. B's release therefore
  // carries state 1, and Shift's own release follows as code 16 with state 0.
  QTest::keyClick(&box, Qt::Key_B, Qt::ShiftModifier);
  QTest::keyEvent(QTest::Press, &box, Qt::Key_A, Qt::NoModifier);
  // The last argument marks the release as an auto-repeat, as sent while a key is held down. It
  // must neither count as a key-up nor use up the press, or the real release after it would be
  // lost.
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(&box, &repeat);
  QTest::keyEvent(QTest::Release, &box, Qt::Key_A, Qt::NoModifier);
  EXPECT_EQ(ups, (std::vector<std::pair<int, int>>{{13, 0}, {13, 0}, {66, 1}, {16, 0}, {65, 0}}))
      << "auto-repeat releases are not key-ups";
}

// The Enter that closes a message box is pressed there and released in the box below it.
TEST(KeyHandlers, AKeyUpActsOnlyAfterItsOwnKeyDownInTheSameBox) {
  QLineEdit box, other;
  std::vector<int> ups;
  set_key_up_handler(&box, [&](int code, int) { ups.push_back(code); });
  QTest::keyEvent(QTest::Release, &box, Qt::Key_Return);
  // The press goes to the other box and the release to this one, as when a dialog closes on Enter.
  QTest::keyEvent(QTest::Press, &other, Qt::Key_Return);
  QTest::keyEvent(QTest::Release, &box, Qt::Key_Return);
  EXPECT_TRUE(ups.empty()) << "a release without its press in this box";

  QTest::keyEvent(QTest::Press, &box, Qt::Key_Return);
  QTest::keyEvent(QTest::Release, &box, Qt::Key_Return);
  // The release before this one used up the press, so this one has nothing to pair with.
  QTest::keyEvent(QTest::Release, &box, Qt::Key_Return);
  EXPECT_EQ(ups, std::vector<int>{13}) << "one press, one key-up";

  QTest::keyEvent(QTest::Press, &box, Qt::Key_Return);
  // Losing the focus forgets the pending press, so the release that follows is ignored although it
  // comes to the same box.
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(&box, &away);
  QTest::keyEvent(QTest::Release, &box, Qt::Key_Return);
  EXPECT_EQ(ups, std::vector<int>{13}) << "a press that lost the focus to another window";
}

TEST(RedirectEvents, EnterInSeveralBoxesRunsOneBoxsHandler) {
  QLineEdit name, hours, overtime, pieces;
  std::vector<int> enters;
  set_key_up_handler(&name, [&](int code, int) {
    if (code == 13) enters.push_back(1);
  });
  // 99 marks this box's own handler and would show up in the list if that still ran after the
  // redirect.
  set_key_up_handler(&pieces, [&](int, int) { enters.push_back(99); });
  redirect_events(&hours, &name);
  redirect_events(&overtime, &name);
  for (QLineEdit* box : {&name, &hours, &overtime}) QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(enters, (std::vector<int>{1, 1, 1}));

  redirect_events(&pieces, &name);
  QTest::keyClick(&pieces, Qt::Key_Return);
  EXPECT_EQ(enters.back(), 1) << "a redirected control's own handler no longer runs";
  // The digit also reaches the redirected key-up handler, which ignores it because its code is not
  // 13.
  test_support::type_text(&hours, QStringLiteral("8"));
  EXPECT_EQ(hours.text(), QStringLiteral("8")) << "the box itself still takes its typing";
}

TEST(RedirectEvents, ButtonsShareOneClickHandlerThatKnowsTheSender) {
  QPushButton button_1(QStringLiteral("确定(&Y)")), button_2(QStringLiteral("取消(&N)")),
      button_3(QStringLiteral("重试(&C)"));
  button_2.setProperty("tag", 2);
  button_3.setProperty("tag", 3);
  std::vector<QWidget*> senders;
  // The handler is set on one button, but its argument is the button that was clicked, which is
  // how one handler can tell three buttons apart.
  set_click_handler(&button_1, [&](QWidget* sender) { senders.push_back(sender); });
  redirect_events(&button_2, &button_1);
  redirect_events(&button_3, &button_1);
  QTest::mouseClick(&button_3, Qt::LeftButton);
  button_2.click();
  QTest::mouseClick(&button_1, Qt::LeftButton);
  EXPECT_EQ(senders, (std::vector<QWidget*>{&button_3, &button_2, &button_1}));

  QCheckBox bold(QStringLiteral("粗体")), italic(QStringLiteral("斜体"));
  // mouseClick hits the middle of the widget, and a check box reacts on its mark and label alone,
  // so it is shrunk until the middle falls on them.
  italic.resize(italic.sizeHint());
  int style_clicks = 0;
  set_click_handler(&bold, [&](QWidget*) { ++style_clicks; });
  redirect_events(&italic, &bold);
  QTest::mouseClick(&italic, Qt::LeftButton);
  // The click had checked the box, so this is a real change of state, and still the count stays at
  // 1.
  italic.setChecked(false);
  EXPECT_EQ(style_clicks, 1) << "a click runs the handler; setChecked from code does not";
  EXPECT_FALSE(italic.isChecked());
}

}  // namespace
}  // namespace vn
