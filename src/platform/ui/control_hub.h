// Per-control state behind the event handlers and edit-box rules. Internal to vn_ui.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include "platform/ui/control_events.h"
#include "platform/ui/edit_box.h"

class QKeyEvent;

namespace vn::detail {

class ControlHub : public QObject {
 public:
  // The hub of a control, made on first use; it lives as long as the control.
  static ControlHub* of(QWidget* control);

  bool eventFilter(QObject* watched, QEvent* event) override;

  QWidget* control() const { return control_; }

  KeyDownHandler key_down;
  KeyUpHandler key_up;
  ClickHandler clicked;
  QPointer<QWidget> target;  // where this control's events go; none: its own handlers
  // Keys pressed in this control and not yet released: a release whose press went elsewhere
  // (the Enter that closed a message box) is no key-up here.
  QSet<int> pressed;

  EditMode mode = EditMode::text;
  int byte_limit = 0;  // GBK bytes; 0: none
  bool limit_connected = false;
  bool cutting = false;
  QString previous_text, current_text;  // line edit: the texts before and after the last change
  int change_position = 0, change_added = 0;  // multi-line box: the last change

 private:
  explicit ControlHub(QWidget* control);
  ControlHub* handlers();

  QWidget* control_;
};

// Edit-box rules, applied from the hub's filter (edit_box.cpp).
bool typing_refused(ControlHub& hub, const QKeyEvent& event);
void leaving_box(ControlHub& hub);

}  // namespace vn::detail
