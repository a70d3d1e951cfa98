// The application object and small helpers the window-layer tests share.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <functional>

namespace vn::test_support {

// Deletes the windows that closed (Qt deletes them later otherwise).
inline void flush_closed_windows() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs fn with the modal widget once the event loop shows it.
inline void when_modal_shown(std::function<void(QWidget*)> fn) {
  QTimer::singleShot(0, qApp, [fn = std::move(fn)] { fn(QApplication::activeModalWidget()); });
}

// Types text key by key, Chinese characters included (QTest::keyClicks takes Latin-1 only).
inline void type_text(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.toUpper().unicode();
    const auto key = u < 0x80 && QChar(u).isLetterOrNumber() ? Qt::Key(u) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
  }
}

}  // namespace vn::test_support
