// Program windows: created when loaded, destroyed when closed, one live instance per kind.
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/ui/gui_thread.h"

namespace vn {

class WindowHooks;
namespace detail {
// Runs the destroyed handlers of the windows `window` owns, then its own; each runs once.
void run_destroyed_handlers(QWidget* window);
}  // namespace detail

// How a window's definition places it when it is loaded.
enum class WindowPlacement {
  centred,   // centred on the screen; a position written before loading is ignored
  designed,  // at its designed position, which a position written before loading replaces
};

// What load_window needs of a program window. Derive windows from Window<QDialog>,
// Window<QWidget> or Window<QMainWindow>, which supply the destroyed hook.
class WindowHooks {
 public:
  virtual ~WindowHooks() = default;

  // The created handler: runs once, after construction and before the window is first shown.
  virtual void on_window_created() {}
  // The destroyed handler: runs once, when the closed window is being destroyed. Windows it
  // owns are destroyed with it, their handlers first.
  virtual void on_window_destroyed() {}
  virtual WindowPlacement placement() const { return WindowPlacement::centred; }

 private:
  friend void detail::run_destroyed_handlers(QWidget* window);
  bool destroyed_ran_ = false;
};

// A loaded window deletes itself on close (Qt's deferred delete); the destroyed handler runs
// as that deletion starts, so the whole window object is still there for it.
template <class Base>
class Window : public Base, public WindowHooks {
 public:
  using Base::Base;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::DeferredDelete) detail::run_destroyed_handlers(this);
    return Base::event(event);
  }
  // Esc leaves a dialog window as its close box does. A QDialog does so by itself (reject), and
  // the main window never closes on a key.
  void keyPressEvent(QKeyEvent* event) override {
    if constexpr (std::is_same_v<Base, QWidget>) {
      if (event->matches(QKeySequence::Cancel)) {
        this->close();
        return;
      }
    }
    Base::keyPressEvent(event);
  }
};

namespace detail {
QWidget* live_window(std::type_index kind);
void bring_to_front(QWidget* window);
// Registers, runs the created handler, places and shows a new window. Modal: returns after it
// was destroyed. Returns the window when it is still open afterwards, else nullptr.
QWidget* open_window(std::type_index kind, QWidget* window, WindowHooks* hooks, QWidget* owner,
                     bool modal);
void set_next_position(std::type_index kind, int x, int y);
}  // namespace detail

// Gives a window the frame of a dialog with a fixed border: a dialog's title bar with its close
// button and no minimise or maximise button, and the size it was designed with. A plain top-level
// window would be a normal window to the window manager, which adds those buttons.
void set_fixed_dialog_frame(QWidget* window);

// The open instance of a window kind, or nullptr.
template <class W>
W* live_window() {
  return static_cast<W*>(detail::live_window(typeid(W)));
}

// Loads a window of kind W with an owner window (or none). When one is already open it is only
// brought to the front: no second instance, no second created handler. Otherwise a new W is
// made from args, its created handler runs, and it is placed (never beyond the screen's available
// area: a larger window is shrunk to it) and shown. A non-modal load
// returns the window; a modal load blocks until the window has been destroyed and returns
// nullptr (or the window that was already open). Also nullptr when the created handler closed
// the window. Called from another thread, the load runs on the GUI thread while it waits.
template <class W, class... Args>
W* load_window(QWidget* owner, bool modal, Args&&... args) {
  static_assert(std::is_base_of_v<QWidget, W> && std::is_base_of_v<WindowHooks, W>,
                "a program window derives from vn::Window<QWidget-based class>");
  if (!on_gui_thread()) {
    W* loaded = nullptr;
    run_on_gui_thread([&] { loaded = load_window<W>(owner, modal, std::forward<Args>(args)...); });
    return loaded;
  }
  if (QWidget* open = detail::live_window(typeid(W))) {
    detail::bring_to_front(open);
    return static_cast<W*>(open);
  }
  W* window = new W(std::forward<Args>(args)...);
  return detail::open_window(typeid(W), window, window, owner, modal) ? window : nullptr;
}

// Writes the position (screen pixels, outer frame) of window kind W: an open window moves at
// once; otherwise the next load uses it when W is placed at its designed position. Either way
// the window stays within its screen's available area.
template <class W>
void set_next_position(int x, int y) {
  detail::set_next_position(typeid(W), x, y);
}

}  // namespace vn
