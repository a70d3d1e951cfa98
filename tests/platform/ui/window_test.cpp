/*
 * Opens real Qt windows through load_window and checks their life from the created handler to the
 * destroyed handler, along with their placement and their answer to the Enter keys. The window
 * kinds defined here record handler calls or button presses, or fix a size, and the tests compare
 * those records and positions with what they expect. A closed window stops being open at once, but
 * its object lives on until flush_closed_windows runs or a modal load returns. The probe logs are
 * static and outlast both window and test, so a test resets them before counting.
 */
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "platform/ui/modal.h"
#include "support/qt_app.h"

namespace vn {
namespace {

struct Lifecycle {
  int created = 0;
  int destroyed = 0;
  // Starts true so that the check for false also fails when the created handler never ran.
  bool visible_when_created = true;
};

// A window kind that reports its handlers; Base picks the Qt window class.
template <class Base, int Tag>
class ProbeWindow : public Window<Base> {
 public:
  // Each combination of Base and Tag gets its own static log. It lives outside the window, so the
  // destroyed count can still be read once the object is gone.
  static Lifecycle& log() {
    static Lifecycle l;
    return l;
  }
  static void reset() { log() = Lifecycle{}; }

  ProbeWindow() {
    this->setObjectName(QStringLiteral("ProbeWindow"));
    this->setWindowTitle(QStringLiteral("探针"));
    this->resize(300, 200);
  }
  std::function<void(ProbeWindow*)> on_created_extra;

 protected:
  // Visibility is sampled before the optional close, so the log shows the state in which
  // load_window called the handler.
  void on_window_created() override {
    ++log().created;
    log().visible_when_created = this->isVisible();
    if (close_when_created) this->close();
  }
  void on_window_destroyed() override { ++log().destroyed; }

