// Event handlers of controls, and routing the events of several controls to one control's.
#pragma once

#include <QWidget>
#include <functional>

class QKeyEvent;

namespace vn {

// Key codes as the handlers see them: 13 Enter, 27 Escape, 9 Tab, 8 Backspace, 32 Space,
// 37-40 arrows, 48-57 digits, 65-90 letters (upper case), 96-105 keypad digits, 112-123 F1-F12.
int key_code(const QKeyEvent& event);
// Shift state: 1 Shift, 2 Ctrl, 4 Alt.
int shift_state(Qt::KeyboardModifiers modifiers);

// Returns true when the key is handled: the control then never sees it.
using KeyDownHandler = std::function<bool(int key_code, int shift)>;
using KeyUpHandler = std::function<void(int key_code, int shift)>;
// sender: the control that raised the click, also when it was routed here.
using ClickHandler = std::function<void(QWidget* sender)>;

// Each control has at most one handler per event; setting one replaces the last.
void set_key_down_handler(QWidget* control, KeyDownHandler handler);
void set_key_up_handler(QWidget* control, KeyUpHandler handler);
// For buttons, check boxes and radio buttons: user clicks and click() from code.
void set_click_handler(QWidget* control, ClickHandler handler);

// From now on the key and click events of `from` run the handlers of `to` instead of its own.
void redirect_events(QWidget* from, QWidget* to);

}  // namespace vn
