/*
 * Routes key presses, key releases and button clicks of a widget to handlers stored in a hub
 * attached to that widget. The setters reach the hub through ControlHub::of, which makes it on
 * first use; its event filter then calls the handlers with the numbers from key_code and
 * shift_state. After redirect_events the handlers come from the other widget's hub, while the
 * pressed keys stay with the widget that got the event.
 */
#include "platform/ui/control_events.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QVariant>

#include "platform/ui/control_hub.h"

namespace vn {
namespace detail {
namespace {

constexpr char kHubProperty[] = "vn_control_hub";

}  // namespace

// The hub is a child of the control and so is deleted with it. Handlers are looked up at click
// time, so later changes take effect.
ControlHub::ControlHub(QWidget* control) : QObject(control), control_(control) {
  control->installEventFilter(this);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    connect(button, &QAbstractButton::clicked, this, [this] {
      ControlHub* h = handlers();
      if (h->clicked) h->clicked(control_);
    });
  }
}

ControlHub* ControlHub::of(QWidget* control) {
  // The cast back relies on this property holding nothing but a ControlHub.
  if (auto* hub = qvariant_cast<QObject*>(control->property(kHubProperty)))
    return static_cast<ControlHub*>(hub);
  auto* hub = new ControlHub(control);
  control->setProperty(kHubProperty, QVariant::fromValue(static_cast<QObject*>(hub)));
  return hub;
}

// Follows one step only: with A redirected to B and B to C, events of A run B's handlers.
ControlHub* ControlHub::handlers() { return target ? of(target) : this; }

bool ControlHub::eventFilter(QObject* watched, QEvent* event) {
  if (watched != control_) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      // Recorded before the handler runs, so a press that key_down consumes still gets its key_up.
      pressed.insert(key.key());
      ControlHub* h = handlers();
      if (h->key_down && h->key_down(key_code(key), shift_state(key.modifiers()))) return true;
      return typing_refused(*this, key);
    }
    case QEvent::KeyRelease: {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      // Auto-repeat releases are skipped, so a held key gives one key_up; a key pressed before
      // focus arrived gives none.
      if (key.isAutoRepeat() || !pressed.remove(key.key())) return false;
      ControlHub* h = handlers();
      if (h->key_up) h->key_up(key_code(key), shift_state(key.modifiers()));
      return false;
    }
    case QEvent::FocusOut:
      // The release of a key still held will go to another widget, so it must not stay recorded
      // here.
      pressed.clear();
      if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) leaving_box(*this);
      return false;
    default:
      return false;
  }
}

}  // namespace detail

int key_code(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = event.modifiers() & Qt::KeypadModifier;
  // Qt's digit and letter keys equal their ASCII codes: 5 gives 53, but 96 + 5 = 101 on the
  // keypad.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 9;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Asterisk:
      return keypad ? 106 : 56;
    case Qt::Key_Plus:
      return keypad ? 107 : 187;
    case Qt::Key_Minus:
      return keypad ? 109 : 189;
    case Qt::Key_Period:
      return keypad ? 110 : 190;
    case Qt::Key_Slash:
      return keypad ? 111 : 191;
    case Qt::Key_Comma:
      return 188;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
      return 186;
    default:
      return 0;
  }
}

// One bit per modifier, so Shift with Alt gives 1 + 4 = 5.
int shift_state(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
         (modifiers & Qt::AltModifier ? 4 : 0);
}

void set_key_down_handler(QWidget* control, KeyDownHandler handler) {
  detail::ControlHub::of(control)->key_down = std::move(handler);
}

void set_key_up_handler(QWidget* control, KeyUpHandler handler) {
  detail::ControlHub::of(control)->key_up = std::move(handler);
}

void set_click_handler(QWidget* control, ClickHandler handler) {
  detail::ControlHub::of(control)->clicked = std::move(handler);
}

// Neither widget may be null. Redirecting a widget to itself restores its own handlers.
void redirect_events(QWidget* from, QWidget* to) {
  detail::ControlHub::of(to);
  detail::ControlHub::of(from)->target = (from == to) ? nullptr : to;
}

}  // namespace vn
