// What the skins' style sheets select on besides class names: the program's windows, and labels
// that carry a colour of their own (a required-field mark, a web link).
#pragma once

#include <QColor>

class QLabel;
class QWidget;

namespace vn {

// Set on every loaded window: a window made from a plain widget is no QDialog or QMainWindow
// to a style sheet, and would keep the platform's background under a skin's text colours.
inline constexpr char kWindowProperty[] = "vn_window";
// A label's colour role, selected as QLabel[vn_role="mark"] or QLabel[vn_role="link"].
inline constexpr char kLabelRoleProperty[] = "vn_role";

void mark_as_window(QWidget* window);

// The label shows `unskinned` while no skin is applied; a skin gives it the colour the skin has
// for `role`, readable on the skin's window colour.
void set_label_role(QLabel* label, const char* role, const QColor& unskinned);

}  // namespace vn
