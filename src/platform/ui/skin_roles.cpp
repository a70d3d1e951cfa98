#include "platform/ui/skin_roles.h"

#include <QLabel>
#include <QPalette>
#include <QStyle>

namespace vn {
namespace {

void set_selected_property(QWidget* widget, const char* name, const QVariant& value) {
  widget->setProperty(name, value);
  // A widget already styled looks at its properties again only when it is polished anew.
  if (widget->testAttribute(Qt::WA_WState_Polished)) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
  }
}

}  // namespace

void mark_as_window(QWidget* window) { set_selected_property(window, kWindowProperty, true); }

void set_label_role(QLabel* label, const char* role, const QColor& unskinned) {
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, unskinned);
  label->setPalette(colours);
  set_selected_property(label, kLabelRoleProperty, QString::fromLatin1(role));
}

}  // namespace vn
