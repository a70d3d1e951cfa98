/*
 * Types, pastes and sets text in real edit boxes to check the number filters, the rewrite on
 * leaving a box and the limit in GBK bytes. Filters and limits act on what the user enters, while
 * text set from code goes in whole and still fires the change event. Tests of the rewrite need a
 * shown, active window, since it is triggered by the focus moving to another box. Pastes go
 * through the clipboard, which outlasts each box, so a test fills it before it pastes.
 */
#include "platform/ui/edit_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "support/qt_app.h"

namespace vn {
namespace {

// A shown window holding one box of each kind, so focus really moves between them.
struct BoxWindow {
  QWidget window;
  // The boxes are children of the window, which deletes them. The window is declared first because
  // members are built in order and these initialisers already use it.
  QLineEdit* box = new QLineEdit(&window);
  QLineEdit* other = new QLineEdit(&window);
  QPlainTextEdit* multi = new QPlainTextEdit(&window);
  BoxWindow() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    layout->addWidget(multi);
    window.show();
    window.activateWindow();
    // Focus moves for real in an active window, so the tests wait for that before they call
    // setFocus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

TEST(EditMode, TypingFilterKeepsOnlyNumberCharacters) {
  struct Case {
    EditMode mode;
    QString typed;
    QString expected;
  };
  // Characters are judged one by one: integer mode drops the point from "-1a2.3 " and joins what
  // is left into -123. Full-width digits are dropped when typed, though they are digits to
  // Unicode.
  const std::vector<Case> cases = {
      {EditMode::text, QStringLiteral("a1 .-b"), QStringLiteral("a1 .-b")},
      {EditMode::integer, QStringLiteral("-1a2.3 "), QStringLiteral("-123")},
      {EditMode::decimal, QStringLiteral("-1a2.3 e+"), QStringLiteral("-12.3")},
      {EditMode::double_number, QStringLiteral("7x.5,"), QStringLiteral("7.5")},
      {EditMode::decimal, QStringLiteral("１２"), QString()},
  };
  for (const Case& c : cases) {
    QLineEdit box;
    set_edit_mode(&box, c.mode);
    test_support::type_text(&box, c.typed);
    EXPECT_EQ(box.text(), c.expected) << c.typed.toStdString();
  }
}

TEST(EditMode, ControlKeysAndTextFromCodePass) {
  QLineEdit box;
  set_edit_mode(&box, EditMode::decimal);
  QSignalSpy changed(&box, &QLineEdit::textChanged);
  box.setText(QStringLiteral("abc"));
  EXPECT_EQ(box.text(), QStringLiteral("abc")) << "code sets any text";
  EXPECT_EQ(changed.count(), 1) << "and fires the change event as typing does";
  // setText leaves the cursor at the end, so Backspace turns "abc" into "ab", and Home with Delete
  // then leaves "b".
  QTest::keyClick(&box, Qt::Key_Backspace);
  QTest::keyClick(&box, Qt::Key_Home);
  QTest::keyClick(&box, Qt::Key_Delete);
  EXPECT_EQ(box.text(), QStringLiteral("b"));
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  test_support::type_text(&box, QStringLiteral("9"));
  EXPECT_EQ(box.text(), QStringLiteral("9")) << "Ctrl+A selected all";
}

TEST(EditMode, DoubleModeRewritesItsTextWhenLeft) {
  // The text is read as a number from its start and written back in its shortest form: "-0.50x"
  // gives -0.5. Zero and text with no number both give an empty box. Full-width digits, which
  // typing drops, are understood here.
  const std::vector<std::pair<QString, QString>> cases = {
      {QStringLiteral("20.50"), QStringLiteral("20.5")},
      {QStringLiteral("0"), QString()},
      {QStringLiteral("-"), QString()},
      {QStringLiteral("abc"), QString()},
      {QString(), QString()},
      {QStringLiteral("007"), QStringLiteral("7")},
      {QStringLiteral("1.23456789012345"), QStringLiteral("1.234567890123")},
      {QStringLiteral("-0.50x"), QStringLiteral("-0.5")},
      {QStringLiteral("１２.５"), QStringLiteral("12.5")},
  };
  BoxWindow w;
  set_edit_mode(w.box, EditMode::double_number);
  set_edit_mode(w.other, EditMode::decimal);
  QStringList stored;
  QObject::connect(w.box, &QLineEdit::textChanged, [&](const QString& t) { stored << t; });
  for (const auto& [before, after] : cases) {
    w.box->setFocus();
    w.box->setText(before);
    // Forgets the change that setText itself fired, so what is stored next comes from the rewrite
    // alone.
    stored.clear();
    w.other->setFocus();
    EXPECT_EQ(w.box->text(), after) << before.toStdString();
    // The empty text stays as it is, so no change is demanded for that row.
    if (before != after) {
      EXPECT_EQ(stored, QStringList{after}) << "the rewrite is a change";
    }
  }
  w.other->setText(QStringLiteral("20.50"));
  w.other->setFocus();
  w.box->setFocus();
  EXPECT_EQ(w.other->text(), QStringLiteral("20.50")) << "the decimal mode does not rewrite";
}

TEST(ByteLimit, CountsGbkBytesWhenTyping) {
  struct Case {
    int limit;
    QString typed;
    QString expected;
  };
  // A Chinese character takes two bytes and an ASCII one takes one. "a" and nine characters make
  // 19 of 20 bytes, and a tenth would make 21, so it is refused and one byte stays free.
  const std::vector<Case> cases = {
      {20, QStringLiteral("一二三四五六七八九十壹"), QStringLiteral("一二三四五六七八九十")},
      {20, QStringLiteral("a一二三四五六七八九十"), QStringLiteral("a一二三四五六七八九")},
      {20, QStringLiteral("ab一二三四五六七八九十"), QStringLiteral("ab一二三四五六七八九")},
      {12, QStringLiteral("1234567890123"), QStringLiteral("123456789012")},
      {3, QStringLiteral("一a二"), QStringLiteral("一a")},
  };
  for (const Case& c : cases) {
    QLineEdit box;
    set_byte_limit(&box, c.limit);
    test_support::type_text(&box, c.typed);
    EXPECT_EQ(box.text(), c.expected) << c.typed.toStdString();
  }
}

TEST(ByteLimit, PasteIsCutAtACharacterBoundaryAndCodeIsNotLimited) {
  // Ctrl+V is limited as it happens; a paste by other means once its change has been seen.
  const std::vector<std::function<void(QLineEdit*)>> pastes = {
      [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); },
      [](QLineEdit* box) {
        box->paste();
        // This paste is cut back after the fact, once the event loop runs, so the text is not
        // checked before then.
        QCoreApplication::processEvents();
      },
  };
  for (size_t i = 0; i < pastes.size(); ++i) {
    QLineEdit box;
    set_byte_limit(&box, 20);
    QStringList seen;
    QObject::connect(&box, &QLineEdit::textChanged, [&](const QString& t) { seen << t; });
    box.setText(QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("一二三四五六七八九十"));
    pastes[i](&box);
    EXPECT_EQ(box.text(), QStringLiteral("ab一二三四五六七八九")) << "paste " << i;
    EXPECT_EQ(seen.last(), box.text()) << "the last change event has the text that stays";
    EXPECT_EQ(box.cursorPosition(), box.text().size());

    // The box holds 2 + 9 * 2 = 20 bytes, so it is full. The paste goes in after the "a", and the
    // new text must be what goes; cutting the end off instead would push out the old text.
    box.setCursorPosition(1);
    pastes[i](&box);
    EXPECT_EQ(box.text(), QStringLiteral("ab一二三四五六七八九")) << "a full box takes nothing";
    EXPECT_EQ(seen.last(), box.text());
  }
}

TEST(ByteLimit, TextFromCodeIsNotLimitedButTypingStillIs) {
  QLineEdit box;
  set_byte_limit(&box, 20);
  const QString long_text = QStringLiteral("一二三四五六七八九十壹贰");
  box.setText(long_text);
  EXPECT_EQ(box.text(), long_text);
  // Twelve characters are 24 bytes and eleven are 22, still over 20. Shortening is allowed all the
  // same, but the x typed next is refused.
  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_EQ(box.text(), long_text.chopped(1)) << "an over-long text can still be shortened";
  test_support::type_text(&box, QStringLiteral("x"));
  EXPECT_EQ(box.text(), long_text.chopped(1));
}

TEST(ByteLimit, MultiLineBoxKeepsItsLimit) {
  QPlainTextEdit box;
  set_byte_limit(&box, 10);
  QSignalSpy changed(&box, &QPlainTextEdit::textChanged);
  box.setPlainText(QStringLiteral("12:30"));
  EXPECT_EQ(changed.count(), 1) << "text from code fires the change event";
  // setPlainText leaves the cursor at the start, where the typing would otherwise go in.
  box.moveCursor(QTextCursor::End);
  test_support::type_text(&box, QStringLiteral("-13:300"));
  EXPECT_EQ(box.toPlainText(), QStringLiteral("12:30-13:3"));

  box.clear();
  QApplication::clipboard()->setText(QStringLiteral("八点-九点半;十点"));
  QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
  // "八点-九点" takes 9 bytes and the next character would make 11. The cut falls there for good: the
  // one-byte semicolon further on would fit but is not pulled forward.
  EXPECT_EQ(box.toPlainText(), QStringLiteral("八点-九点"));

  box.clear();
  // The clipboard still holds the same text; this time it comes in without a key press.
  box.paste();
  QCoreApplication::processEvents();
  EXPECT_EQ(box.toPlainText(), QStringLiteral("八点-九点"));
}

}  // namespace
}  // namespace vn
