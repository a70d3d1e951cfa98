/*
 * Turns the window-free prompts into Qt modal dialogs: text crosses from std::string to QString
 * and back as UTF-8, enums become the dialogs' integer codes, and the code of the pressed button
 * becomes a Button again. Callers therefore handle no Qt type and no dialog code. The owner window
 * is the only state, and only the file dialog is given it.
 */
#include "dialogs/modal_prompts.h"

#include <QString>

#include "platform/ui/modal.h"

namespace vn {
namespace {

// The one place where the prompts meet the message box's and input box's own codes.
int message_box_icon(NoticeIcon icon) {
  switch (icon) {
    case NoticeIcon::question:
      return kIconQuestion;
    case NoticeIcon::warning:
      return kIconWarning;
    case NoticeIcon::information:
      return kIconInformation;
    case NoticeIcon::none:
      break;
  }
  return kIconNone;
}

int input_box_mode(InputMode mode) {
  return mode == InputMode::decimal ? kInputDecimal : kInputText;
}

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

Button button_pressed(int button) {
  switch (button) {
    case kButtonYes:
      return Button::yes;
    case kButtonNo:
      return Button::no;
    case kButtonCancel:
      return Button::cancel;
    // Every code other than yes, no and cancel counts as ok, so a plain notice needs no case of
    // its own.
    default:
      return Button::ok;
  }
}

}  // namespace

Button ModalPrompts::show(const Notice& notice) {
  const QString text = qt_text(notice.text);
  const QString title = qt_text(notice.title);
  const int icon = message_box_icon(notice.icon);
  if (notice.buttons == NoticeButtons::yes_no_cancel)
    return button_pressed(message_box_yes_no_cancel(text, title, icon));
  return button_pressed(message_box(text, title, icon, notice.buttons == NoticeButtons::yes_no));
}

bool ModalPrompts::ask_text(const std::string& prompt, InputMode mode, std::string& out) {
  QString typed;
  // out is written only after a confirmed box; on false the caller's text stays as it was.
  if (!input_box(qt_text(prompt), QString(), QString(), input_box_mode(mode), typed)) return false;
  out = typed.toStdString();
  return true;
}

std::string ModalPrompts::choose_file(const FileChoice& choice) {
  return run_file_dialog(choice.save ? FileDialogKind::save : FileDialogKind::open,
                         qt_text(choice.title), qt_text(choice.filter),
                         qt_text(choice.default_extension), owner_.data())
      .toStdString();
}

}  // namespace vn
