#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <map>

#include "platform/ui/modal.h"
#include "platform/ui/skin_roles.h"

namespace vn::detail {
namespace {

struct Registry {
  std::map<std::type_index, QPointer<QWidget>> open;
  std::map<std::type_index, QPoint> next_position;
};

Registry& registry() {
  static Registry r;
  return r;
}

// A closed window is deleted later; delete it now, where none of its own code is running.
void settle_closed(QWidget* window) {
  QCoreApplication::sendPostedEvents(window, QEvent::DeferredDelete);
}

void centre_on_screen(QWidget* window, QWidget* owner) {
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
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