 public:
  // Static because the window is built inside load_window, and a test has no pointer to it before
  // the created handler runs. It stays set until a test clears it.
  static inline bool close_when_created = false;
};

using DialogKind = ProbeWindow<QDialog, 1>;
using WidgetKind = ProbeWindow<QWidget, 2>;
using MainKind = ProbeWindow<QMainWindow, 3>;

// Asks for the designed placement, so a position written with set_next_position applies to it. The
// size 459 by 64 is repeated in the expected positions of the screen edge test.
class DesignedWindow : public Window<QWidget> {
 public:
  DesignedWindow() { resize(459, 64); }
  WindowPlacement placement() const override { return WindowPlacement::designed; }
};

// Keeps the default placement, which is expected to centre the window and ignore a written
// position.
class CentredWindow : public Window<QWidget> {
 public:
  CentredWindow() { resize(200, 100); }
};

// Has to be larger than the available area in both directions, or the check that it is shrunk to
// that area fails.
class LargeWindow : public Window<QWidget> {
 public:
  LargeWindow() { resize(2500, 1500); }
};

// A window of each base class with one button that counts its presses.
template <class Base>
class ButtonWindow : public Window<Base> {
 public:
  // The buttons are children of the window and are deleted with it, which also ends the
  // connections whose lambdas capture this.
  ButtonWindow() {
    button = new QPushButton(QStringLiteral("确定"), this);
    other = new QPushButton(QStringLiteral("取消"), this);
    other->move(0, 40);
    QObject::connect(button, &QPushButton::clicked, [this] { ++presses; });
    QObject::connect(other, &QPushButton::clicked, [this] { ++other_presses; });
  }
  QPushButton* button;
  QPushButton* other;
  int presses = 0;
  int other_presses = 0;
};

// Loads the same kind three times: fresh, while hidden, and after a close. The created count goes
// 1, 1, 2 and the destroyed count ends at 2, since the log is reset only at the start.
template <class Kind>
void check_one_instance() {
  Kind::reset();
  QWidget owner;
  owner.show();
  Kind* first = load_window<Kind>(&owner, false);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  // In Qt a widget with a parent is embedded in it unless it carries a window flag, so a plain
  // QWidget kind could fail here.
  EXPECT_TRUE(first->isWindow()) << "an owned window stays a window of its own";
  EXPECT_EQ(first->parentWidget(), &owner);
  EXPECT_EQ(Kind::log().created, 1);
  EXPECT_FALSE(Kind::log().visible_when_created) << "created handler runs before showing";

  // Hiding is not closing: the window stays live, so the next load must show this one again and
  // not build another.
  first->hide();
  Kind* second = load_window<Kind>(&owner, false);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(first->isVisible()) << "loading an open window brings it back to the front";
  EXPECT_EQ(Kind::log().created, 1);
  EXPECT_EQ(live_window<Kind>(), first);

  // After the flush first points to a deleted window and must not be used again.
  first->close();
  test_support::flush_closed_windows();
  EXPECT_EQ(Kind::log().destroyed, 1);
  EXPECT_EQ(live_window<Kind>(), nullptr);

  Kind* third = load_window<Kind>(nullptr, false);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(Kind::log().created, 2) << "a fresh window runs its created handler again";
  third->close();
  test_support::flush_closed_windows();
  EXPECT_EQ(Kind::log().destroyed, 2);
}

TEST(LoadWindow, OneLiveInstancePerKindForEachWindowClass) {
  check_one_instance<DialogKind>();
  check_one_instance<WidgetKind>();
  check_one_instance<MainKind>();
}

TEST(LoadWindow, AClosedWindowAwaitingDeletionIsNoLongerOpen) {
  WidgetKind::reset();
  WidgetKind* first = load_window<WidgetKind>(nullptr, false);
  first->close();
  EXPECT_EQ(live_window<WidgetKind>(), nullptr);
  // Loaded before the flush, while the first object still exists, so the two addresses are sure to
  // differ if a new window was made.
  WidgetKind* second = load_window<WidgetKind>(nullptr, false);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(WidgetKind::log().created, 2);
  second->close();
  test_support::flush_closed_windows();
  EXPECT_EQ(WidgetKind::log().destroyed, 2);
}

// The click handler goes on using the window and its button after close(). Deleting the window
// inside close() or live_window() would leave the handler reading freed memory, so deletion has to
// wait for the flush.
TEST(LoadWindow, AWindowAskingForItselfAfterClosingInItsOwnHandlerSurvivesTheHandler) {
  struct SelfClosing : Window<QWidget> {
    QPushButton* close_button = new QPushButton(QStringLiteral("关闭"), this);
    bool still_open = true;
    std::string* trace = nullptr;
    SelfClosing() {
      connect(close_button, &QPushButton::clicked, this, [this] {
        close();
        still_open = live_window<SelfClosing>() != nullptr;
        trace->append(close_button->text().toStdString());
      });
    }
  };
  std::string trace;
  SelfClosing* w = load_window<SelfClosing>(nullptr, false);
  // Set before the click, because the handler writes through this pointer.
  w->trace = &trace;
  QTest::mouseClick(w->close_button, Qt::LeftButton);
  EXPECT_EQ(trace, "关闭") << "the handler ran to its end on a live window";
  EXPECT_FALSE(w->still_open);
  test_support::flush_closed_windows();
}

// accept() and reject() end in done(), while close() comes in through a close event. Expecting
// exactly 1 catches a path that misses the handler as well as one that runs it twice.
TEST(LoadWindow, EveryWayOfClosingADialogRunsTheDestroyedHandlerOnce) {
  const std::vector<std::function<void(QDialog*)>> closers = {
      [](QDialog* d) { d->close(); },
      [](QDialog* d) { d->reject(); },
      [](QDialog* d) { d->accept(); },
      [](QDialog* d) { d->done(7); },
  };
  for (size_t i = 0; i < closers.size(); ++i) {
    DialogKind::reset();
    DialogKind* w = load_window<DialogKind>(nullptr, false);
    closers[i](w);
    test_support::flush_closed_windows();
    EXPECT_EQ(DialogKind::log().destroyed, 1) << "closer " << i;
    EXPECT_EQ(live_window<DialogKind>(), nullptr) << "closer " << i;
  }
}

TEST(LoadWindow, ClosingAnOwnerDestroysItsOwnedWindowsWithTheirHandlersFirst) {
  std::vector<std::string> order;
  struct Owner : Window<QWidget> {
    std::vector<std::string>* order;
    void on_window_destroyed() override { order->push_back("owner"); }
  };
  struct Owned : Window<QDialog> {
    std::vector<std::string>* order;
    void on_window_destroyed() override { order->push_back("owned"); }
  };
  Owner* owner = load_window<Owner>(nullptr, false);
  // The handlers write through these pointers, so both are set before the owner is closed.
  owner->order = &order;
  Owned* owned = load_window<Owned>(owner, false);
  owned->order = &order;
  // Only the owner is closed; the owned dialog has to go down with it, and its handler has to run
  // while the owner's has not yet.
  owner->close();
  test_support::flush_closed_windows();
  EXPECT_EQ(order, (std::vector<std::string>{"owned", "owner"}));
  EXPECT_EQ(live_window<Owned>(), nullptr);
}

TEST(LoadWindow, ModalLoadReturnsAfterTheWindowIsGone) {
  // The second pass leaves the window open in the responder; the load must still destroy it and
  // return.
  for (bool responder_closes : {true, false}) {
    DialogKind::reset();
    ModalResponder responder;
    bool driven = false;
    responder.answer_window([&](QWidget* w) {
      driven = true;
      EXPECT_TRUE(w->isVisible());
      EXPECT_TRUE(w->isModal());
      EXPECT_EQ(live_window<DialogKind>(), w);
      if (responder_closes) w->close();
    });
    EXPECT_EQ(load_window<DialogKind>(nullptr, true), nullptr);
    // Without this check a responder that was never called would silently skip the expectations
    // inside it.
    EXPECT_TRUE(driven);
    EXPECT_EQ(DialogKind::log().created, 1);
    EXPECT_EQ(DialogKind::log().destroyed, 1) << "destroyed before the modal load returns";
    EXPECT_EQ(live_window<DialogKind>(), nullptr);
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_EQ(responder.shown()[0].kind, ModalKind::window);
    EXPECT_EQ(responder.shown()[0].title, QStringLiteral("探针"));
    EXPECT_EQ(responder.shown()[0].object_name, QStringLiteral("ProbeWindow"));
  }
}

TEST(LoadWindow, ModalWindowWithoutResponderBlocksUntilClosed) {
  WidgetKind::reset();
  QWidget owner;
  owner.show();
  QWidget* seen = nullptr;
  // Registered before the load, because that call blocks until this callback closes the window.
  test_support::when_modal_shown([&](QWidget* modal) {
    seen = modal;
    EXPECT_EQ(modal, live_window<WidgetKind>());
    EXPECT_EQ(modal->parentWidget(), &owner);
    modal->close();
  });
  EXPECT_EQ(load_window<WidgetKind>(&owner, true), nullptr);
  // By now seen points to a destroyed widget, so it is only compared with null.
  EXPECT_NE(seen, nullptr) << "the window was the application's modal window";
  EXPECT_EQ(WidgetKind::log().destroyed, 1);
}

TEST(LoadWindow, AWindowClosedByItsCreatedHandlerIsNeverShown) {
  for (bool modal : {false, true}) {
    WidgetKind::reset();
    WidgetKind::close_when_created = true;
    ModalResponder responder;
    EXPECT_EQ(load_window<WidgetKind>(nullptr, modal), nullptr);
    // Lowered right after the load, or later windows of this kind would close themselves too.
    WidgetKind::close_when_created = false;
    // No flush comes before this, so the load itself must have destroyed the window.
    EXPECT_EQ(WidgetKind::log().destroyed, 1);
    EXPECT_TRUE(responder.shown().empty()) << "nothing was shown";
    EXPECT_EQ(live_window<WidgetKind>(), nullptr);
  }
}

TEST(LoadWindow, APositionWrittenBeforeLoadingHoldsOnlyAtTheDesignedPosition) {
  // No window of this kind is open yet, so the position is kept for the next load.
  set_next_position<DesignedWindow>(282, 698);
  DesignedWindow* designed = load_window<DesignedWindow>(nullptr, false);
  EXPECT_EQ(designed->pos(), QPoint(282, 698));
  set_next_position<DesignedWindow>(10, 20);
  EXPECT_EQ(designed->pos(), QPoint(10, 20)) << "an open window moves at once";
  designed->close();

  set_next_position<CentredWindow>(5, 5);
  CentredWindow* centred = load_window<CentredWindow>(nullptr, false);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // In an area of 800 by 600 at the origin this gives (300, 250).
  EXPECT_EQ(centred->pos(),
            QPoint(area.x() + (area.width() - 200) / 2, area.y() + (area.height() - 100) / 2));
  centred->close();
  test_support::flush_closed_windows();

  DesignedWindow* again = load_window<DesignedWindow>(nullptr, false);
  EXPECT_NE(again->pos(), QPoint(282, 698)) << "a written position serves one load";
  again->close();
  test_support::flush_closed_windows();
}

TEST(LoadWindow, AWindowNeverOpensBeyondTheScreensAvailableArea) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    QPoint written;
    QPoint placed;
  };
  // QRect::right() is the last column inside, hence the + 1: with right() at 1919 the window goes
  // to x = 1920 - 459 = 1461. The cases cover both far edges, both near edges, the bottom alone
  // with x kept, and a position that already fits.
  const Case cases[] = {
      {{area.right() - 100, area.bottom() - 10}, {area.right() + 1 - 459, area.bottom() + 1 - 64}},
      {{-50, -20}, area.topLeft()},
      {{300, area.bottom() - 30}, {300, area.bottom() + 1 - 64}},
      {{300, 200}, {300, 200}},
  };
  for (const Case& c : cases) {
    set_next_position<DesignedWindow>(c.written.x(), c.written.y());
    DesignedWindow* window = load_window<DesignedWindow>(nullptr, false);
    EXPECT_EQ(window->pos(), c.placed) << "placed before it is shown";
    EXPECT_EQ(window->size(), QSize(459, 64));
    // Shown and framed, the frame too lies within the area.
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(window->frameGeometry())) << window->x() << "," << window->y();
    // An open window moved past the edge stays within it as well.
    set_next_position<DesignedWindow>(area.right() + 500, area.bottom() + 500);
    EXPECT_EQ(window->frameGeometry().bottomRight(), area.bottomRight());
    window->close();
    test_support::flush_closed_windows();
  }

  LargeWindow* large = load_window<LargeWindow>(nullptr, false);
  QApplication::processEvents();
  EXPECT_EQ(large->frameGeometry(), area) << "shrunk to the area, frame included";
  large->close();
  test_support::flush_closed_windows();
}

