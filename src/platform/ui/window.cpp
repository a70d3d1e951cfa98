#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <map>

#include "platform/ui/modal.h"
#include "platform/ui/skin_roles.h"

namespace vn::detail {
namespace {

struct Registry {
  std::map<std::type_index, QPointer<QWidget>> open;
  std::map<std::type_index, QPoint> next_position;
};

// The one record of which window of each kind is open and where the next one of a kind goes:
// one live instance per kind holds for the whole process, so the record is the process's and
// lives here alone, read and written on the GUI thread only.
Registry& registry() {
  static Registry r;
  return r;
}

// A closed window is deleted later; delete it now, where none of its own code is running.
void settle_closed(QWidget* window) {
  QCoreApplication::sendPostedEvents(window, QEvent::DeferredDelete);
}

// The frame the window manager puts around `window`: its own once it is known, else (before
// the window is first shown) that of its owner's window, which it will get alike.
QMargins frame_margins(const QWidget* window, const QWidget* owner) {
  const auto margins_of = [](const QWidget* w) {
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
  };
  const QMargins own = margins_of(window);
  if (!own.isNull() || !owner) return own;
  return margins_of(owner->window());
}

// Shrinks the window to the available area of its screen and moves it, frame included, into
// that area: a window larger than the screen, or placed past its edge, is never partly out of
// reach.
void keep_on_screen(QWidget* window, QWidget* owner) {
  const QMargins frame = frame_margins(window, owner);
  const QPoint centre = window->pos() + QPoint(window->width() / 2, window->height() / 2);
  QScreen* screen = QGuiApplication::screenAt(centre);
  if (!screen) screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const int most_width = area.width() - frame.left() - frame.right();
  const int most_height = area.height() - frame.top() - frame.bottom();
  if (window->width() > most_width || window->height() > most_height)
    window->resize(std::min(window->width(), most_width), std::min(window->height(), most_height));
  // pos() is the frame's top-left corner.
  const int outer_width = window->width() + frame.left() + frame.right();
  const int outer_height = window->height() + frame.top() + frame.bottom();
  const int x = std::max(area.left(), std::min(window->x(), area.right() + 1 - outer_width));
  const int y = std::max(area.top(), std::min(window->y(), area.bottom() + 1 - outer_height));
  if (QPoint(x, y) != window->pos()) window->move(x, y);
}

// Once a shown window is first painted, the window manager has framed it: the frame may now be
// known where it was not before, and the window is kept on the screen with it.
class KeepOnScreenOnceFramed : public QObject {
 public:
  explicit KeepOnScreenOnceFramed(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint) {
      window_->removeEventFilter(this);
      QWidget* window = window_;
      deleteLater();
      keep_on_screen(window, window->parentWidget());
    }
    return false;
  }

 private:
  QWidget* window_;
};

// Enter and Return on a focused button press it, in every window: a dialog does so for its
// buttons, a window made from a plain widget leaves it to Space.
class EnterPressesFocusedButton : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled()) return false;
    // As a dialog's button takes it, whatever modifier is held.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (!key->isAutoRepeat()) button->click();
    return true;
  }
};

void press_focused_buttons_on_enter() {
  // Owned by the application, so it goes (and comes again) with it.
  static QPointer<EnterPressesFocusedButton> filter;
  if (filter || !QCoreApplication::instance()) return;
  filter = new EnterPressesFocusedButton;
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

void centre_on_screen(QWidget* window, QWidget* owner) {
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Without an explicit size the window takes its size hint first, since the centring below
  // depends on width and height.
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
  const QRect area = screen->availableGeometry();
  window->move(area.x() + (area.width() - window->width()) / 2,
               area.y() + (area.height() - window->height()) / 2);
}

}  // namespace

void run_destroyed_handlers(QWidget* window) {
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isWindow()) run_destroyed_handlers(child);
  auto* hooks = dynamic_cast<WindowHooks*>(window);
  if (!hooks || hooks->destroyed_ran_) return;
  // Set before the handler runs, so a nested call for the same window cannot run it twice.
  hooks->destroyed_ran_ = true;
  hooks->on_window_destroyed();
}

QWidget* live_window(std::type_index kind) {
  auto& open = registry().open;
  auto it = open.find(kind);
  if (it == open.end()) return nullptr;
  // Closing clears WA_DeleteOnClose and deletes the window later: a closed window whose
  // deletion is still pending (perhaps with its own handler on the stack) is no longer open.
  if (!it->second || !it->second->testAttribute(Qt::WA_DeleteOnClose)) {
    open.erase(it);
    return nullptr;
  }
  return it->second;
}

void bring_to_front(QWidget* window) {
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
}

QWidget* open_window(std::type_index kind, QWidget* window, WindowHooks* hooks, QWidget* owner,
                     bool modal) {
  QPointer<QWidget> guard(window);
  registry().open[kind] = window;
  if (owner) {
    Qt::WindowFlags flags = window->windowFlags();
    if ((flags & Qt::WindowType_Mask) == Qt::Widget) flags |= Qt::Window;
    window->setParent(owner, flags);
  }
  window->setAttribute(Qt::WA_DeleteOnClose);
  mark_as_window(window);
  press_focused_buttons_on_enter();

  hooks->on_window_created();
  if (guard) settle_closed(window);
  if (!guard) return nullptr;

  auto& positions = registry().next_position;
  auto position = positions.find(kind);
  if (hooks->placement() == WindowPlacement::designed) {
    if (position != positions.end()) window->move(position->second);
  } else {
    centre_on_screen(window, owner);
  }
  if (position != positions.end()) positions.erase(position);
  keep_on_screen(window, owner);
  new KeepOnScreenOnceFramed(window);

  if (modal) {
    run_modal_window(window);
    return nullptr;
  }
  bring_to_front(window);
  return window;
}

void set_next_position(std::type_index kind, int x, int y) {
  if (QWidget* open = live_window(kind)) {
    open->move(x, y);
    keep_on_screen(open, open->parentWidget());
    return;
  }
  registry().next_position[kind] = QPoint(x, y);
}

}  // namespace vn::detail

namespace vn {

void set_fixed_dialog_frame(QWidget* window) {
  window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  window->setFixedSize(window->size());
}

}  // namespace vn