template <class Base>
void check_enter_presses_the_focused_button() {
  using Kind = ButtonWindow<Base>;
  SCOPED_TRACE(Base::staticMetaObject.className());
  Kind* window = load_window<Kind>(nullptr, false);
  ASSERT_NE(window, nullptr);
  // hasFocus() holds only inside the active window, so the window is activated before a button
  // takes the focus.
  QApplication::setActiveWindow(window);
  window->button->setFocus();
  ASSERT_TRUE(window->button->hasFocus());
  // Return and keypad Enter are separate keys in Qt. Buttons in a QDialog already answer them
  // through autoDefault, so the exact count of 2 also shows that a dialog does not press twice.
  QTest::keyClick(window->button, Qt::Key_Return);
  QTest::keyClick(window->button, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(window->presses, 2);
  EXPECT_EQ(window->other_presses, 0);
  window->other->setFocus();
  QTest::keyClick(window->other, Qt::Key_Return);
  EXPECT_EQ(window->presses, 2) << "only the focused button";
  EXPECT_EQ(window->other_presses, 1);
  QTest::keyClick(window->other, Qt::Key_Space);
  EXPECT_EQ(window->other_presses, 2) << "Space as before";
  window->other->setEnabled(false);
  QTest::keyClick(window->other, Qt::Key_Return);
  EXPECT_EQ(window->other_presses, 2) << "a disabled button is not pressed";
  window->close();
  test_support::flush_closed_windows();
}

TEST(LoadWindow, EnterPressesTheFocusedButtonInEveryKindOfWindow) {
  check_enter_presses_the_focused_button<QWidget>();
  check_enter_presses_the_focused_button<QDialog>();
  check_enter_presses_the_focused_button<QMainWindow>();
}

}  // namespace
}  // namespace vn
